/*
 * Runs the country picker in a real window under a fixed US English locale. One part reads the
 * view's section data and side index: the region's own country in section 0, then the alphabetical
 * sections. The other taps rows and the title bar's right button, and counts what reaches the
 * delegate, since choosing a country and closing the picker are separate reports.
 */
#include "rider/Payment/RQCountryListViewController.h"

#include "support/PlatformTest.h"
#include "support/Taps.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQCountryListViewController;

// Takes both delegate roles, so one object shows whether a choice also closed the picker.
class RecordingCountryDelegate final : public rider::RQCountryListViewControllerDelegate, public rider::RQModalViewControllerDelegate {
public:
    void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2) override
    {
        chosen.push_back(iso2);
    }
    void didCloseModalViewController(rider::RQModalViewController&) override { ++closed; }
    std::vector<std::string> chosen;
    int closed { 0 };
};

class RQCountryListViewControllerTest : public PlatformTest {
protected:
    // The locale is set before the picker is created, because the tests expect "US" in the
    // region's section and English names. The final layout gives the table rows that can be
    // tapped.
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setCurrentForTesting("en_US");
        picker = RQCountryListViewController::create();
        picker->setDelegate(delegate);
        picker->setModalDelegate(delegate);
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->setRootViewController(picker);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        window.reset();
        picker.reset();
        // Drops the override, so later tests don't inherit this locale.
        platform::Locale::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }
    // The section and row of `iso2` after the region's section.
    std::optional<platform::IndexPath> alphabeticalPlaceOf(const std::string& iso2) const
    {
        const auto& sections = picker->countryListView()->countrySectionArray();
        // Starts at 1 because section 0 repeats a country listed further on; from 0, "US" would be
        // found there instead of in its alphabetical place.
        for (std::size_t s = 1; s < sections.size(); ++s) {
            for (std::size_t r = 0; r < sections[s].size(); ++r) {
                if (sections[s][r].iso2 == iso2)
                    return platform::IndexPath::forRow(static_cast<int>(r), static_cast<int>(s));
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<RecordingCountryDelegate> delegate = std::make_shared<RecordingCountryDelegate>();
    std::shared_ptr<RQCountryListViewController> picker;
    std::shared_ptr<platform::Window> window;
};

TEST_F(RQCountryListViewControllerTest, ListsTheRegionFirstThenEveryCountryAlphabetically)
{
    const auto& list = *picker->countryListView();
    const auto& sections = list.countrySectionArray();
    ASSERT_GT(sections.size(), 20u);
    ASSERT_EQ(sections[0].size(), 1u);
    EXPECT_EQ(sections[0][0].iso2, "US");
    EXPECT_EQ(sections[0][0].name, "United States");
    const auto france = alphabeticalPlaceOf("FR");
    ASSERT_TRUE(france);
    EXPECT_EQ(sections[france->section][france->row()].name, "France");
    // Sorted by the locale's collation within a section.
    const auto zambia = alphabeticalPlaceOf("ZM");
    const auto zimbabwe = alphabeticalPlaceOf("ZW");
    ASSERT_TRUE(zambia && zimbabwe);
    // Row numbers compare only within one section, so this has to hold for the next check to mean
    // anything.
    EXPECT_EQ(zambia->section, zimbabwe->section);
    EXPECT_LT(zambia->row(), zimbabwe->row());
    // The side index steps over the region's section, and shows no "#".
    auto& table = *list.tableView();
    // The picker hands out a const view, while the index methods called below need a non-const
    // one.
    auto& source = const_cast<rider::RQCountryListView&>(list);
    const auto titles = source.sectionIndexTitles(table);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front(), "A");
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "#"), titles.end());
    // Title 0 leads to section 1, not 0: titles and sections are offset by the region's section.
    EXPECT_EQ(source.sectionForSectionIndexTitle(table, "A", 0), 1);
}

TEST_F(RQCountryListViewControllerTest, ReportsTheChosenCountryAndStaysOpen)
{
    auto& list = const_cast<rider::RQCountryListView&>(*picker->countryListView());
    ASSERT_TRUE(tapRow(*list.tableView(), platform::IndexPath::forRow(0, 0)));
    const auto us = alphabeticalPlaceOf("US");
    ASSERT_TRUE(us);
    // The alphabetical "US" row lies far down the list, so it is brought into view first, without
    // animation so that the tap finds it in place.
    list.tableView()->scrollToRow(*us, platform::TableViewScrollPosition::Middle, platform::Animated::No);
    ASSERT_TRUE(tapRow(*list.tableView(), *us));
    // The same country chosen from both places is reported twice with the same code; repeats are
    // not dropped.
    EXPECT_EQ(delegate->chosen, (std::vector<std::string> { "US", "US" }));
    EXPECT_EQ(delegate->closed, 0);

    ASSERT_TRUE(tap(*picker->titleBar()->rightButton()));
    EXPECT_EQ(delegate->closed, 1);
}

} // namespace
} // namespace tavo::test
