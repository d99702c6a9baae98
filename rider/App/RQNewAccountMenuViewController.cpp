/*
 * Builds the account menu as an avatar header, a two-section list and, in the footer experiment, a
 * strip under the list. The free functions turn a row value into its caption key, picture names
 * and identifier, so the controller handles rows only as enum values. The row lists are fixed in
 * the constructor, the header and list are made when the view loads, and frames and the footer
 * come with each layout pass. A tap goes from the list through rowsForSection to openRow, which
 * closes the menu or opens a screen. Screens pushed through pushScreen also hide the panel's
 * foreground, and viewWillAppear partly shows it again on return.
 */
#include "rider/App/RQNewAccountMenuViewController.h"

#include "rider/Account/RQAvatarHeaderView.h"
#include "rider/App/RQAboutViewController.h"
#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/App/RQBackButtonPlaceholderViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQPaymentScreens.h"
#include "rider/App/RQProfileScreens.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Promotions/RQFreeRidesViewController.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQMenuCollectionViewCell.h"
#include "rider/UI/RQStatusBarController.h"

#include "platform/graphics/Image.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

constexpr const char* kPrimaryMenuCell = "PrimaryMenuCell";
constexpr const char* kSecondaryMenuCell = "SecondaryMenuCell";
constexpr double kGearLeft = 15;
constexpr double kGearTop = 25;

// A first-section row whose picture also takes its highlighted look while the row is touched or
// selected.
class RQAccountMenuPrimaryCell final : public RQMenuCollectionViewCell {
public:
    static std::shared_ptr<RQAccountMenuPrimaryCell> create() { return make<RQAccountMenuPrimaryCell>({}); }
    using RQMenuCollectionViewCell::RQMenuCollectionViewCell;

    // The base class runs first because the picture's look is worked out from the state it has
    // just updated. Both setters use the same "highlighted or selected" test, so lifting the
    // finger from a row that is still selected keeps the highlighted picture, and deselecting a
    // row still under the finger does too.
    void setHighlighted(bool highlighted) override
    {
        RQMenuCollectionViewCell::setHighlighted(highlighted);
        imageView()->setHighlighted(isHighlighted() || isSelected());
    }
    void setSelected(bool selected) override
    {
        RQMenuCollectionViewCell::setSelected(selected);
        imageView()->setHighlighted(isHighlighted() || isSelected());
    }
};

// What every menu cell shares: a clear ground that darkens when selected and no separators.
void styleMenuCell(RQCollectionViewCell& cell)
{
    cell.setBackgroundColor(platform::Color::clear());
    cell.containerView()->setBackgroundColor(platform::Color::clear());
    cell.selectedBackgroundView()->setBackgroundColor(RQColor::tavoBlack95());
    cell.topSeparatorView()->setBackgroundColor(platform::Color::clear());
    cell.bottomSeparatorView()->setBackgroundColor(platform::Color::clear());
}

} // namespace

std::vector<RQAccountMenuRow> RQAccountMenuPrimaryRows(bool showAccountMenuFooter)
{
    // The footer has its own button leading to a free rides screen, so the row is dropped when the
    // footer is shown: three rows with it, four without.
    if (showAccountMenuFooter)
        return { RQAccountMenuRow::GetTavo, RQAccountMenuRow::Payment, RQAccountMenuRow::Promotions };
    return { RQAccountMenuRow::GetTavo, RQAccountMenuRow::Payment, RQAccountMenuRow::Promotions, RQAccountMenuRow::FreeRides };
}

std::vector<RQAccountMenuRow> RQAccountMenuSecondaryRows()
{
    return { RQAccountMenuRow::Support, RQAccountMenuRow::About };
}

std::string RQAccountMenuRowCaptionKey(RQAccountMenuRow row)
{
    switch (row) {
    case RQAccountMenuRow::GetTavo:
        return "get_an_tavo";
    case RQAccountMenuRow::Payment:
        return "payment";
    case RQAccountMenuRow::Promotions:
        return "promotions";
    case RQAccountMenuRow::FreeRides:
        return "free_rides";
    case RQAccountMenuRow::Support:
        return "support";
    case RQAccountMenuRow::About:
        return "about";
    }
    // The switch has no default, which lets a compiler warn when a new row is not handled. This
    // line is reached only by a value outside the enum.
    return {};
}

