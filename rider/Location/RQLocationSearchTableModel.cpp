/*
 * Builds the sections and the model of a results table, moving the lists it receives into its
 * members.
 */
#include "rider/Location/RQLocationSearchTableModel.h"

namespace rider {

std::shared_ptr<RQLocationSearchTableSection> RQLocationSearchTableSection::sectionWithTitle(
    std::optional<std::string> title, std::vector<Item> items)
{
    return std::make_shared<RQLocationSearchTableSection>(std::move(title), std::move(items));
}

RQLocationSearchTableSection::RQLocationSearchTableSection(std::optional<std::string> title, std::vector<Item> items)
    : m_title(std::move(title))
    , m_items(std::move(items))
{
}

std::shared_ptr<RQLocationSearchTableModel> RQLocationSearchTableModel::modelWithSections(Sections sections)
{
    return std::make_shared<RQLocationSearchTableModel>(std::move(sections));
}

// The model shares its sections with whoever else holds them, so a later setItems() shows here
// too. Pass no null section, because itemAtIndexPath() dereferences it unchecked.
RQLocationSearchTableModel::RQLocationSearchTableModel(Sections sections)
    : m_sections(std::move(sections))
{
}

} // namespace rider
