#pragma once

// The support home, the first help screen a rider sees from the account menu: the most recent trip
// as a card (an issue about it), a row to all past trips when there are more, and the top
// categories of the help tree. The trips and the tree are asked for together once, when the view
// loads, under a loading overlay that goes once both have answered; either that fails simply
// leaves its part out. A trip opens the trip screen, a plain category a list, any other category
// the form of its problem; the home is their completion screen, where a filed ticket returns.
// Main thread only.
//
//   auto home = RQSupportViewController::create(std::make_shared<RQSupportServerRider>(rider, location));
//   navigation->pushViewController(home, platform::Animated::Yes);

#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class LayoutConstraint;
}

namespace rider {

class RQLoadingView;
class RQSupportCategory;
class RQSupportServer;
class RQTripReceipt;

class RQSupportViewController : public RQViewController,
                                public RQTitleBarDelegate,
                                public RQCollectionViewDataSource,
                                public RQCollectionViewDelegateFlowLayout {
public:
    static constexpr int kLastTripSection = 0;
    static constexpr int kAllTripsSection = 1;
    static constexpr int kCategoriesSection = 2;
    // The trips asked for: the card's, and one more to know whether all trips are worth a row.
    static constexpr std::uint64_t kTripsLimit = 2;

    static std::shared_ptr<RQSupportViewController> create(std::shared_ptr<RQSupportServer>);
    explicit RQSupportViewController(std::shared_ptr<RQSupportServer>);
    ~RQSupportViewController() override;

    const std::shared_ptr<RQSupportServer>& supportServer() const { return m_supportServer; }
    // None until the trips answer, and after a failed request.
    const std::optional<std::vector<std::shared_ptr<RQTripReceipt>>>& tripsArray() const { return m_tripsArray; }
    // None until the tree answers, and after a failed request.
    const std::optional<std::vector<std::shared_ptr<RQSupportCategory>>>& supportCategories() const { return m_supportCategories; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }
    // Over the screen while the content loads; none once both requests have answered.
    const std::shared_ptr<RQLoadingView>& loadingView() const { return m_loadingView; }

    // Dismisses the home when it was presented rather than pushed.
    void dismiss();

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
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;

private:
    // Asks for the trips and the tree together; the list shows once both have answered.
    void requestSupportContent();
    void contentDidArrive();
    std::size_t tripCount() const { return m_tripsArray ? m_tripsArray->size() : 0; }
    std::size_t categoryCount() const { return m_supportCategories ? m_supportCategories->size() : 0; }

    std::shared_ptr<RQSupportServer> m_supportServer;
    std::optional<std::vector<std::shared_ptr<RQTripReceipt>>> m_tripsArray;
    std::optional<std::vector<std::shared_ptr<RQSupportCategory>>> m_supportCategories;
    int m_pendingRequests { 0 };
    std::shared_ptr<RQCollectionView> m_collectionView;
    std::shared_ptr<RQLoadingView> m_loadingView;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_constraints;
};

} // namespace rider