std::string RQAccountMenuRowImageName(RQAccountMenuRow row, bool highlighted)
{
    std::string name;
    switch (row) {
    case RQAccountMenuRow::GetTavo:
        name = "account_icon_get_tavo";
        break;
    case RQAccountMenuRow::Payment:
        name = "account_icon_payment";
        break;
    case RQAccountMenuRow::Promotions:
        name = "account_icon_promotions";
        break;
    case RQAccountMenuRow::FreeRides:
        name = "account_icon_free_rides";
        break;
    case RQAccountMenuRow::Support:
    case RQAccountMenuRow::About:
        // Returns before the suffix is added below, so a row without a picture gives an empty name
        // for both states and never a bare "_down". The cell code relies on that emptiness to set
        // no image.
        return {};
    }
    // Payment gives "account_icon_payment" normally and "account_icon_payment_down" when
    // highlighted, so each primary row needs both images under these names.
    return highlighted ? name + "_down" : name;
}

std::string RQAccountMenuRowIdentifier(RQAccountMenuRow row)
{
    switch (row) {
    case RQAccountMenuRow::GetTavo:
        return "accountMenu.getTavo";
    case RQAccountMenuRow::Payment:
        return "accountMenu.payment";
    case RQAccountMenuRow::Promotions:
        return "accountMenu.promotions";
    case RQAccountMenuRow::FreeRides:
        return "accountMenu.freeRides";
    case RQAccountMenuRow::Support:
        return "accountMenu.support";
    case RQAccountMenuRow::About:
        return "accountMenu.about";
    }
    return {};
}

bool RQAccountMenuShowsRiderPicture(const std::optional<std::string>& pictureURL)
{
    // The search covers the whole address and is case sensitive: "users/default_photo.png" is
    // refused, while "users/Default.png" passes. A missing or empty address is refused before the
    // search.
    return pictureURL && !pictureURL->empty() && pictureURL->find("default") == std::string::npos;
}

// The footer experiment is asked here for the rows and again in viewWillLayoutSubviews for the
// footer itself. The two fit together as long as the answer stays the same during the menu's life.
RQNewAccountMenuViewController::RQNewAccountMenuViewController()
    : m_primaryMenuRows(RQAccountMenuPrimaryRows(RQExperimentHelper::shouldShowAccountMenuFooter()))
    , m_secondaryMenuRows(RQAccountMenuSecondaryRows())
{
}

RQNewAccountMenuViewController::~RQNewAccountMenuViewController()
{
    // The list exists only once the view has loaded, so a menu that was made but never shown has
    // nothing to detach.
    if (m_collectionView) {
        m_collectionView->setDataSource({});
        m_collectionView->setDelegate({});
    }
}

// The single source for counts, cells and taps, which keeps the three in step. An unknown section
// gives an empty list, which callers then treat as having no rows.
std::vector<RQAccountMenuRow> RQNewAccountMenuViewController::rowsForSection(int section) const
{
    if (section == 0)
        return m_primaryMenuRows;
    if (section == 1)
        return m_secondaryMenuRows;
    return {};
}

void RQNewAccountMenuViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoBlack100());

    m_avatarHeaderView = RQAvatarHeaderView::create(0);
    m_avatarHeaderView->setUnderneathStatusBar(true);
    const auto rider = RQSharedRider();
    // A missing part of the name counts as empty, but the space between the parts is kept.
    m_avatarHeaderView->label()->setText(rider->firstName().value_or("") + " " + rider->lastName().value_or(""));
    m_avatarHeaderView->setAccessibilityLabel(localized("profile"));
    m_avatarHeaderView->setAccessibilityHint(localized("open_profile_view"));
    m_avatarHeaderView->setAccessibilityIdentifier("accountMenu.profile");
    m_avatarHeaderView->addTarget(
        this, [](RQNewAccountMenuViewController& self, platform::Control&) { self.displayProfileView(); },
        platform::ControlEvent::TouchUpInside);
    if (const auto& picture = rider->pictureURL(); RQAccountMenuShowsRiderPicture(picture)) {
        // The callback holds the header weakly, so a slow load neither keeps a closed menu's
        // header alive nor touches one that is gone. With any outcome other than Loaded the header
        // keeps the image it already has.
        platform::ImageLoader::shared()->load(
            *picture, {}, [header = std::weak_ptr<RQAvatarHeaderView>(m_avatarHeaderView)](const platform::ImageLoadResult& result) {
                auto shown = header.lock();
                if (shown && result.outcome == platform::ImageLoadResult::Outcome::Loaded)
                    shown->imageView()->setImage(result.image);
            });
    }
    root->addSubview(m_avatarHeaderView);

    m_gearImageView = platform::ImageView::create(platform::Image::named("account_icon_gear"));
    // The gear is only a picture lying on the header. With interaction off, a tap on it counts as
    // a tap on the header and opens the profile.
    m_gearImageView->setUserInteractionEnabled(false);
    m_avatarHeaderView->addSubview(m_gearImageView);

    m_collectionView = RQCollectionView::create(root->bounds(), 2);
    m_collectionView->setBackgroundColor(platform::Color::clear());
    m_collectionView->collectionView()->setBackgroundColor(platform::Color::clear());
    m_collectionView->collectionView()->setBounces(false);
    m_collectionView->collectionView()->setAlwaysBounceVertical(false);
    // Both factories must make an RQCollectionViewCell or a subclass of it, because the cell
    // method casts what it dequeues without a check. The classes are registered before the data
    // source is set, so they are known by the time the list can ask for cells.
    m_collectionView->registerClass(kPrimaryMenuCell, [] { return RQAccountMenuPrimaryCell::create(); });
    m_collectionView->registerClass(kSecondaryMenuCell, [] { return RQCollectionViewCell::create(); });
    m_collectionView->setDataSource(sharedAs<RQNewAccountMenuViewController>());
    m_collectionView->setDelegate(sharedAs<RQNewAccountMenuViewController>());
    m_collectionView->setAccessibilityIdentifier("accountMenu.list");
    root->addSubview(m_collectionView);
}

void RQNewAccountMenuViewController::viewWillLayoutSubviews()
{
    platform::ViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    // Rounded so that the header's lower edge, which is also the list's top, falls on a whole
    // point. For a height of 568 the product is about 183.09, giving 183. Without a footer the
    // list then ends at 568 - 44 = 524 and is 341 high.
    const double headerHeight = std::round(bounds.height() * kHeaderHeightShare);
    m_avatarHeaderView->setFrame(platform::Rect(0, 0, bounds.width(), headerHeight));
    const auto gear = m_gearImageView->intrinsicContentSize();
    m_gearImageView->setFrame(platform::Rect(kGearLeft, kGearTop, gear.width, gear.height));
    double listBottom = bounds.height() - kBottomMargin;
    if (RQExperimentHelper::shouldShowAccountMenuFooter()) {
        // Made for the width it is laid out in: its label and button are placed once.
        const double footerHeight = RQAccountMenuFooterView::accountMenuFooterViewHeight();
        // The footer's height is taken off the list's bottom edge first, so the same value serves
        // as the footer's top and as the end of the list.
        listBottom -= footerHeight;
        const platform::Rect footerFrame(0, listBottom, bounds.width(), footerHeight);
        // Layout can run many times, so the footer is remade only when there is none yet or the
        // width has changed. The old one leaves the view first, otherwise two would overlap.
        if (!m_footerView || m_footerView->frame().width() != bounds.width()) {
            if (m_footerView)
                m_footerView->removeFromSuperview();
            // The number of balances is read only when a footer is made, and absent balances count
            // as zero. A footer that is kept goes on with the number it was given.
            const auto& balances = RQSharedRider()->tripBalances();
            m_footerView = RQAccountMenuFooterView::create(footerFrame, balances ? static_cast<long>(balances->size()) : 0);
            m_footerView->setDelegate(std::weak_ptr<RQAccountMenuFooterViewDelegate>(sharedAs<RQNewAccountMenuViewController>()));
            view()->addSubview(m_footerView);
        }
        // Needed for a footer that was kept: a change in height alone moves it without making a
        // new one.
        m_footerView->setFrame(footerFrame);
    }
    // In a very short view the header and bottom margin can take more than the whole height, so
    // the list's height is held at zero instead of going negative.
    m_collectionView->setFrame(platform::Rect(0, headerHeight, bounds.width(), std::max(0.0, listBottom - headerHeight)));
}

