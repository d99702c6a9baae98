/*
 * Gives a placeholder screen a working back button, and supplies such a screen when the wanted one
 * is absent. Loading the view makes the screen its title bar's delegate, so a tap on the left
 * button comes back here and pops the navigation stack.
 */
#include "rider/App/RQBackButtonPlaceholderViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"

#include "platform/ui/NavigationController.h"

namespace rider {

void RQBackButtonPlaceholderViewController::viewDidLoad()
{
    RQPlaceholderViewController::viewDidLoad();
    const auto& bar = titleBar();
    bar->setDelegate(sharedAs<RQBackButtonPlaceholderViewController>());
    bar->setLeftButtonVisible(true);
    if (auto back = bar->leftButton()) {
        back->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
        back->setAccessibilityIdentifier("placeholder.back");
    }
}

void RQBackButtonPlaceholderViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

std::shared_ptr<platform::ViewController> RQScreenOrPlaceholder(
    std::shared_ptr<platform::ViewController> screen, const std::string& className)
{
    // A given screen is passed through untouched; the class name matters only in the null case.
    if (screen)
        return screen;
    return std::make_shared<RQBackButtonPlaceholderViewController>(className);
}

} // namespace rider
