#pragma once

// The rider's past trips, newest first, as picture cards loaded ten at a time from the support
// service; the next page is asked for as the last cards come into view. A trip opens its details
// (detail type 0) or, when the rider is choosing the trip to report a problem about (detail type
// 1), the support screen of that trip. A rider without trips is told so, and a page that could not
// be loaded says so with a way to try again; the spinner at the end shows only while a page may
// still bring more. The rider's subclass groups the cards under "last 7 days" and "older trips".
// Main thread only.
//
//   auto history = RQTripHistoryViewControllerRider::create(server, RQTripHistoryViewController::kDetailTypeTripDetails);
//   navigation->pushViewController(history, platform::Animated::Yes);

#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class LayoutConstraint;
}

namespace rider {

class RQLoadingView;
class RQSupportServer;
class RQTripReceipt;

class RQTripHistoryViewController : public RQViewController,
                                    public RQTitleBarDelegate,
                                    public RQCollectionViewDataSource,
                                    public RQCollectionViewDelegateFlowLayout {
public:
    enum DetailType : int { kDetailTypeTripDetails = 0, kDetailTypeSupport = 1 };
    enum GroupType : int { kGroupTypeNone = 0, kGroupTypeRecentAndOlder = 1 };
    static constexpr std::uint64_t kPageSize = 10;
    // The next page is asked for once a card this close to the end comes into view.
    static constexpr std::size_t kPrefetchDistance = 4;
    // Trips newer than this count as recent.
    static constexpr std::chrono::seconds kRecentAge { 604800 };
    static constexpr double kSpinnerHeight = 50;

    // What the list ends with, after the cards.
    enum class ListEnd {
        None,      // Nothing: every trip is shown, or a page is on its way with cards on show.
        LoadingMore, // The spinner: a page is loading or may bring more.
        NoTrips,   // The rider has no trips.
        Failed,    // The last page could not be loaded; the rider can try again.
    };

    static std::shared_ptr<RQTripHistoryViewController> create(std::shared_ptr<RQSupportServer>, int detailType);
    RQTripHistoryViewController(std::shared_ptr<RQSupportServer>, int detailType);
    ~RQTripHistoryViewController() override;

    const std::shared_ptr<RQSupportServer>& supportServer() const { return m_supportServer; }
    int detailType() const { return m_detailType; }
    int groupType() const { return m_groupType; }
    // Stores the grouping and recomputes the section titles.
    void setGroupType(int);
    const std::vector<std::shared_ptr<RQTripReceipt>>& tripsArray() const { return m_tripsArray; }
    // Section index to title.
    const std::map<int, std::string>& sectionTitleDictionary() const { return m_sectionTitleDictionary; }
    bool requestingMoreTrips() const { return m_requestingMoreTrips; }
    bool displayLoadingMoreCell() const { return m_listEnd == ListEnd::LoadingMore; }
    ListEnd listEnd() const { return m_listEnd; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }
    // The overlay of the first load; none once it has gone.
    const std::shared_ptr<RQLoadingView>& loadingView() const { return m_loadingView; }

    // Asks the support server for the page of trips that starts at `offset`.
    void requestTripHistoryWithOffset(std::uint64_t offset);
    // Recomputes the titles and reloads the list.
    void updateSectionTitles();

    // RQViewController
    void viewDidLoad() override;
    void updateViewConstraints() override;

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // RQCollectionViewDataSource
    std::optional<int> numberOfSectionsInCollectionView(RQCollectionView&) override;
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;
    std::optional<std::string> collectionViewTitleForHeaderInSection(RQCollectionView&, int section) override;

    // RQCollectionViewDelegateFlowLayout
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    std::optional<int> collectionViewStyleForHeaderInSection(RQCollectionView&, int section) override;
    void collectionViewWillDisplayCellForItemAtIndexPath(
        RQCollectionView&, platform::CollectionViewCell&, const platform::IndexPath&) override;
    std::optional<bool> collectionViewShouldSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;

private:
    void pageDidLoad(std::optional<std::vector<std::shared_ptr<RQTripReceipt>>> page);
    void retryButtonTouchUpInside();
    void openTrip(const std::shared_ptr<RQTripReceipt>&);
    void showLoadingOverlay();
    bool isTripSection(int section) const { return section >= 0 && static_cast<std::size_t>(section) < m_tripsArray.size(); }
    // The section after the cards, when the list ends with one.
    std::optional<int> endSection() const;

    std::shared_ptr<RQSupportServer> m_supportServer;
    int m_detailType;
    int m_groupType { kGroupTypeNone };
    std::vector<std::shared_ptr<RQTripReceipt>> m_tripsArray;
    std::map<int, std::string> m_sectionTitleDictionary;
    bool m_requestingMoreTrips { false };
    ListEnd m_listEnd { ListEnd::None };
    std::shared_ptr<RQCollectionView> m_collectionView;
    std::shared_ptr<RQLoadingView> m_loadingView;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_constraints;
};

// The rider's history: the same, with the cards grouped by age.
class RQTripHistoryViewControllerRider final : public RQTripHistoryViewController {
public:
    static std::shared_ptr<RQTripHistoryViewControllerRider> create(std::shared_ptr<RQSupportServer>, int detailType);
    RQTripHistoryViewControllerRider(std::shared_ptr<RQSupportServer>, int detailType);
};

} // namespace rider
