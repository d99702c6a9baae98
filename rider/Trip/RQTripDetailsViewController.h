#pragma once

// One past trip: its route map under the pickup and drop-off addresses, and over them a list that
// scrolls the trip's card (driver, rating, total fare, report button) and its whole fare breakdown
// up across the map. The receipt's details are asked for the first time the trip shows and stay
// with the record. A tap on the map area scrolls the map into view, and a second one brings the
// card back. Pushed by the trip history; the application's subclass adds nothing. Main thread only.
//
//   navigation->pushViewController(RQTripDetailsViewControllerRider::create(receipt, server), platform::Animated::Yes);

#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <vector>

namespace platform {
class ImageView;
class LayoutConstraint;
} // namespace platform

namespace rider {

class RQLoadingView;
class RQMiniAddressView;
class RQSupportServer;
class RQTripPictureSlot;
class RQTripReceipt;

class RQTripDetailsViewController : public RQViewController,
                                   public RQTitleBarDelegate,
                                   public RQCollectionViewDataSource,
                                   public RQCollectionViewDelegateFlowLayout {
public:
    enum Section : int {
        kSpacerSection = 0,
        kCardSection = 1,
        kPrimaryChargesSection = 2,
        kSurgeSection = 3,
        kSubtotalSection = 4,
        kSplitDeductionsSection = 5,
        kChargedSection = 6,
        kSectionCount = 7,
    };
    // Between the card's top and the map's bottom edge the card overlaps the map by 30 points.
    static constexpr double kMapOverlap = 30;
    static constexpr double kAddressHeight = 25;

    static std::shared_ptr<RQTripDetailsViewController> create(
        std::shared_ptr<RQTripReceipt>, std::shared_ptr<RQSupportServer>);
    RQTripDetailsViewController(std::shared_ptr<RQTripReceipt>, std::shared_ptr<RQSupportServer>);
    ~RQTripDetailsViewController() override;

    const std::shared_ptr<RQTripReceipt>& tripReceipt() const { return m_tripReceipt; }
    const std::shared_ptr<RQSupportServer>& supportServer() const { return m_supportServer; }
    const std::shared_ptr<platform::ImageView>& tripRouteImageView() const { return m_tripRouteImageView; }
    const std::shared_ptr<RQMiniAddressView>& addressView() const { return m_addressView; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }
    // The overlay while the details load; none otherwise.
    const std::shared_ptr<RQLoadingView>& loadingView() const { return m_loadingView; }
    bool showingMap() const { return m_showingMap; }

    // RQViewController
    void viewDidLoad() override;
    void updateViewConstraints() override;
    void viewDidLayoutSubviews() override;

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
    std::optional<bool> collectionViewShouldSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    void collectionViewDidScroll(RQCollectionView&) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;

private:
    void requestTripDetails();
    void showCompleteReceipt();
    void reportIssueButtonTouchUpInside();
    bool tripWasCanceled() const;

    std::shared_ptr<RQTripReceipt> m_tripReceipt;
    std::shared_ptr<RQSupportServer> m_supportServer;
    std::shared_ptr<platform::ImageView> m_tripRouteImageView;
    std::unique_ptr<RQTripPictureSlot> m_routePicture;
    std::shared_ptr<RQMiniAddressView> m_addressView;
    std::shared_ptr<RQCollectionView> m_collectionView;
    std::shared_ptr<RQLoadingView> m_loadingView;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_listConstraints;
    bool m_showingMap { false };
};

// The application's details screen, which the history opens.
class RQTripDetailsViewControllerRider final : public RQTripDetailsViewController {
public:
    static std::shared_ptr<RQTripDetailsViewControllerRider> create(
        std::shared_ptr<RQTripReceipt>, std::shared_ptr<RQSupportServer>);
    using RQTripDetailsViewController::RQTripDetailsViewController;
};

} // namespace rider
