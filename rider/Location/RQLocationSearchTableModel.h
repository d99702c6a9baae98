#pragma once

// The rows of a results table: titled sections of items (places, results or texts), each section
// a list read by index.
//
//   auto model = RQLocationSearchTableModel::modelWithSections(
//       { RQLocationSearchTableSection::sectionWithTitle("Recent", recentPlaces) });
//   auto item = model->itemAtIndexPath({ 0, row });
//
// An index outside a list is a programmer error (std::out_of_range). Main thread only.

#include "platform/foundation/Object.h"

#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQLocationSearchTableSection final : public platform::Object {
public:
    using Item = std::any;

    static std::shared_ptr<RQLocationSearchTableSection> sectionWithTitle(
        std::optional<std::string> title, std::vector<Item> items);
    RQLocationSearchTableSection(std::optional<std::string> title, std::vector<Item> items);

    std::size_t numberOfItems() const { return m_items.size(); }
    const Item& itemAtIndex(std::size_t index) const { return m_items.at(index); }

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> v) { m_title = std::move(v); }
    const std::vector<Item>& items() const { return m_items; }
    void setItems(std::vector<Item> v) { m_items = std::move(v); }

private:
    std::optional<std::string> m_title;
    std::vector<Item> m_items;
};

// A row of a section: the section's index and the row's index within it.
struct RQIndexPath {
    std::size_t section { 0 };
    std::size_t row { 0 };
};

class RQLocationSearchTableModel final : public platform::Object {
public:
    using Sections = std::vector<std::shared_ptr<RQLocationSearchTableSection>>;

    static std::shared_ptr<RQLocationSearchTableModel> modelWithSections(Sections sections);
    explicit RQLocationSearchTableModel(Sections sections);

    std::size_t numberOfSections() const { return m_sections.size(); }
    const std::shared_ptr<RQLocationSearchTableSection>& sectionAtIndex(std::size_t index) const
    {
        return m_sections.at(index);
    }
    const RQLocationSearchTableSection::Item& itemAtIndexPath(RQIndexPath path) const
    {
        return sectionAtIndex(path.section)->itemAtIndex(path.row);
    }

    const Sections& sections() const { return m_sections; }
    void setSections(Sections v) { m_sections = std::move(v); }

private:
    Sections m_sections;
};

} // namespace rider
