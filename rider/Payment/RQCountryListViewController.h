#pragma once

// The country picker: a modal screen listing every country by its name in the rider's language,
// the device's own region first and then alphabetical sections with a side index, that reports
// the chosen country's ISO 3166 two-letter code. It never closes itself: the presenting screen
// dismisses it when told of a choice or of the close button (didCloseModalViewController).
//
//   auto picker = RQCountryListViewController::create();
//   picker->setModalDelegate(weakSelf);
//   picker->setDelegate(weakSelf);
//   presentViewController(picker, platform::Animated::Yes);
//
// Main thread only.

#include "rider/UI/RQModalViewController.h"

#include "platform/ui/TableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQCountryListViewController;

// One row of the list.
struct RQCountry {
    std::string name; // In the current locale's language.
    std::string iso2; // Upper case.
};

class RQCountryListViewControllerDelegate {
public:
    virtual ~RQCountryListViewControllerDelegate() = default;
    virtual void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& /*iso2*/) { }
};

// The table of countries: section 0 holds the device's region, then one section per title of the
// locale's alphabetical index.
class RQCountryListView final : public platform::View,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
public:
    using Selection = std::function<void(const RQCountry&)>;
    static std::shared_ptr<RQCountryListView> create(const platform::Rect& frame);
    ~RQCountryListView() override;

    const std::vector<std::vector<RQCountry>>& countrySectionArray() const { return m_sections; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    void setSelection(Selection selection) { m_selection = std::move(selection); }

    // platform::TableViewDataSource
    int numberOfSections(platform::TableView&) override;
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    int sectionForSectionIndexTitle(platform::TableView&, const std::string& title, int index) override;
    // platform::TableViewDelegate
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;

private:
    RQCountryListView();
    void setCountryArray(const std::vector<RQCountry>& countries);

    std::vector<std::vector<RQCountry>> m_sections;
    std::vector<std::string> m_indexTitles;
    std::shared_ptr<platform::TableView> m_tableView;
    Selection m_selection;
};

class RQCountryListViewController final : public RQModalViewController {
public:
    static std::shared_ptr<RQCountryListViewController> create();
    RQCountryListViewController();
    ~RQCountryListViewController() override;

    std::weak_ptr<RQCountryListViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQCountryListViewControllerDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<RQCountryListView>& countryListView() const { return m_listView; }

    // The list reports a chosen country.
    void countryListViewDidSelectCountry(const RQCountry& country);

    // RQModalViewController
    std::optional<std::string> analyticsImpressionEventName() const override { return "select_country"; }
    void viewDidLoad() override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

private:
    std::shared_ptr<RQCountryListView> m_listView;
    std::weak_ptr<RQCountryListViewControllerDelegate> m_delegate;
};

} // namespace rider
