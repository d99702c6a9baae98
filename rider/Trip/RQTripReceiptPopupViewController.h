#pragma once

// A past trip's fare breakdown in an alert over the support screens that deal with that trip: the
// title "trip receipt" over the receipt's rows, fitted to the rows up to most of the screen's
// height, and a close button that takes the popup away from the screen that added it. A short
// record is completed first, with a spinner in the alert while its details load. The parent screen
// adds it as a child and its view over its own. Main thread only.
//
//   auto popup = RQTripReceiptPopupViewController::create(trip, server);
//   addChildViewController(popup);
//   view()->addSubview(popup->view());
//   popup->didMoveToParentViewController(sharedAs<platform::ViewController>());

#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQViewController.h"

#include <memory>

namespace platform {
class Label;
class Layer;
class LayoutConstraint;
} // namespace platform

namespace rider {

class RQAlertController;
class RQSpinnerView;
class RQSupportServer;
class RQTripReceipt;

class RQTripReceiptPopupViewController : public RQViewController,
                                         public RQCollectionViewDataSource,
                                         public RQCollectionViewDelegateFlowLayout {
public:
    static constexpr double kTitleHeight = 54;
    static constexpr double kInitialListHeight = 150;
    // The title and the close button, which the list leaves room for within its share of the
    // screen.
    static constexpr double kChromeHeight = 98;
    static constexpr double kScreenShare = 0.8;
    static constexpr auto kFitDuration = std::chrono::milliseconds(350);

    static std::shared_ptr<RQTripReceiptPopupViewController> create(
        std::shared_ptr<RQTripReceipt>, std::shared_ptr<RQSupportServer>);
    RQTripReceiptPopupViewController(std::shared_ptr<RQTripReceipt>, std::shared_ptr<RQSupportServer>);
    ~RQTripReceiptPopupViewController() override;

    const std::shared_ptr<RQTripReceipt>& tripReceipt() const { return m_tripReceipt; }
    const std::shared_ptr<RQSupportServer>& supportServer() const { return m_supportServer; }
    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::Layer>& topBorderLayer() const { return m_topBorderLayer; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }
    // Shown while the details load; none otherwise.
    const std::shared_ptr<RQSpinnerView>& spinnerView() const { return m_spinnerView; }
    const std::shared_ptr<RQAlertController>& alertController() const { return m_alertController; }
    // The height the list is given for a content of `contentHeight` in a popup `viewHeight` high:
    // all of it, up to the share of the screen that the title and the button leave.
    static double fittedListHeight(double contentHeight, double viewHeight);

    // RQViewController
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // RQCollectionViewDataSource
    std::optional<int> numberOfSectionsInCollectionView(RQCollectionView&) override;
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;

    // RQCollectionViewDelegateFlowLayout
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    std::optional<int> collectionViewStyleForHeaderInSection(RQCollectionView&, int section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;

private:
    void requestTripDetails();
    void fitList(bool animated);
    void placeHairline();
    void close();

    std::shared_ptr<RQTripReceipt> m_tripReceipt;
    std::shared_ptr<RQSupportServer> m_supportServer;
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::Layer> m_topBorderLayer;
    std::shared_ptr<RQCollectionView> m_collectionView;
    std::shared_ptr<platform::LayoutConstraint> m_listHeight;
    std::shared_ptr<RQSpinnerView> m_spinnerView;
    std::shared_ptr<RQAlertController> m_alertController;
};

} // namespace rider
