#pragma once

// The fixture of the employee screens' tests: an admin rider (or not), the application's exit
// recorded instead of done, the rider's own settings in memory, a city with two products, and a
// window whose navigation holds a screen under the employee screen being tested, as the About
// screen is. Rows are reached as a rider reaches them: the list is dragged until the row shows.

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Finger.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "rider/UI/RQViewController.h"
#include "support/PlatformTest.h"
#include "support/Taps.h"

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tavo::test {

class DeveloperScreensTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        auto& hooks = rider::RQDeveloper::hooks();
        hooks.signedInRiderIsAdmin = [this] { return admin; };
        hooks.exitApplication = nullptr;
        hooks.cityVehicleViewOrder = []() -> std::optional<platform::Json> {
            const auto& order = rider::RQSharedCityRider()->vehicleViewOrder();
            return order ? std::optional<platform::Json>(platform::Json(*order)) : std::nullopt;
        };
        platform::Application::shared().setExitHandlerForTesting([this](int status) { exits.push_back(status); });
        auto& settings = rider::RQUserDefaultsRiderSeam::shared();
        settings.objectForKey = [this](const std::string& key) -> std::optional<platform::Json> {
            const auto found = riderSettings.find(key);
            return found == riderSettings.end() ? std::nullopt : std::optional<platform::Json>(found->second);
        };
        settings.setObjectForKey = [this](const platform::Json& value, const std::string& key) {
            if (value.is_null())
                riderSettings.erase(key);
            else
                riderSettings[key] = value;
        };
        settings.synchronize = [this] { ++riderSettingsSynchronized; };
        rider::RQInstallRiderApplicationHooks();
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
        rider::RQSharedDeveloperRider(); // Observes the city from now on.
        feedCity(R"({"cityName": "chicago", "vehicleViewsOrder": [8, 3],
            "vehicleViews": {"8": {"id": 8, "description": "tavoX"}, "3": {"id": 3, "description": "BLACK"}}})");
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        navigation.reset();
        window.reset();
        PlatformTest::TearDown();
    }

    static void feedCity(const std::string& json)
    {
        auto city = platform::parseJson(json).value();
        rider::RQSharedCityRider()->updateWithPingResponse(&city);
    }
    static std::shared_ptr<rider::RQDeveloperRider> developer() { return rider::RQSharedDeveloperRider(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // Shows `screen` pushed over a plain screen, as the About screen pushes the employee settings.
    void show(std::shared_ptr<platform::ViewController> screen)
    {
        bottom = std::make_shared<rider::RQViewController>();
        navigation = rider::RQNavigationController::create(bottom, rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        navigation->pushViewController(std::move(screen), platform::Animated::No);
        settle();
    }
    void settle()
    {
        clock().advance(1s);
        runPending();
        window->layoutIfNeeded();
    }
    std::shared_ptr<platform::ViewController> top() const { return navigation->topViewController(); }

    // Drags `list` until `view` shows whole; false when it never does.
    bool reveal(platform::ScrollView& list, const platform::View& view)
    {
        for (int drags = 0; drags < 40; ++drags) {
            platform::Window::layoutVisibleWindows();
            if (std::holds_alternative<platform::Point>(platform::Finger::touchPoint(view)))
                return true;
            const auto at = view.convertRect(view.bounds(), &list);
            const double visibleTop = list.contentOffset().y;
            const bool below = at.origin.y > visibleTop;
            if (!drag(list, { 0, below ? -150.0 : 150.0 }, clock()))
                return false;
            clock().advance(2s);
        }
        return false;
    }

    // The alert on top of the screen, once it has faded in.
    std::shared_ptr<platform::AlertView> alert()
    {
        clock().advance(platform::AlertView::kShowDuration);
        platform::Window::layoutVisibleWindows();
        return std::dynamic_pointer_cast<platform::AlertView>(platform::AlertWindow::topPanel());
    }
    // The titles of an alert's buttons, the cancel button first.
    static std::vector<std::string> buttons(platform::AlertView& shown)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < shown.numberOfButtons(); ++i)
            titles.push_back(shown.buttonTitleAtIndex(i));
        return titles;
    }
    // Taps the alert's button with this title and lets the alert go.
    testing::AssertionResult answer(platform::AlertView& shown, const std::string& title)
    {
        for (int i = 0; i < shown.numberOfButtons(); ++i) {
            if (shown.buttonTitleAtIndex(i) != title)
                continue;
            auto result = tap(*shown.buttonAtIndex(i));
            clock().advance(platform::AlertView::kDismissDuration);
            runPending();
            window->layoutIfNeeded();
            return result;
        }
        return testing::AssertionFailure() << "no button \"" << title << "\"";
    }
    // Types `text` into the alert's field in place of what it holds: a tap on the field, the
    // backspace key until it is empty, then the keys of the text.
    testing::AssertionResult typeInto(platform::AlertView& shown, const std::string& text)
    {
        auto field = shown.textFieldAtIndex(0);
        auto tapped = tap(*field);
        if (!tapped)
            return tapped;
        auto keys = field->window();
        if (!keys || !field->isFirstResponder())
            return testing::AssertionFailure() << "the field does not take the keyboard";
        for (int presses = 0; presses < 500 && !field->text().empty(); ++presses)
            keys->deleteBackward();
        if (!field->text().empty())
            return testing::AssertionFailure() << "backspace leaves \"" << field->text() << "\" in the field";
        if (!text.empty() && !keys->insertText(text))
            return testing::AssertionFailure() << "the field takes no typing";
        return testing::AssertionSuccess();
    }

    bool admin { true };
    std::vector<int> exits;
    std::map<std::string, platform::Json> riderSettings;
    int riderSettingsSynchronized { 0 };
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<rider::RQViewController> bottom;
    std::shared_ptr<rider::RQNavigationController> navigation;
};

} // namespace tavo::test
