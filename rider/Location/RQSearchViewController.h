#pragma once

// A modal screen for picking a place near a location: before the rider types it lists the rider's
// recent and nearby places (a dispatch location search without query), which typing filters in
// place; searching (the Search key or the search-for row under the bar) sends the text both to the
// dispatch server (places) and to the web geocoder (addresses) and shows both answers as they
// come, in sections. The chosen place goes to the delegate with its section's key; the screen does
// not close itself. Main thread only.
//
//   auto search = RQSearchViewController::create(here, 8, platform::Json::array({ "recent", "nearby" }), true);
//   search->setDelegate(weak_from_this());

#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQSearchBar.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Label;
class Layer;
} // namespace platform

namespace rider {

class RQGoogleGeocodeService;
class RQJSONRequestOperation;
class RQLoadingView;
class RQLocation;
class RQLocationSearchResults;
class RQSearchViewController;

class RQSearchViewControllerDelegate {
public:
    virtual ~RQSearchViewControllerDelegate() = default;
    // `resultType` is the section's key: "recentResults", "nearbyResults", "addresses" or "places".
    virtual void searchViewControllerDidSelectLocation(
        RQSearchViewController&, const std::shared_ptr<RQLocation>&, const std::string& /*resultType*/)
    {
    }
};

// The tappable "search for" row that slides out under the search bar while text is entered.
class RQSearchForQueryButton : public platform::View {
public:
    static std::shared_ptr<RQSearchForQueryButton> create(const platform::Rect& frame);
    explicit RQSearchForQueryButton(const platform::Rect& frame);

    using Action = std::function<void(RQSearchForQueryButton&)>;
    void addTarget(std::weak_ptr<platform::Object> target, Action action);
    void setQuery(const std::string& query);
    const std::shared_ptr<platform::Label>& queryLabel() const { return m_queryLabel; }
    bool isActive() const { return m_active; }

    void draw(platform::Context&, const platform::Rect&) override;
    void touchesBegan(const platform::TouchSet&, const platform::Event&) override;
    void touchesMoved(const platform::TouchSet&, const platform::Event&) override;
    void touchesEnded(const platform::TouchSet&, const platform::Event&) override;
    void touchesCancelled(const platform::TouchSet&, const platform::Event&) override;

private:
    // The parts need the view to be shared first.
    void buildParts();
    void setActive(bool);
    bool isWithinRange(const platform::TouchSet&) const;

    std::shared_ptr<platform::Layer> m_searchIcon;
    std::shared_ptr<platform::Label> m_queryLabel;
    std::weak_ptr<platform::Object> m_target;
    Action m_action;
    bool m_active { true };
};

// The empty state: an icon over "no results found" or over a placeholder text.
class RQSearchNoResultsFoundView : public platform::View {
public:
    static std::shared_ptr<RQSearchNoResultsFoundView> create(const platform::Rect& frame);
    explicit RQSearchNoResultsFoundView(const platform::Rect& frame);

    const std::optional<std::string>& emptyStatePlaceholderString() const { return m_emptyStatePlaceholderString; }
    void setEmptyStatePlaceholderString(std::optional<std::string>);
    void setNoResultsLabelVisible(bool visible, bool animated);
    // How much of the view's bottom the keyboard covers: the icon and the texts are centred in
    // the rest, while the view itself still reaches down to the bottom, so that nothing else
    // shows there where no keyboard is drawn over it.
    double coveredBottomHeight() const { return m_coveredBottomHeight; }
    void setCoveredBottomHeight(double);
    const std::shared_ptr<platform::Label>& noResultsLabel() const { return m_noResultsLabel; }
    const std::shared_ptr<platform::Label>& emptyStatePlaceholderLabel() const { return m_emptyStatePlaceholderLabel; }

    // Lays the parts out anew after every change of frame.
    void layoutSubviews() override;

private:
    void buildParts();
    void layoutParts();

    std::shared_ptr<platform::View> m_iconView;
    std::shared_ptr<platform::Label> m_noResultsLabel;
    std::shared_ptr<platform::Label> m_emptyStatePlaceholderLabel;
    std::optional<std::string> m_emptyStatePlaceholderString;
    double m_coveredBottomHeight { 0 };
};

class RQSearchViewController : public RQModalViewController,
                               public RQSearchBarDelegate,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
public:
    static constexpr const char* kRecentResults = "recentResults";
    static constexpr const char* kNearbyResults = "nearbyResults";
    static constexpr const char* kAddresses = "addresses";
    static constexpr const char* kPlaces = "places";
    static constexpr const char* kAttributionCellIdentifier = "powered-by-4sq-cell";

    static std::shared_ptr<RQSearchViewController> create(const RQLocation& location,
        std::optional<std::int64_t> vehicleViewId, platform::Json noQuerySearchTypes, bool kickOffNoQuerySearch);
    RQSearchViewController(const RQLocation& location, std::optional<std::int64_t> vehicleViewId,
        platform::Json noQuerySearchTypes, bool kickOffNoQuerySearch);
    ~RQSearchViewController() override;

    // Sends the search without query; subclasses call it to (re)start it.
    void performNoQueryRequestOperation();

