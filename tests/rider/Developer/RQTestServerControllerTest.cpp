// The employee dialog that changes the dispatch server, driven as a person would: the dialog
// opens prefilled with the current server, a name or a URL is typed and confirmed, and the
// confirmation stores the choice and ends the application 0.1 s later; an invalid text says so and
// changes nothing; a second dialog never opens over the first.

#include "DeveloperTestSupport.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "rider/Developer/RQTestServerController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tavo::test {
namespace {

using platform::AlertView;
using rider::RQTestServerController;

const char* const kCurrentServer = "http://old.dev.tavo.internal:8000";

class RQTestServerControllerTest : public DeveloperTest {
protected:
    void SetUp() override
    {
        DeveloperTest::SetUp();
        m_window = platform::Window::create();
        m_window->makeKeyAndVisible();
        defaults().setObject(platform::Json(kCurrentServer), "test-server-debug");
    }
    void TearDown() override
    {
        m_window.reset();
        DeveloperTest::TearDown();
    }

    static std::shared_ptr<RQTestServerController> controller() { return RQTestServerController::sharedInstance(); }

    // The alert on top of the screen.
    static std::shared_ptr<AlertView> topAlert() { return std::dynamic_pointer_cast<AlertView>(platform::AlertWindow::topPanel()); }

    // Taps the visible button with this title, once the alert has faded in.
    void tap(const std::string& title)
    {
        clock().advance(AlertView::kShowDuration);
        auto view = platform::Accessibility::findOnScreen(title);
        ASSERT_TRUE(view) << title;
        platform::Window::layoutVisibleWindows();
        view->window()->tap(view->convertPoint(view->bounds().center(), nullptr));
    }

    static std::optional<platform::Json> storedServer() { return defaults().objectForKey("test-server-debug"); }

    std::shared_ptr<platform::Window> m_window;
};

TEST_F(RQTestServerControllerTest, AConfirmedServerIsStoredAndTheApplicationRestarts)
{
    struct Case {
        const char* typed;
        bool urlAllowed;
        std::optional<std::string> stored; // None: the production server, the key removed.
    };
    const Case cases[] = {
        { "staging", false, "http://staging.dev.tavo.internal:8000" },
        { "qa-2", true, "http://qa-2.dev.tavo.internal:8000" },
        { "http://192.168.1.20:8000", true, "http://192.168.1.20:8000" },
        { "https://dispatch.staging.example", true, "https://dispatch.staging.example" },
        { "", false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        defaults().setObject(platform::Json(kCurrentServer), "test-server-debug");
        exits.clear();
        if (c.urlAllowed)
            controller()->showChangeServerDialogWithURLAllowed();
        else
            controller()->showChangeServerDialogWithURLDisallowed();
        auto dialog = controller()->changeServerAlertView();
        ASSERT_TRUE(dialog);
        dialog->textFieldAtIndex(0)->setText(c.typed);
        tap("Set");

        auto confirmation = topAlert();
        ASSERT_TRUE(confirmation);
        EXPECT_EQ(confirmation->title(), "Server successfully changed");
        EXPECT_EQ(confirmation->message(), "The app will now restart.");
        EXPECT_EQ(storedServer(), platform::Json(kCurrentServer)); // Not before the OK.
        tap("OK");
        EXPECT_EQ(storedServer(), c.stored ? std::optional<platform::Json>(*c.stored) : std::nullopt);
        EXPECT_EQ(controller()->testServer(), c.stored ? platform::Url::parse(*c.stored) : std::nullopt);

        clock().advance(99ms);
        EXPECT_TRUE(exits.empty());
        clock().advance(1ms);
        EXPECT_EQ(exits, std::vector<int> { 0 });
        clock().advance(AlertView::kDismissDuration);
        EXPECT_FALSE(controller()->isShowingChangeServerDialog());
        EXPECT_FALSE(topAlert());
    }
}

TEST_F(RQTestServerControllerTest, AnInvalidServerIsRefusedAndNothingChanges)
{
    struct Case {
        const char* typed;
        bool urlAllowed;
    };
    const Case cases[] = {
        { "http://192.168.1.20:8000", false }, // A full URL where only names are taken.
        { "http://", true },
        { "httpbin", true }, // Read as a URL, and it is none.
        { "ftp://files.example", true }, // Not an "http" text: a name, and no host label.
        { "my server", false },
        { "-staging", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.urlAllowed)
            controller()->showChangeServerDialogWithURLAllowed();
        else
            controller()->showChangeServerDialogWithURLDisallowed();
        controller()->changeServerAlertView()->textFieldAtIndex(0)->setText(c.typed);
        tap("Set");

        auto error = topAlert();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->title(), "Error");
        EXPECT_EQ(error->message(), "Invalid server name.");
        tap("OK");
        clock().advance(1s);
        EXPECT_EQ(storedServer(), platform::Json(kCurrentServer));
        EXPECT_TRUE(exits.empty());
        EXPECT_FALSE(controller()->isShowingChangeServerDialog());
    }
}

TEST_F(RQTestServerControllerTest, OneDialogAtATimePrefilledWithTheCurrentServer)
{
    controller()->showChangeServerDialogWithURLAllowed();
    auto dialog = controller()->changeServerAlertView();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(controller()->isShowingChangeServerDialog());
    EXPECT_EQ(dialog->title(), "Change server");
    EXPECT_EQ(dialog->message(),
        "Leave blank for production or enter the name of the server (e.g. http://192.168.1.20:8000 or staging)");
    auto field = dialog->textFieldAtIndex(0);
    EXPECT_EQ(field->text(), kCurrentServer);
    EXPECT_EQ(field->placeholder(), "Server Name");
    EXPECT_EQ(field->clearButtonMode(), platform::TextFieldViewMode::Always);

    controller()->showChangeServerDialogWithURLDisallowed(); // Ignored: the first one stays.
    EXPECT_EQ(controller()->changeServerAlertView(), dialog);
    EXPECT_EQ(topAlert(), dialog);

    tap("Cancel");
    clock().advance(AlertView::kDismissDuration);
    EXPECT_FALSE(controller()->isShowingChangeServerDialog());
    EXPECT_FALSE(topAlert());
    EXPECT_EQ(storedServer(), platform::Json(kCurrentServer));

    controller()->showChangeServerDialogWithURLDisallowed(); // Closed: a new one opens.
    ASSERT_TRUE(controller()->changeServerAlertView());
    EXPECT_NE(controller()->changeServerAlertView(), dialog);
    EXPECT_EQ(controller()->changeServerAlertView()->message(),
        "Leave blank for production or enter the name of the server (e.g. staging)");
}

} // namespace
} // namespace tavo::test
