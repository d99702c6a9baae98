/*
 * Dresses an existing screen and builds the small controls that the employee screens use. The
 * functions are static and keep no state of their own: apply() works on the screen it is given,
 * and the two factories return objects that the caller must attach or show. Ending the application
 * goes through one function, so the hook in RQDeveloper takes effect for the immediate and the
 * delayed exit alike.
 */
#include "rider/DeveloperScreens/RQDeveloperScreenLook.h"

#include "rider/Developer/RQDeveloper.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

#include <chrono>

namespace rider {

void RQDeveloperScreenLook::apply(RQViewController& screen, std::weak_ptr<RQTitleBarDelegate> titleBarDelegate,
    const std::string& title, bool bordered, const std::string& backIdentifier)
{
    const auto& bar = screen.titleBar();
    bar->setTitle(platform::Locale::current().uppercaseString(title), false);
    bar->setDelegate(std::move(titleBarDelegate));
    bar->setLeftButtonVisible(true);
    // The button is fetched after it has been made visible, and may still be null; then its title
    // and identifier are skipped.
    if (auto back = bar->leftButton()) {
        back->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
        back->setAccessibilityIdentifier(backIdentifier);
    }
    if (bordered) {
        const auto layer = screen.view()->layer();
        layer->setBorderWidth(kBorderWidth);
        layer->setBorderColor(RQColor::tavoEmployeeYellowColor());
    }
}

std::shared_ptr<platform::Switch> RQDeveloperScreenLook::makeSwitch(bool on)
{
    auto toggle = platform::Switch::create();
    toggle->setOnTintColor(RQColor::tavoAccentBlue100());
    // The state is set before a caller can attach a target, so showing a stored value does not
    // look like a change by the user.
    toggle->setOn(on);
    return toggle;
}

std::shared_ptr<platform::AlertView> RQDeveloperScreenLook::makeTextAlert(std::optional<std::string> title,
    std::weak_ptr<platform::AlertViewDelegate> delegate, const std::string& placeholder, const std::string& text,
    platform::KeyboardType keyboard, int tag)
{
    auto alert = platform::AlertView::create(std::move(title), std::nullopt, std::move(delegate), "Cancel", { "OK" });
    alert->setAlertViewStyle(platform::AlertViewStyle::PlainTextInput);
    // The field comes from the PlainTextInput style, so the style has to be set before field 0 is
    // fetched.
    const auto field = alert->textFieldAtIndex(0);
    field->setPlaceholder(placeholder);
    field->setText(text);
    field->setClearButtonMode(platform::TextFieldViewMode::Always);
    field->setKeyboardType(keyboard);
    alert->setTag(tag);
    return alert;
}

void RQDeveloperScreenLook::exitApplication()
{
    // A hook replaces the real exit: if it returns, the application keeps running, and callers
    // must cope with that.
    if (const auto& exit = RQDeveloper::hooks().exitApplication) {
        exit(0);
        return;
    }
    platform::Application::shared().exit(0);
}

void RQDeveloperScreenLook::exitApplicationSoon()
{
    // The hook is looked up when the delay ends, not when the exit is requested.
    platform::dispatchAfterMain(std::chrono::milliseconds(100), [] { exitApplication(); });
}

std::string RQDeveloperScreenLook::englishLanguageName(const std::string& code)
{
    return platform::Locale("en").localizedStringForLanguageCode(code).value_or(code);
}

} // namespace rider
