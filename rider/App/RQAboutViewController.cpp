/*
 * Shows the about menu as a list under a title bar and opens what the chosen row stands for.
 * viewDidLoad fixes the rows, and their order is the link between list and action: the item number
 * of an index path picks the row for the cell's caption as well as for openRow. Addresses go to
 * the application's opener, while the legal and employee screens come from the account menu's seam
 * and are pushed on the navigation controller.
 */
#include "rider/App/RQAboutViewController.h"

#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/App/RQBackButtonPlaceholderViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQMenuList.h"

#include "platform/foundation/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

std::string captionOfRow(RQAboutRow row)
{
    switch (row) {
    case RQAboutRow::RateUs:
        return localized("rate_us");
    case RQAboutRow::LikeUs:
        return localized("like_us_on_facebook");
    case RQAboutRow::Legal:
        return localized("legal");
    case RQAboutRow::WebSite:
        // The site's name and the employee caption below are the same in every language, so they
        // bypass the localization.
        return RQAboutViewController::kWebSiteName;
    case RQAboutRow::EmployeeSettings:
        return "Employee Settings";
    }
    // Reached just for a value outside the enumeration, which gets an empty caption.
    return {};
}

// Fixed identifiers that do not follow the language, so a row can be found whatever its caption
// says.
std::string identifierOfRow(RQAboutRow row)
{
    switch (row) {
    case RQAboutRow::RateUs:
        return "about.rateUs";
    case RQAboutRow::LikeUs:
        return "about.likeUs";
    case RQAboutRow::Legal:
        return "about.legal";
    case RQAboutRow::WebSite:
        return "about.webSite";
    case RQAboutRow::EmployeeSettings:
        return "about.employeeSettings";
    }
    return {};
}

} // namespace

// The order here is the order on screen. The employee row goes last, so the item numbers of the
// other four are the same for everyone.
std::vector<RQAboutRow> RQAboutRows(bool isAdmin)
{
    std::vector<RQAboutRow> rows { RQAboutRow::RateUs, RQAboutRow::LikeUs, RQAboutRow::Legal, RQAboutRow::WebSite };
    if (isAdmin)
        rows.push_back(RQAboutRow::EmployeeSettings);
    return rows;
}

// Each kind of page is a flag, and the flags are joined by "or". For (false, true) the result is
// the four basic flags plus the zero-tolerance one, without the regional notices.
unsigned RQAboutLegalInfoType(bool otherNoticesApply, bool zeroToleranceTrip)
{
    unsigned infoType = kRQLegalInfoTypeCopyright | kRQLegalInfoTypeTerms | kRQLegalInfoTypePrivacy | kRQLegalInfoTypeLicenses;
    if (otherNoticesApply)
        infoType |= kRQLegalInfoTypeOtherNotices;
    if (zeroToleranceTrip)
        infoType |= kRQLegalInfoTypeZeroTolerance;
    return infoType;
}

std::string RQAboutVersionText(const std::string& appVersion)
{
    return "v" + appVersion;
}

std::string RQAboutViewController::storePageURL()
{
    return std::string("itms-apps://") + kStoreHost + "/app/id" + kStoreIdentifier;
}

std::string RQAboutViewController::socialAppPageURL()
{
    return std::string("fb://profile/") + kSocialPageIdentifier;
}

std::shared_ptr<RQAboutViewController> RQAboutViewController::create()
{
    return std::make_shared<RQAboutViewController>();
}

RQAboutViewController::~RQAboutViewController()
{
    // The list may outlive this object, as collectionView() hands out shared ownership, so it is
    // cut off from it here. There is no list when the view was never loaded.
    if (m_collectionView) {
        m_collectionView->setDataSource({});
        m_collectionView->setDelegate({});
    }
}

void RQAboutViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    // Decided once per loaded view: a change of the administrator status shows on the next about
    // screen, not on this one.
    m_rows = RQAboutRows(RQSharedRider()->isAdmin());
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());

    const auto& bar = titleBar();
    bar->setBackgroundSchema(1);
    bar->setTitle(localizedCapitals("about"), false);
    // sharedAs needs an object already owned by a shared pointer, which create() provides.
    bar->setDelegate(sharedAs<RQAboutViewController>());
    bar->setLeftButtonVisible(true);
    if (auto back = bar->leftButton()) {
        back->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
        back->setAccessibilityIdentifier("about.back");
    }

    // The full bounds are just a starting frame; viewWillLayoutSubviews moves the list below the
    // bar.
    m_collectionView = RQMakeMenuList(root->bounds(), kTopInset);
    m_collectionView->setDataSource(sharedAs<RQAboutViewController>());
    m_collectionView->setDelegate(sharedAs<RQAboutViewController>());
    m_collectionView->setAccessibilityIdentifier("about.list");
    root->addSubview(m_collectionView);
    // The list was added after the bar and would otherwise lie above it.
    root->bringSubviewToFront(*bar);
}

void RQAboutViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    // The list takes the space below the bar. With a bar of 64, a view 600 high leaves 536 for the
    // list; a view just 40 high gives 0, where the plain difference would be -24.
    m_collectionView->setFrame(platform::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
}

void RQAboutViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    showRequestScreenStrip(animated);
}

void RQAboutViewController::showRequestScreenStrip(bool animated)
{
    // Acts just when this screen sits in a panel whose foreground is fully hidden and at rest, so
    // a running animation is not interrupted and a visible strip is left alone.
    if (auto panel = rq_panelViewController(*this); panel && panel->hidingForeground() && !panel->isAnimating())
        panel->showForegroundViewControllerPartially(animated);
}

// The menu has a single section, number 0; another section counts as empty.
int RQAboutViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    return section == 0 ? static_cast<int>(m_rows.size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> RQAboutViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    // The test for a negative item comes first, because the cast to an unsigned type would turn -1
    // into a huge number.
    if (path.item < 0 || static_cast<std::size_t>(path.item) >= m_rows.size())
        return nullptr;
    const auto row = m_rows[static_cast<std::size_t>(path.item)];
    auto cell = RQDequeueMenuCell(list, path, captionOfRow(row));
    if (row == RQAboutRow::EmployeeSettings) {
        cell->textLabel()->setTextColor(RQColor::tavoEmployeeYellowColor());
        cell->textLabel()->setHighlightedTextColor(RQColor::tavoEmployeeYellowColor());
    }
    // The version is shown in the rating row alone.
    if (row == RQAboutRow::RateUs)
        cell->infoTextLabel()->setText(RQAboutVersionText(RQSharedAppVersionRider()->appVersion()));
    cell->setAccessibilityIdentifier(identifierOfRow(row));
    cell->setNeedsUpdateConstraints();
    return cell;
}

std::optional<platform::Size> RQAboutViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath&)
{
    return RQMenuListRowSize(list);
}

void RQAboutViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // Deselected before the row opens, so the highlight is gone when the rider comes back from a
    // pushed screen.
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
    if (path.item >= 0 && static_cast<std::size_t>(path.item) < m_rows.size())
        openRow(m_rows[static_cast<std::size_t>(path.item)]);
}

// The rows that open an address work without a navigation controller; the two that push a screen
// do nothing when there is none.
void RQAboutViewController::openRow(RQAboutRow row)
{
    auto& application = platform::Application::shared();
    auto& seams = RQAccountMenuScreensSeam::shared();
    auto navigation = navigationController();
    switch (row) {
    case RQAboutRow::RateUs:
        application.openURL(storePageURL());
        return;
    case RQAboutRow::LikeUs:
        // The social network's application where the desktop has one, else its web page.
        if (!application.openURL(socialAppPageURL()))
            application.openURL(kSocialWebPageURL);
        return;
    case RQAboutRow::Legal: {
        const auto trip = RQTripRider::sharedInstance();
        // Worked out at the tap, not when the screen loads, so it follows the current trip.
        // Without a trip the zero-tolerance page is left out.
        const unsigned infoType = RQAboutLegalInfoType(seams.otherNoticesShouldShow(), trip && trip->isZeroTolerance());
        if (navigation)
            navigation->pushViewController(
                RQScreenOrPlaceholder(seams.makeLegalViewController(infoType), "RQLegalViewController"), platform::Animated::Yes);
        return;
    }
    case RQAboutRow::WebSite:
        application.openURL(kWebSiteURL);
        return;
    case RQAboutRow::EmployeeSettings:
        if (navigation)
            navigation->pushViewController(
                RQScreenOrPlaceholder(seams.makeDeveloperViewController(), "RQDeveloperViewController"), platform::Animated::Yes);
        return;
    }
}

// The left button is the back button set up in viewDidLoad; outside a navigation controller a tap
// has no effect.
void RQAboutViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
