/*
 * Builds a sectioned list of countries and passes the chosen one's code to a delegate.
 * RQCountryListView::create names the ISO codes in the current locale, and setCountryArray sorts
 * them into m_sections, which the table methods then read. Section 0 is kept for the device's
 * region, so m_indexTitles runs one behind m_sections. A tap goes from didSelectRow through the
 * selection callback to the controller, which forwards only the two-letter code.
 */
#include "rider/Payment/RQCountryListViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/IndexedCollation.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace rider {

namespace {

constexpr const char* kCountryListCellIdentifier = "country_cell";

} // namespace

std::shared_ptr<RQCountryListView> RQCountryListView::create(const platform::Rect& frame)
{
    // The constructor is private, which rules out make_shared.
    auto list = std::shared_ptr<RQCountryListView>(new RQCountryListView());
    list->setFrame(frame);
    const auto locale = platform::Locale::current();
    std::vector<RQCountry> countries;
    for (auto& code : platform::IndexedCollation::isoCountryCodes()) {
        // A code the locale cannot name is no country a rider could pick.
        if (auto name = locale.localizedStringForCountryCode(code))
            countries.push_back({ std::move(*name), std::move(code) });
    }
    // The sections are filled before the table gets its data source, so its first questions find
    // them ready.
    list->setCountryArray(countries);
    list->m_tableView = platform::TableView::create(list->bounds());
    list->m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    list->m_tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(list));
    list->m_tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(list));
    list->m_tableView->setAccessibilityIdentifier("countryList.table");
    list->addSubview(list->m_tableView);
    return list;
}

RQCountryListView::RQCountryListView() = default;
RQCountryListView::~RQCountryListView() = default;

// Sorts by position: names[i] belongs to countries[i], and each collation section lists its
// members as indexes into names. Both vectors are cleared first, so a second call replaces the old
// content.
void RQCountryListView::setCountryArray(const std::vector<RQCountry>& countries)
{
    const auto locale = platform::Locale::current();
    std::vector<std::string> names;
    names.reserve(countries.size());
    for (const auto& country : countries)
        names.push_back(country.name);
    m_sections.clear();
    m_indexTitles.clear();
    // The device's own region comes first, and again in its alphabetical place.
    std::vector<RQCountry> region;
    // Falls back to the bare code when the locale has no name for its region.
    if (auto code = locale.countryCode())
        region.push_back({ locale.localizedStringForCountryCode(*code).value_or(*code), *code });
    // Added even when the locale has no region. An empty section 0 keeps the alphabetical sections
    // starting at 1, which sectionForSectionIndexTitle relies on.
    m_sections.push_back(std::move(region));
    for (const auto& section : platform::IndexedCollation::sections(locale, names)) {
        std::vector<RQCountry> members;
        for (auto position : section.members)
            members.push_back(countries[position]);
        m_sections.push_back(std::move(members));
        m_indexTitles.push_back(section.title);
    }
}

int RQCountryListView::numberOfSections(platform::TableView&)
{
    return static_cast<int>(m_sections.size());
}

int RQCountryListView::numberOfRowsInSection(platform::TableView&, int section)
{
    return section >= 0 && section < static_cast<int>(m_sections.size()) ? static_cast<int>(m_sections[section].size()) : 0;
}

std::shared_ptr<platform::TableViewCell> RQCountryListView::cellForRow(platform::TableView& table, const platform::IndexPath& path)
{
    auto cell = table.dequeueReusableCell(kCountryListCellIdentifier);
    if (!cell) {
        cell = platform::TableViewCell::create(platform::TableViewCellStyle::Default, kCountryListCellIdentifier);
        // The look is common to all countries and set once; the text and identifier below are set
        // each time, as a reused cell still holds the previous country's.
        cell->textLabel()->setTextColor(RQColor::tavoBlack80());
        cell->textLabel()->setFont(RQFont::boldSystemFont16());
        cell->textLabel()->setTextAlignment(platform::TextAlignment::Left);
        auto selected = platform::View::create();
        selected->setBackgroundColor(RQColor::tavoAccentBlue100());
        cell->setSelectedBackgroundView(selected);
    }
    const auto& country = m_sections[path.section][path.row()];
    cell->textLabel()->setText(country.name);
    cell->setAccessibilityIdentifier("country." + country.iso2);
    return cell;
}

std::vector<std::string> RQCountryListView::sectionIndexTitles(platform::TableView&)
{
    auto titles = m_indexTitles;
    // Takes "#" out of the side index only; its section stays in the table. Because only the last
    // title is removed, the positions of the others still match their sections.
    if (!titles.empty() && titles.back() == "#")
        titles.pop_back();
    return titles;
}

// Title i belongs to section i + 1, so index 0, the first letter shown, leads to section 1.
int RQCountryListView::sectionForSectionIndexTitle(platform::TableView&, const std::string&, int index)
{
    // Section 0 is the region's.
    return index + 1;
}

void RQCountryListView::didSelectRow(platform::TableView&, const platform::IndexPath& path)
{
    if (path.section < 0 || path.section >= static_cast<int>(m_sections.size()))
        return;
    const auto& section = m_sections[path.section];
    if (path.row() < 0 || path.row() >= static_cast<int>(section.size()))
        return;
    // With no callback set, the tap does nothing.
    if (m_selection)
        m_selection(section[path.row()]);
}

std::shared_ptr<RQCountryListViewController> RQCountryListViewController::create()
{
    return std::make_shared<RQCountryListViewController>();
}

RQCountryListViewController::RQCountryListViewController() = default;
RQCountryListViewController::~RQCountryListViewController() = default;

void RQCountryListViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    if (auto close = titleBar()->rightButton())
        close->setAccessibilityIdentifier("countryList.close");
    setTitle(platform::Locale::current().uppercaseString(localized("select_country")));
    auto& view = *this->view();
    const double barHeight = RQTitleBar::height();
    // The list takes the space below the title bar, so its height is the view's less barHeight.
    m_listView = RQCountryListView::create({ 0, barHeight, view.bounds().width(), view.bounds().height() - barHeight });
    m_listView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    // The controller owns the list and the list owns this callback, so capturing a strong pointer
    // would form a cycle and neither would be freed.
    m_listView->setSelection([weak = weak_from_this()](const RQCountry& country) {
        if (auto self = std::static_pointer_cast<RQCountryListViewController>(weak.lock()))
            self->countryListViewDidSelectCountry(country);
    });
    view.addSubview(m_listView);
    // The list was added after the title bar and would otherwise lie above it.
    view.bringSubviewToFront(*titleBar());
}

void RQCountryListViewController::countryListViewDidSelectCountry(const RQCountry& country)
{
    auto protector = shared_from_this(); // The delegate dismisses this screen.
    if (auto delegate = m_delegate.lock())
        delegate->countryListViewControllerDidSelectCountryWithISO2(*this, country.iso2);
}

void RQCountryListViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Closing reports no country to m_delegate.
    closeModalViewController();
}

} // namespace rider
