/*
 * Covers composing a text message, from building the `sms:` link to reporting how the composer
 * finished. The link builder is tested alone as a static function, while the fixture presents a
 * composer over a root controller and records what its delegates are told. Sending goes through
 * the shared application's URL opener, whose answer decides between sent and failed. The opener
 * and the device capabilities are process-wide, so the tests that change them put them back.
 */
#include "platform/ui/MessageComposeViewController.h"

#include "UITest.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/DeviceCapabilities.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::MessageComposeResult;
using platform::MessageComposeViewController;

TEST(MessageComposeViewControllerLinkTest, TheLinkCarriesOnlyDialableRecipientsAndTheEncodedBody)
{
    struct Case {
        std::vector<std::string> recipients;
        const char* body;
        const char* link;
    };
    // Recipients keep their digits and a leading plus, are joined by commas, and vanish if nothing
    // dialable remains. In "555;body=other" everything after 555 is dropped, so a recipient cannot
    // add a body of its own. An empty body leaves out the query altogether. Other text is
    // percent-encoded byte by byte as UTF-8, which turns "ü" into %C3%BC.
    const Case cases[] = {
        { { "+1 (555) 010-0199" }, "", "sms:+15550100199" },
        { { "+15550199", "030 5683" }, "", "sms:+15550199,0305683" },
        { {}, "Follow my ride: https://x.example/s?a=1&b=2", "sms:?body=Follow%20my%20ride%3A%20https%3A%2F%2Fx.example%2Fs%3Fa%3D1%26b%3D2" },
        { { "555;body=other" }, "Hi", "sms:555?body=Hi" },
        { { "no digits" }, "Grüße", "sms:?body=Gr%C3%BC%C3%9Fe" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(MessageComposeViewController::smsLink(c.recipients, c.body), c.link);
    }
}

// One object serves as both delegates, so a test can look at the finish results and the shown
// screens in one place.
class Finishes final : public platform::MessageComposeViewControllerDelegate, public platform::NavigationControllerDelegate {
public:
    void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController&, MessageComposeResult result) override
    {
        results.push_back(result);
    }
    void navigationControllerDidShowViewController(
        platform::NavigationController&, const std::shared_ptr<platform::ViewController>& shown, bool) override
    {
        shownScreens.push_back(shown);
    }
    std::vector<MessageComposeResult> results;
    // Holding shared pointers keeps the recorded screens alive, so comparing them later by
    // identity stays valid.
    std::vector<std::shared_ptr<platform::ViewController>> shownScreens;
};

class MessageComposeViewControllerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        root = std::make_shared<platform::ViewController>();
        window().setRootViewController(root);
        composer = MessageComposeViewController::create();
        // Both delegates are set before presenting, so that the notification for the first screen
        // is not missed.
        composer->setMessageComposeDelegate(finishes);
        composer->setDelegate(finishes);
        composer->setRecipients({ "+15550199" });
        composer->setBody("Follow my ride: https://share.example/r/1");
        root->presentViewController(composer, platform::Animated::Yes);
        // Presentation is animated, so the clock is moved on and queued work is run before the
        // test body starts.
        clock().advance(1s);
        runPending();
    }
    void tap(const char* identifier)
    {
        // The cast gives null both when nothing has the identifier and when the match is not a
        // button. The assertion then ends just this helper, not the calling test, though the test
        // is still marked as failed.
        auto button = std::dynamic_pointer_cast<platform::Button>(platform::Accessibility::findByIdentifier(*composer->view(), identifier));
        ASSERT_TRUE(button) << identifier;
        ASSERT_TRUE(tavo::test::tap(*button));
    }

    std::shared_ptr<platform::ViewController> root;
    std::shared_ptr<MessageComposeViewController> composer;
    std::shared_ptr<Finishes> finishes = std::make_shared<Finishes>();
};

TEST_F(MessageComposeViewControllerTest, ItsMessageScreenIsShownOnceItIsUp)
{
    ASSERT_EQ(finishes->shownScreens.size(), 1U);
    EXPECT_EQ(finishes->shownScreens.front(), composer->topViewController());
    expectLooksLike(*platform::Renderer::renderScreen(), std::filesystem::path(TAVO_SOURCE_DIR) / "tests/platform/ui/snapshots",
        "message_composer.png");
}

TEST_F(MessageComposeViewControllerTest, SendHandsTheLinkOverAndFinishesOnce)
{
    struct Case {
        const char* name;
        bool opens;
        MessageComposeResult result;
    };
    for (const auto& c : { Case { "taken", true, MessageComposeResult::Sent }, Case { "nothing takes it", false, MessageComposeResult::Failed } }) {
        SCOPED_TRACE(c.name);
        finishes->results.clear();
        platform::Application::shared().setURLOpener([&](const std::string&) { return c.opens; });
        // A composer finishes once, so each case needs a new one. It is never presented: sending
        // works without a screen.
        auto fresh = MessageComposeViewController::create();
        fresh->setMessageComposeDelegate(finishes);
        fresh->setRecipients({ "+15550199" });
        fresh->send();
        fresh->send();
        fresh->cancel();
        // The second send and the cancel come after the composer has finished and must add no
        // further result.
        EXPECT_EQ(finishes->results, (std::vector<MessageComposeResult> { c.result }));
        // The URL is recorded even when the opener refuses it. No body was set, so the link ends
        // after the number.
        EXPECT_EQ(platform::Application::shared().openedURLsForTesting().back(), "sms:+15550199");
    }
    // The application outlives this test, while the opener refers to a loop variable, so it must
    // not stay installed.
    platform::Application::shared().setURLOpener({});
}

TEST_F(MessageComposeViewControllerTest, CancelFinishesWithoutHandingAnythingOver)
{
    tap(MessageComposeViewController::kCancelIdentifier);
    // Send is tapped after cancelling to show that a finished composer neither reports again nor
    // opens a link.
    tap(MessageComposeViewController::kSendIdentifier);
    EXPECT_EQ(finishes->results, (std::vector<MessageComposeResult> { MessageComposeResult::Cancelled }));
    EXPECT_TRUE(platform::Application::shared().openedURLsForTesting().empty());
}

TEST(DeviceCapabilitiesTest, ADeviceCallsAndTextsUntilToldOtherwise)
{
    EXPECT_TRUE(platform::DeviceCapabilities::canPlacePhoneCalls());
    EXPECT_TRUE(MessageComposeViewController::canSendText());
    platform::DeviceCapabilities::setCanSendText(false);
    EXPECT_FALSE(MessageComposeViewController::canSendText());
    // Turning texting off must leave calling untouched, as the two capabilities are independent.
    EXPECT_TRUE(platform::DeviceCapabilities::canPlacePhoneCalls());
    // The setting is static and would otherwise carry over into later tests in the same process.
    platform::DeviceCapabilities::setCanSendText(true);
}

} // namespace
} // namespace tavo::test
