/*
 * Connects the trip history to the screens it opens and provides the entry point that shows the
 * history from the menu. The installer fills two factories: one for the trip details and one for a
 * placeholder with a working back button. The entry point builds the server object, pushes the
 * history onto the menu's navigation stack and then hides the panel. The factories should be
 * installed before the history is opened, since its screens are reached through them.
 */
#include "rider/App/RQTripHistoryScreens.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQPlaceholderViewController.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Trip/RQTripDetailsViewController.h"
#include "rider/Trip/RQTripHistoryScreensSeam.h"
#include "rider/Trip/RQTripHistoryViewController.h"
#include "rider/Trip/RQTripReceiptPopupViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// A stand-in pushed onto a navigation stack: its back button returns to the screen below. A stand-in
// of a support screen of one trip has the trip's receipt a tap away, in the popup the support
// screens show over themselves.
class RQPushedPlaceholderViewController final : public RQPlaceholderViewController, public RQTitleBarDelegate {
public:
    // The trip and the server may both be null; the placeholder then works as a plain screen with
    // a back button.
    RQPushedPlaceholderViewController(
        std::string className, std::shared_ptr<RQTripReceipt> trip, std::shared_ptr<RQSupportServer> server)
        : RQPlaceholderViewController(std::move(className))
        , m_trip(std::move(trip))
        , m_server(std::move(server))
    {
    }

    void viewDidLoad() override
    {
        RQPlaceholderViewController::viewDidLoad();
        const auto& bar = titleBar();
        // The delegate is set here because sharedAs needs an owning shared_ptr, which does not
        // exist yet while the constructor runs.
        bar->setDelegate(sharedAs<RQPushedPlaceholderViewController>());
        bar->setLeftButtonVisible(true);
        if (auto back = bar->leftButton()) {
            back->setTitle(capitals(localized("back")), platform::ControlState::Normal);
            back->setAccessibilityIdentifier("placeholder.back");
        }
        // The receipt popup needs both the trip and the server. If either is missing no button is
        // made, m_receiptButton stays null, and layout checks for that.
        if (!m_trip || !m_server)
            return;
        m_receiptButton = RQButton::buttonWithStyle(35);
        m_receiptButton->setTitle(capitals(localized("trip_receipt")), platform::ControlState::Normal);
        m_receiptButton->setAccessibilityIdentifier("placeholder.tripReceipt");
        m_receiptButton->addTarget(
            this, [](RQPushedPlaceholderViewController& self, platform::Control&) { self.showReceipt(); },
            platform::ControlEvent::TouchUpInside);
        view()->addSubview(m_receiptButton);
    }
    void viewWillLayoutSubviews() override
    {
        RQPlaceholderViewController::viewWillLayoutSubviews();
        if (m_receiptButton) {
            const auto bounds = view()->bounds();
            // A button of 160 by 30 is centred horizontally and starts 60 points below the middle:
            // in a 320 by 480 view its origin is (80, 300).
            m_receiptButton->setFrame(platform::Rect((bounds.width() - 160) / 2, bounds.height() / 2 + 60, 160, 30));
        }
    }
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override
    {
        // Outside a navigation stack there is no screen to return to, so the tap does nothing.
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(platform::Animated::Yes);
    }

private:
    // Reached through the receipt button alone, so the trip and the server are both set here. The
    // popup becomes a child before its view is added, and is told of its new parent last, which is
    // the usual order for view controller containment.
    void showReceipt()
    {
        auto popup = RQTripReceiptPopupViewController::create(m_trip, m_server);
        addChildViewController(popup);
        popup->view()->setFrame(view()->bounds());
        view()->addSubview(popup->view());
        popup->didMoveToParentViewController(sharedAs<platform::ViewController>());
    }

    std::shared_ptr<RQTripReceipt> m_trip;
    std::shared_ptr<RQSupportServer> m_server;
    std::shared_ptr<RQButton> m_receiptButton;
};

} // namespace

void RQInstallTripHistoryScreens()
{
    auto& seams = RQTripHistoryScreensSeam::shared();
    seams.makeTripDetailsViewController = [](const std::shared_ptr<RQTripReceipt>& receipt,
                                              const std::shared_ptr<RQSupportServer>& server) {
        return std::static_pointer_cast<platform::ViewController>(RQTripDetailsViewControllerRider::create(receipt, server));
    };
    // The class name says which screen the placeholder stands for, and the trip and server are
    // passed along so that it can offer the receipt.
    seams.makePlaceholderViewController = [](const std::string& className, const std::shared_ptr<RQTripReceipt>& trip,
                                              const std::shared_ptr<RQSupportServer>& server) {
        return std::static_pointer_cast<platform::ViewController>(
            std::make_shared<RQPushedPlaceholderViewController>(className, trip, server));
    };
}

// Must be called with a menu that sits in a navigation controller; without one it returns before
// creating a server or touching the panel.
void RQOpenTripHistory(platform::ViewController& menu)
{
    auto navigation = menu.navigationController();
    if (!navigation)
        return;
    // Each opening gets its own server object, built from the shared person and the location known
    // at that moment. The history screen receives it through create.
    auto server = std::make_shared<RQSupportServerRider>(
        RQPersonWithCredentials::sharedInstance(), RQUserLocation::sharedInstance()->location());
    navigation->pushViewController(RQTripHistoryViewControllerRider::create(server, RQTripHistoryViewController::kDetailTypeTripDetails),
        platform::Animated::Yes);
    // The history is already on the stack when the panel is told to hide. A menu that is not
    // inside a panel skips this step, and the push still stands.
    if (auto panel = RQPanelNavigationViewController::panelViewControllerOf(menu))
        panel->hideForegroundViewControllerCompletely(true);
}

} // namespace rider
