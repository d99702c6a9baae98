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
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// A stand-in pushed onto a navigation stack: its back button returns to the screen below.
class RQPushedPlaceholderViewController final : public RQPlaceholderViewController, public RQTitleBarDelegate {
public:
    using RQPlaceholderViewController::RQPlaceholderViewController;

    void viewDidLoad() override
    {
        RQPlaceholderViewController::viewDidLoad();
        const auto& bar = titleBar();
        bar->setDelegate(sharedAs<RQPushedPlaceholderViewController>());
        bar->setLeftButtonVisible(true);
        if (auto back = bar->leftButton()) {
            back->setTitle(capitals(localized("back")), platform::ControlState::Normal);
            back->setAccessibilityIdentifier("placeholder.back");
        }
    }
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override
    {
        if (auto navigation = navigationController())
            navigation->popViewControllerAnimated(platform::Animated::Yes);
    }
};

} // namespace

void RQInstallTripHistoryScreens()
{
    auto& seams = RQTripHistoryScreensSeam::shared();
    seams.makeTripDetailsViewController = [](const std::shared_ptr<RQTripReceipt>& receipt,
                                              const std::shared_ptr<RQSupportServer>& server) {
        return std::static_pointer_cast<platform::ViewController>(RQTripDetailsViewControllerRider::create(receipt, server));
    };
    seams.makePlaceholderViewController = [](const std::string& className) {
        return std::static_pointer_cast<platform::ViewController>(std::make_shared<RQPushedPlaceholderViewController>(className));
    };
}

void RQOpenTripHistory(platform::ViewController& menu)
{
    auto navigation = menu.navigationController();
    if (!navigation)
        return;
    auto server = std::make_shared<RQSupportServerRider>(
        RQPersonWithCredentials::sharedInstance(), RQUserLocation::sharedInstance()->location());
    navigation->pushViewController(RQTripHistoryViewControllerRider::create(server, RQTripHistoryViewController::kDetailTypeTripDetails),
        platform::Animated::Yes);
    if (auto panel = RQPanelNavigationViewController::panelViewControllerOf(menu))
        panel->hideForegroundViewControllerCompletely(true);
}

} // namespace rider
