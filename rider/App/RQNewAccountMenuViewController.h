#pragma once

// The registered rider's account menu, behind the request screen in the panel: the avatar header
// with the rider's photo and name opens the profile; below it the rows lead back to the ride
// (closing the menu) and to payment, promotions, free rides, support and the about screen. Every
// screen it opens is pushed onto the menu's navigation controller and moves the request screen
// fully aside; coming back brings the request screen's strip back. The rows, the name and the
// photo are read once, when the menu is made and its view loads: the panel makes a new menu at
// each opening.
//
//   auto menu = std::make_shared<rider::RQNewAccountMenuViewController>();
//   auto navigation = rider::RQNavigationController::create(menu, ...);
//
// Main thread only.

#include "rider/Promotions/RQAccountMenuFooterView.h"
#include "rider/UI/RQCollectionView.h"

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
}

namespace rider {

class RQAvatarHeaderView;

// The menu's rows, in the order they can appear.
enum class RQAccountMenuRow {
    GetTavo = 0, // closes the menu
    Payment = 1,
    Promotions = 2,
    FreeRides = 3,
    Support = 4,
    About = 5,
};

// The first section's rows: without "free_rides" for a rider in the account menu footer's
// experiment.
std::vector<RQAccountMenuRow> RQAccountMenuPrimaryRows(bool showAccountMenuFooter);
// The second section's rows.
std::vector<RQAccountMenuRow> RQAccountMenuSecondaryRows();
// The row's localization key ("payment"), picture names (none for the second section) and
// accessibility identifier ("accountMenu.payment").
std::string RQAccountMenuRowCaptionKey(RQAccountMenuRow);
std::string RQAccountMenuRowImageName(RQAccountMenuRow, bool highlighted);
std::string RQAccountMenuRowIdentifier(RQAccountMenuRow);
// The header's photo address: the rider's picture unless there is none or it stands for none
// (it contains "default").
bool RQAccountMenuShowsRiderPicture(const std::optional<std::string>& pictureURL);

class RQNewAccountMenuViewController final : public platform::ViewController,
                                             public RQCollectionViewDataSource,
                                             public RQCollectionViewDelegateFlowLayout,
                                             public RQAccountMenuFooterViewDelegate {
public:
    // The header's height as a share of the view's.
    static constexpr double kHeaderHeightShare = 0.322339;
    // The strip left free at the bottom, where the request screen's title bar shows.
    static constexpr double kBottomMargin = 44;
    static constexpr double kPrimaryRowHeight = 50;
    static constexpr double kSecondaryRowHeight = 36;
    static constexpr double kSectionInset = 10;

    RQNewAccountMenuViewController();
    ~RQNewAccountMenuViewController() override;

    const std::vector<RQAccountMenuRow>& primaryMenuRows() const { return m_primaryMenuRows; }
    const std::vector<RQAccountMenuRow>& secondaryMenuRows() const { return m_secondaryMenuRows; }
    // The primary rows for section 0, the secondary ones for 1, none otherwise.
    std::vector<RQAccountMenuRow> rowsForSection(int section) const;

    const std::shared_ptr<RQAvatarHeaderView>& avatarHeaderView() const { return m_avatarHeaderView; }
    const std::shared_ptr<platform::ImageView>& gearImageView() const { return m_gearImageView; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }

    // ViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // RQCollectionViewDataSource
    std::optional<int> numberOfSectionsInCollectionView(RQCollectionView&) override;
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;

    // RQCollectionViewDelegateFlowLayout
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;
    std::optional<platform::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;

    // RQAccountMenuFooterViewDelegate
    void accountMenuFooterViewDidClickGetMoreButton(RQAccountMenuFooterView&) override;

    // The free-rides strip above the bottom margin, for riders in the footer's experiment.
    const std::shared_ptr<RQAccountMenuFooterView>& footerView() const { return m_footerView; }

private:
    void displayProfileView();
    void openRow(RQAccountMenuRow);
    void pushScreen(const std::shared_ptr<platform::ViewController>&);
    void hideForegroundCompletely();

    std::vector<RQAccountMenuRow> m_primaryMenuRows;
    std::vector<RQAccountMenuRow> m_secondaryMenuRows;
    std::shared_ptr<RQAvatarHeaderView> m_avatarHeaderView;
    std::shared_ptr<platform::ImageView> m_gearImageView;
    std::shared_ptr<RQCollectionView> m_collectionView;
    std::shared_ptr<RQAccountMenuFooterView> m_footerView;
};

} // namespace rider