void RQNewAccountMenuViewController::accountMenuFooterViewDidClickGetMoreButton(RQAccountMenuFooterView&)
{
    // The invitation screen under its own title bar, whose back button returns to the menu.
    pushScreen(RQFreeRidesViewController::create());
}

void RQNewAccountMenuViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    // Light content suits the menu's dark ground. The style is shared through one controller, so
    // viewWillDisappear has to set it back to the default for the next screen.
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::LightContent, animated);
    // Back from a screen it opened, the menu brings the request screen's strip back.
    if (auto panel = rq_panelViewController(*this); panel && panel->hidingForeground())
        panel->showForegroundViewControllerPartially(animated);
}

void RQNewAccountMenuViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    // Waits until the menu has fully appeared, and passes the list along as the element the notice
    // is about.
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, m_collectionView);
}

void RQNewAccountMenuViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::Default, animated);
}

void RQNewAccountMenuViewController::viewDidDisappear(bool animated)
{
    platform::ViewController::viewDidDisappear(animated);
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged);
}

std::optional<int> RQNewAccountMenuViewController::numberOfSectionsInCollectionView(RQCollectionView&)
{
    // Must match the sections rowsForSection knows. A third section would need a branch there, as
    // well as a look at the places that treat everything but section 0 as secondary.
    return 2;
}

int RQNewAccountMenuViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    return static_cast<int>(rowsForSection(section).size());
}

std::shared_ptr<platform::CollectionViewCell> RQNewAccountMenuViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    const auto rows = rowsForSection(path.section);
    // The negative test comes first because the cast to an unsigned type would turn -1 into a huge
    // index. A path in an unknown section stops here too, since its row list is empty.
    if (path.item < 0 || static_cast<std::size_t>(path.item) >= rows.size())
        return nullptr;
    const auto row = rows[static_cast<std::size_t>(path.item)];
    auto cell = std::static_pointer_cast<RQCollectionViewCell>(
        list.dequeueReusableCellWithIdentifier(path.section == 0 ? kPrimaryMenuCell : kSecondaryMenuCell, path));
    // Only secondary cells get their colours and font here, as they use the plain cell class.
    // Primary cells keep the text style of their own class.
    if (path.section != 0) {
        cell->textLabel()->setTextColor(RQColor::tavoGrey20());
        cell->textLabel()->setHighlightedTextColor(RQColor::tavoBlack40());
        cell->textLabel()->setFont(RQFont::h3());
    }
    styleMenuCell(*cell);
    cell->textLabel()->setText(localizedCapitals(RQAccountMenuRowCaptionKey(row)));
    // Cells are reused, so the text and both pictures are set each time, and to null where a row
    // has none. Otherwise a cell could still show what it held before.
    const auto picture = RQAccountMenuRowImageName(row, false);
    cell->imageView()->setImage(picture.empty() ? nullptr : platform::Image::named(picture));
    cell->imageView()->setHighlightedImage(picture.empty() ? nullptr : platform::Image::named(RQAccountMenuRowImageName(row, true)));
    cell->setAccessibilityIdentifier(RQAccountMenuRowIdentifier(row));
    cell->setNeedsUpdateConstraints();
    return cell;
}

void RQNewAccountMenuViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // Deselected before the row opens, so it is not still darkened when the rider comes back to
    // the menu.
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
    const auto rows = rowsForSection(path.section);
    if (path.item >= 0 && static_cast<std::size_t>(path.item) < rows.size())
        openRow(rows[static_cast<std::size_t>(path.item)]);
}

std::optional<platform::Size> RQNewAccountMenuViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath& path)
{
    // Each row takes the list's full width, so rows stack one to a line.
    return platform::Size { list.bounds().width(), path.section == 0 ? kPrimaryRowHeight : kSecondaryRowHeight };
}

std::optional<double> RQNewAccountMenuViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int)
{
    return 0.0;
}

std::optional<double> RQNewAccountMenuViewController::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int)
{
    return 0.0;
}

std::optional<platform::EdgeInsets> RQNewAccountMenuViewController::collectionViewLayoutInsetForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int)
{
    // With no spacing between lines, a section's height is its rows plus the two insets. Four
    // primary rows take 4 * 50 + 20 = 220 and two secondary ones 2 * 36 + 20 = 92, so the full
    // list needs 312.
    return platform::EdgeInsets { kSectionInset, 0, kSectionInset, 0 };
}

void RQNewAccountMenuViewController::openRow(RQAccountMenuRow row)
{
    auto& seams = RQAccountMenuScreensSeam::shared();
    switch (row) {
    case RQAccountMenuRow::GetTavo:
        if (auto panel = rq_panelViewController(*this))
            panel->closeMenu();
        return;
    case RQAccountMenuRow::Payment:
        // The menu passes itself and leaves the whole opening to this function. Nothing here hides
        // the panel's foreground, unlike the rows that go through pushScreen.
        RQOpenPaymentMenu(*this);
        return;
    case RQAccountMenuRow::Promotions:
        pushScreen(RQScreenOrPlaceholder(seams.makePromoCodeViewController(), "RQPromoCodeViewController"));
        return;
    case RQAccountMenuRow::FreeRides:
        pushScreen(RQScreenOrPlaceholder(seams.makeShareViewController(), "RQShareViewController"));
        return;
    case RQAccountMenuRow::Support:
        // The app configuration picks the support screen: the old one when the new one is
        // disabled, otherwise the new one with a server object made from the shared credentials
        // and the current location.
        if (RQSharedAppConfigRider()->disableNewSupportScreen()) {
            pushScreen(RQScreenOrPlaceholder(seams.makeOldSupportViewController(), "RQOldSupportViewController"));
            return;
        }
        // Here the foreground is asked to move before the support screen is made and pushed. The
        // second request, inside pushScreen, does nothing if the panel already reports it as
        // hiding.
        hideForegroundCompletely();
        pushScreen(RQScreenOrPlaceholder(seams.makeSupportViewController(std::make_shared<RQSupportServerRider>(
                                             RQPersonWithCredentials::sharedInstance(), RQUserLocation::sharedInstance()->location())),
            "RQSupportViewController"));
        return;
    case RQAccountMenuRow::About:
        // The about screen keeps the request screen's strip in view: it brings it back as it
        // appears, so it is not moved aside for it.
        if (auto navigation = navigationController())
            navigation->pushViewController(RQAboutViewController::create(), platform::Animated::Yes);
        return;
    }
}

// The common way to open a screen: push it, then hide the foreground. About does not use it
// because its strip has to stay in view.
void RQNewAccountMenuViewController::pushScreen(const std::shared_ptr<platform::ViewController>& screen)
{
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, platform::Animated::Yes);
    hideForegroundCompletely();
}

void RQNewAccountMenuViewController::hideForegroundCompletely()
{
    // Acts only when there is a panel and its foreground is not already hidden, so repeated calls
    // do not start the move again. viewWillAppear tests the opposite state to undo it.
    if (auto panel = rq_panelViewController(*this); panel && !panel->hidingForeground())
        panel->hideForegroundViewControllerCompletely(true);
}

void RQNewAccountMenuViewController::displayProfileView()
{
    RQOpenProfileScreen(*this);
    hideForegroundCompletely();
}

} // namespace rider
