/*
 * Pushes the profile screen onto the caller's own navigation, then has the enclosing panel slide
 * the request screen away.
 */
#include "rider/App/RQProfileScreens.h"

#include "rider/Account/RQProfileViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"

#include "platform/ui/NavigationController.h"

namespace rider {

void RQOpenProfileScreen(platform::ViewController& from)
{
    auto navigation = from.navigationController();
    if (!navigation)
        return;
    navigation->pushViewController(RQProfileViewController::create(), platform::Animated::Yes);
    // A caller outside a panel gets the push alone.
    if (auto panel = RQPanelNavigationViewController::panelViewControllerOf(from))
        panel->hideForegroundViewControllerCompletely(true);
}

} // namespace rider