    std::shared_ptr<RQSearchViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQSearchViewControllerDelegate> d) { m_delegate = std::move(d); }
    bool hasPerfomedNoQuerySearch() const { return m_hasPerfomedNoQuerySearch; }
    const std::shared_ptr<RQLocation>& location() const { return m_location; }
    const std::optional<std::string>& searchBarPlaceholderString() const { return m_searchBarPlaceholderString; }
    void setSearchBarPlaceholderString(std::optional<std::string>);
    int searchMode() const { return m_searchMode; }
    // 0 pickup, 1 destination: which address types the web geocoder's answers lose.
    int filterMode() const { return m_filterMode; }
    void setFilterMode(int m) { m_filterMode = m; }
    bool showRecents() const { return m_showRecents; }
    void setShowRecents(bool s) { m_showRecents = s; }
    bool staticSearchBar() const { return m_staticSearchBar; }
    void setStaticSearchBar(bool s) { m_staticSearchBar = s; }
    const std::optional<std::string>& emptyStatePlaceholderString() const { return m_emptyStatePlaceholderString; }
    void setEmptyStatePlaceholderString(std::optional<std::string>);
    bool pushSearchBarToTop() const { return m_pushSearchBarToTop; }
    bool showSearchForQueryButton() const { return m_showSearchForQueryButton; }

    const std::shared_ptr<platform::View>& searchView() const { return m_searchView; }
    const std::shared_ptr<RQSearchBar>& searchBar() const { return m_searchBar; }
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<RQSearchNoResultsFoundView>& searchNoResultsFoundView() const { return m_searchNoResultsFoundView; }
    const std::shared_ptr<RQSearchForQueryButton>& searchForQueryButton() const { return m_searchForQueryButton; }
    const std::shared_ptr<RQLoadingView>& loadingView() const { return m_loadingView; }
    // The section keys the table shows, in order.
    const std::vector<std::string>& filteredResultsTypes() const { return m_filteredResultsTypes; }
    // The places shown under a section key.
    std::vector<std::shared_ptr<RQLocation>> filteredResults(const std::string& key) const;
    bool isBusy() const;

    // The pull-to-refresh callback: repeats the search of the current mode.
    void refresh();

    // ViewController
    void viewDidLoad() override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // RQSearchBarDelegate
    void searchBarTextDidBeginEditing(RQSearchBar&) override;
    void searchBarTextDidChange(RQSearchBar&, const std::string& text) override;
    void searchBarDidClickSearch(RQSearchBar&) override;
    void searchBarDidClickCancel(RQSearchBar&) override;

    // TableViewDataSource
    int numberOfSections(platform::TableView&) override;
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    // TableViewDelegate
    std::optional<double> heightForHeaderInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView&, int section) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;
    void scrollViewDidScroll(platform::ScrollView&) override;
    void scrollViewWillBeginDragging(platform::ScrollView&) override;
    void scrollViewDidEndDecelerating(platform::ScrollView&) override;

protected:
    // Follows the keyboard from now on; create() does it for every screen it makes.
    static void observeKeyboard(const std::shared_ptr<RQSearchViewController>&);

private:
    void showLoading();
    void removeLoadingOverlay();
    void layoutViewsAnimated(bool animated, std::function<void()> completion = {});
    void updateNetworkActivityIndicator();
    void reloadTable();
    void cancelNoQueryRequestOperation();
    void cancelQueryRequestOperation();
    void performQueryRequestOperation();
    void queryAction(RQSearchForQueryButton&);
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    bool isAttributionRow(const std::string& key, int row) const;
    std::string searchText() const;
    bool isSearchFieldEditing() const;

    std::weak_ptr<RQSearchViewControllerDelegate> m_delegate;
    bool m_kickOffNoQuerySearch { false };
    bool m_hasPerfomedNoQuerySearch { false };
    std::shared_ptr<RQLocation> m_location;
    std::optional<std::int64_t> m_vehicleViewId;
    std::optional<std::string> m_searchBarPlaceholderString;
    int m_searchMode { 0 };
    int m_filterMode { 0 };
    bool m_pushSearchBarToTop { false };
    bool m_showSearchForQueryButton { false };
    platform::Json m_noQuerySearchTypes;
    std::shared_ptr<RQJSONRequestOperation> m_noQueryRequestOperation;
    std::shared_ptr<RQLocationSearchResults> m_noQueryResults;
    std::shared_ptr<RQJSONRequestOperation> m_queryRequestOperation;
    std::shared_ptr<RQLocationSearchResults> m_queryResults;
    std::shared_ptr<RQGoogleGeocodeService> m_googleService;
    std::shared_ptr<RQLocationSearchResults> m_filteredResults;
    std::vector<std::string> m_filteredResultsTypes;
    bool m_isDragging { false };
    bool m_alreadyEndedThisDeceleration { false };
    double m_keyboardHeight { 0 };
    bool m_showRecents { true };
    bool m_staticSearchBar { false };
    std::optional<std::string> m_emptyStatePlaceholderString;
    std::vector<platform::ObserverToken> m_keyboardObservers;

    std::shared_ptr<RQLoadingView> m_loadingView;
    std::shared_ptr<platform::View> m_searchView;
    std::shared_ptr<RQSearchBar> m_searchBar;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<RQSearchNoResultsFoundView> m_searchNoResultsFoundView;
    std::shared_ptr<RQSearchForQueryButton> m_searchForQueryButton;
};

} // namespace rider
