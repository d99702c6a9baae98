/*
 * Builds the whole screen once in viewDidLoad: it titles the bar, copies the shared rider's
 * balances into a list view placed below it, and puts the promotion note in the list's footer so
 * that it scrolls with the rows. Nothing here watches the rider, so a new set of balances does not
 * reach a screen already loaded. The back button pops the screen through the navigation
 * controller.
 */
#include "rider/Promotions/RQTripBalanceViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Promotions/RQTripBalanceListView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {
constexpr double kTripBalanceFooterLabelTop = 32;
constexpr double kTripBalanceFooterLabelHeight = 14;
} // namespace

std::shared_ptr<RQTripBalanceViewController> RQTripBalanceViewController::create()
{
    return std::make_shared<RQTripBalanceViewController>();
}

RQTripBalanceViewController::RQTripBalanceViewController() = default;
RQTripBalanceViewController::~RQTripBalanceViewController() = default;

void RQTripBalanceViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setAccessibilityIdentifier("RQTripBalanceViewController");
    const auto& bar = titleBar();
    bar->setTitle(localizedCapitals("free_rides"), false);
    // The screen has to be owned by a shared_ptr here, as create() makes it.
    bar->setDelegate(sharedAs<RQTripBalanceViewController>());
    bar->setLeftButtonVisible(true);
    if (auto back = bar->leftButton()) {
        back->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
        back->setAccessibilityIdentifier("tripBalances.back");
    }

    auto rider = RQSharedRider();
    // The vector is copied, then moved into the list. No rider, or a rider without balances, gives
    // an empty list that still gets its footer.
    auto balances = rider && rider->tripBalances() ? *rider->tripBalances() : RQTripBalanceListView::TripBalances {};
    const double width = root->bounds().width();
    const double top = RQTitleBar::height();
    // The list takes the height left under the bar: a root 600 high with a bar of 60 gives a list
    // from 60 to 600.
    m_listView = RQTripBalanceListView::create({ 0, top, width, root->bounds().height() - top }, std::move(balances));
    m_listView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    root->addSubview(m_listView);

    auto footer = platform::View::create({ 0, 0, width, 0 });
    m_footerLabel = platform::Label::create({ 0, kTripBalanceFooterLabelTop, width, kTripBalanceFooterLabelHeight });
    m_footerLabel->setText(localized("promo_footer_note"));
    m_footerLabel->setTextColor(RQColor::tavoBlack80());
    m_footerLabel->setFont(RQFont::narrowNews12());
    m_footerLabel->setTextAlignment(platform::TextAlignment::Center);
    m_footerLabel->setBackgroundColor(platform::Color::clear());
    m_footerLabel->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    footer->addSubview(m_footerLabel);
    m_listView->setFooterView(footer);
    // The list was added after the bar was set up, so the bar is raised to stay above it.
    root->bringSubviewToFront(*bar);
}

void RQTripBalanceViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Without a navigation controller the tap does nothing.
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
