#pragma once

// One past trip inside support: the trip's card under its pickup and drop-off addresses, and the
// issues the service offers for trips of that trip's territory (the trip problem tree, fetched once
// when the screen loads). An issue opens the form about this trip, or a further list; both take
// this screen's support server and completion screen, the screen a filed ticket returns to (the
// support home, the trip history or the trip details that opened it). The title bar's right button
// shows the trip's receipt over the screen. A tree that cannot be fetched leaves the card alone.
// Main thread only.
//
//   auto screen = RQSupportTripDetailViewController::create(receipt, server, completion);
//   navigation->pushViewController(screen, platform::Animated::Yes);

#include "rider/Trip/RQTripPictureSlot.h"
#include "rider/UI/RQCardCollectionViewCell.h"
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>

namespace rider {

class RQLoadingView;
class RQMiniAddressView;
class RQSupportCategory;
class RQSupportServer;
class RQTripReceipt;

class RQSupportTripDetailViewController : public RQViewController,
                                          public RQTitleBarDelegate,
                                          public RQCollectionViewDataSource,
                                          public RQCollectionViewDelegateFlowLayout {
public:
    static constexpr int kTripSection = 0;
    static constexpr int kIssuesSection = 1;
    static constexpr double kAddressHeight = 25;

    // A past trip's card as the support screens show it: the date, the fare, the vehicle and the
    // driver's and the route's pictures, which a reused card drops for the next trip's.
    class TripCardCell final : public RQCardCollectionViewCell {
    public:
        static std::shared_ptr<TripCardCell> create() { return make<TripCardCell>({}); }
        using RQCardCollectionViewCell::RQCardCollectionViewCell;
        // Fills the card from `receipt`; the status label is left to the caller.
        void showTrip(const RQTripReceipt& receipt);

    protected:
        void setUp() override;

    private:
        RQTripPictureSlot m_photo;
        RQTripPictureSlot m_map;
    };

    static std::shared_ptr<RQSupportTripDetailViewController> create(std::shared_ptr<RQTripReceipt> tripReceipt,
        std::shared_ptr<RQSupportServer> supportServer, std::shared_ptr<platform::ViewController> completionViewController);
    RQSupportTripDetailViewController(std::shared_ptr<RQTripReceipt> tripReceipt,
        std::shared_ptr<RQSupportServer> supportServer, std::shared_ptr<platform::ViewController> completionViewController);
    ~RQSupportTripDetailViewController() override;

    const std::shared_ptr<RQTripReceipt>& tripReceipt() const { return m_tripReceipt; }
    void setTripReceipt(std::shared_ptr<RQTripReceipt> receipt) { m_tripReceipt = std::move(receipt); }
    const std::shared_ptr<RQSupportServer>& supportServer() const { return m_supportServer; }
    void setSupportServer(std::shared_ptr<RQSupportServer> server) { m_supportServer = std::move(server); }
    const std::shared_ptr<platform::ViewController>& completionViewController() const { return m_completionViewController; }
    void setCompletionViewController(std::shared_ptr<platform::ViewController> screen) { m_completionViewController = std::move(screen); }
    // The root of the trip tree once fetched; its children are the issues.
    const std::shared_ptr<RQSupportCategory>& supportCategory() const { return m_supportCategory; }
    void setSupportCategory(std::shared_ptr<RQSupportCategory> category) { m_supportCategory = std::move(category); }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<RQMiniAddressView>& addressView() const { return m_addressView; }
    // Shown while the tree loads; none once it has gone.
    const std::shared_ptr<RQLoadingView>& loadingView() const { return m_loadingView; }

    // RQViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // RQCollectionViewDataSource
    std::optional<int> numberOfSectionsInCollectionView(RQCollectionView&) override;
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;
    std::optional<std::string> collectionViewTitleForHeaderInSection(RQCollectionView&, int section) override;

    // RQCollectionViewDelegateFlowLayout
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    std::optional<platform::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;
    std::optional<int> collectionViewStyleForHeaderInSection(RQCollectionView&, int section) override;
    std::optional<bool> collectionViewShouldSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;

private:
    int issueCount() const;

    std::shared_ptr<RQTripReceipt> m_tripReceipt;
    std::shared_ptr<RQSupportServer> m_supportServer;
    std::shared_ptr<platform::ViewController> m_completionViewController;
    std::shared_ptr<RQSupportCategory> m_supportCategory;
    std::shared_ptr<RQCollectionView> m_collectionView;
    std::shared_ptr<RQMiniAddressView> m_addressView;
    std::shared_ptr<RQLoadingView> m_loadingView;
};

} // namespace rider
