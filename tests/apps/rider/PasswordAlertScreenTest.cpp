// The set-password alert in the application the program runs, against the in-process sandbox, as
// a rider known only through the wallet meets it: typing, accepting, the service's refusal and its
// silences, cancelling, and the stored password that makes the rider a full account holder. The
// alert is opened as the no-account prompt's register button opens it; everything after is taps
// and typing through the window.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "rider/Account/RQSetPasswordAlert.h"
#include "rider/App/RQNoAccountViewController.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQPromoTextField.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include <algorithm>
#include <filesystem>

namespace tavo::test {
namespace {

// Puts a wallet-only rider in front of the set-password alert and checks what the alert shows,
// what reaches the service and what the completion hears. launchWalletRider() must come first,
// then openAlert(), which wraps the no-account screen's hook so that each outcome lands in
// completions and still reaches the prompt. Faults made by this helper are queued once the alert
// is open and before accept is tapped, so they meet the password command and not the launch. Tests
// read the alert through alert() and field(), which look it up on each call and give null once it
// has gone.
sandbox::Fault fault(sandbox::FaultKind kind, std::string text = {}, int times = 1)
{
    sandbox::Fault made;
    made.kind = kind;
    made.text = std::move(text);
    made.times = times;
    return made;
}

class PasswordAlertScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        // The application is not launched here, so a test can still choose another size first, as
        // the snapshot test does.
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
    }
    void launchWalletRider()
    {
        ASSERT_TRUE(sandbox.setWalletOnly(kToken, true));
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 1s"), std::nullopt)
            << ::testing::PrintToString(lines());
        // openAlert() relies on this status, because the account button leads a wallet rider to
        // the prompt with the register button. Checking it here makes a wrong rider fail at launch
        // and not later at a missing button.
        ASSERT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusApplePayAuthenticated);
    }
    // The wallet rider opens the menu, which is the no-account prompt, and taps register; the
    // test hears the alert's completion on its way to the prompt.
    void openAlert()
    {
        auto& seam = rider::RQNoAccountScreenSeam::shared().showSetPasswordAlertController;
        // The wrapper calls the real function directly and not whatever the hook held before. A
        // second openAlert() in the same test therefore replaces the first wrapper instead of
        // nesting in it, and each outcome is recorded once.
        seam = [this](std::function<void(bool)> completion) {
            rider::showSetPasswordAlertController([this, completion = std::move(completion)](bool stored) {
                completions.push_back(stored);
                completion(stored);
            });
        };
        // A cancelled alert leaves the prompt open: the rider taps register again.
        const auto prompt = platform::Accessibility::findOnScreen("noAccount.register");
        if (!prompt || !platform::Accessibility::isVisibleOnScreen(*prompt)) {
            ASSERT_EQ(run("tap \"title bar account button\"\nwait \"noAccount.register\" 10s\nadvance 1s"), std::nullopt)
                << ::testing::PrintToString(lines());
        }
        ASSERT_EQ(run("tap \"noAccount.register\"\nwait \"setPassword.field\" 5s\nadvance 1s"), std::nullopt)
            << ::testing::PrintToString(lines());
    }
    std::shared_ptr<rider::RQAlertController> alert() const
    {
        const auto& shown = rider::RQAlertController::activeAlertControllers();
        // The tests keep one alert open at a time, so the first is the one meant. Null means that
        // none is left, which is what the waits for "the alert gone" look for.
        return shown.empty() ? nullptr : *shown.begin();
    }
    std::shared_ptr<rider::RQPromoTextField> field() const
    {
        auto input = platform::Accessibility::findOnScreen("setPassword.field");
        // The identifier sits on the inner text input, while the label, error state and animation
        // belong to the field around it, hence the step up to the superview.
        return input ? std::dynamic_pointer_cast<rider::RQPromoTextField>(input->superview()) : nullptr;
    }
    // The buttons' enabled states, cancel then accept.
    std::vector<bool> actionsEnabled() const
    {
        // Needs an open alert. A result of { true, false } reads as cancel enabled and accept
        // disabled.
        std::vector<bool> enabled;
        for (const auto& action : alert()->actions())
            enabled.push_back(action->isEnabled());
        return enabled;
    }
    // The field's label doubles as the alert's status line: it holds the heading at first, then
    // the loading text, the service's refusal or "Error".
    std::string title() const { return read(*field()->label()); }
    std::vector<platform::Json> passwordCommands()
    {
        std::vector<platform::Json> sent;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType != "ApiCommand")
                continue;
            auto body = platform::Json::parse(message.body, nullptr, false);
            // Other API commands, and a PUT that carries no password, are passed over. Refused
            // attempts still count, since this reads what was sent and not what was stored.
            if (body.value("apiMethod", "") == "PUT" && body["apiParameters"].contains("password"))
                sent.push_back(body);
        }
        return sent;
    }
    std::optional<std::string> waitForAnswer()
    {
        // The field animates while an answer is outstanding. A field that has gone also ends the
        // wait, because success closes the alert, so a caller that expects the alert to stay must
        // check field() afterwards.
        return waitFor("the answer", [this] { return !field() || !field()->isAnimating(); });
    }

    // One entry per completion call, in order: true for a stored password, false for a cancel. A
    // list and not a flag, so that a second call would show.
    std::vector<bool> completions;
};

TEST_F(PasswordAlertScreenTest, AcceptFollowsTheLengthAndCancelTellsNoOnceAndChangesNothing)
{
    launchWalletRider();
    openAlert();
    ASSERT_TRUE(field());
    EXPECT_EQ(title(), "CREATE PASSWORD");
    EXPECT_EQ(actionsEnabled(), (std::vector<bool> { true, false }));
    struct Step {
        const char* script;
        bool acceptEnabled;
    };
    // The steps build on each other: "abcd" has four characters and leaves accept off, "e" makes
    // five and turns it on, and backspace returns to four and turns it off again.
    const Step steps[] = { { "type \"abcd\"", false }, { "type \"e\"", true }, { "key backspace", false } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.script);
        ASSERT_EQ(run(std::string(step.script) + "\nadvance 1s"), std::nullopt);
        EXPECT_EQ(actionsEnabled(), (std::vector<bool> { true, step.acceptEnabled }));
    }
    const auto shown = read(*field()->textField());
    EXPECT_TRUE(shown.starts_with("••••")) << shown;
    EXPECT_EQ(shown.find("abcd"), std::string::npos) << "the password shows as dots";

    ASSERT_EQ(run("tap \"CANCEL\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(waitFor("the alert gone", [this] { return !alert(); }), std::nullopt);
    EXPECT_EQ(completions, std::vector<bool> { false });
    EXPECT_TRUE(passwordCommands().empty());
    // Leaves time for a late second completion or a change of status to show itself before both
    // are checked again.
    ASSERT_EQ(run("advance 8s"), std::nullopt);
    EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusApplePayAuthenticated);
    EXPECT_EQ(completions, std::vector<bool> { false }) << "once";
}

TEST_F(PasswordAlertScreenTest, AShortPasswordSentByReturnIsRefusedThenAGoodOneMakesTheRiderAFullAccountHolder)
{
    launchWalletRider();
    openAlert();
    // Accept is disabled at four characters, but the return key sends the password all the same,
    // so here the service and not the button enforces the length.
    ASSERT_EQ(run("type \"abcd\"\nkey return"), std::nullopt);
    ASSERT_EQ(waitForAnswer(), std::nullopt);
    EXPECT_EQ(title(), "Choose a password of at least 5 characters.") << "the service's own words";
    EXPECT_TRUE(field()->inErrorState());
    EXPECT_TRUE(field()->isEditable());
    // Accept is now enabled although the text still has four characters; typing the same text had
    // left it disabled.
    EXPECT_EQ(actionsEnabled(), (std::vector<bool> { true, true }));
    EXPECT_TRUE(completions.empty());

    // The refused "abcd" is still in the field, so adding "e1" sends "abcde1".
    ASSERT_EQ(run("advance 1s\ntap \"setPassword.field\"\ntype \"e1\"\nadvance 1s\ntap \"ACCEPT\""), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the alert gone", [this] { return !alert(); }), std::nullopt);
    EXPECT_EQ(completions, std::vector<bool> { true });
    const auto sent = passwordCommands();
    // The refused attempt and the accepted one; the checks below read the later of the two.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().value("apiUrl", ""), "/clients/" + rider::RQSharedRider()->uuid().value_or("?"));
    EXPECT_EQ(sent.back()["apiParameters"].value("password", ""), "abcde1") << "as typed";
    EXPECT_EQ(sent.back()["apiParameters"].value("token", ""), kToken);
    // The new status may reach the rider model after the alert has closed, so it is awaited and
    // not read at once.
    ASSERT_EQ(waitFor("a full account holder",
                  [] { return rider::RQSharedRider()->registrationStatus() == rider::kRQRegistrationStatusRegistered; }),
        std::nullopt);
}

// A dispatch "Error" (no "apiResponse" at all), a service out of reach and one that fails all
// leave the rider an alert to correct or cancel, never a locked one. The client tries again on its
// own where it may, so the faults last.
struct FailureCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    sandbox::FaultKind kind;
};

const FailureCase kFailureCases[] = {
    { "error_answer", sandbox::FaultKind::Error },
    { "unreachable", sandbox::FaultKind::Refuse },
    { "server_error", sandbox::FaultKind::ServerError },
};

class PasswordAlertFailureTest : public PasswordAlertScreenTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(PasswordAlertFailureTest, UnlocksTheAlertAndSaysSo)
{
    launchWalletRider();
    openAlert();
    sandbox.failNext("ApiCommand", fault(GetParam().kind, "Not now", 100));
    ASSERT_EQ(run("type \"secret1\"\nadvance 1s\ntap \"ACCEPT\""), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(waitForAnswer(), std::nullopt);
    ASSERT_TRUE(field()) << "still open " << ::testing::PrintToString(lines());
    // The three failures share one general title, and the fault's own text, "Not now", is not
    // shown. A refusal differs: there the rider reads the service's message.
    EXPECT_EQ(title(), "Error");
    EXPECT_TRUE(field()->inErrorState());
    EXPECT_TRUE(field()->isEditable());
    EXPECT_EQ(actionsEnabled(), (std::vector<bool> { true, true }));
    ASSERT_EQ(run("advance 1s\ntap \"CANCEL\"\nadvance 1s"), std::nullopt);
    ASSERT_EQ(waitFor("the alert gone", [this] { return !alert(); }), std::nullopt);
    EXPECT_EQ(completions, std::vector<bool> { false });
}

INSTANTIATE_TEST_SUITE_P(Failures, PasswordAlertFailureTest, ::testing::ValuesIn(kFailureCases),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

class PasswordAlertSnapshotTest : public PasswordAlertScreenTest, public ::testing::WithParamInterface<platform::Size> { };

TEST_P(PasswordAlertSnapshotTest, TypingStoringAndRefused)
{
    // Replaces the size chosen in SetUp, and has to come before the launch for the screens to be
    // laid out with it.
    platform::Screen::main().setSize(GetParam());
    launchWalletRider();
    openAlert();
    const auto folder = std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Account/snapshots";
    // A refusal: the service takes no password of fewer than five characters. The alert stays.
    ASSERT_EQ(run("type \"abc\"\nkey return"), std::nullopt);
    ASSERT_EQ(waitForAnswer(), std::nullopt);
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), folder, sizedSnapshotName("password_alert_refused", GetParam()));
    ASSERT_EQ(run("tap \"CANCEL\"\nadvance 1s"), std::nullopt);
    ASSERT_EQ(waitFor("the alert gone", [this] { return !alert(); }), std::nullopt);

    openAlert();
    ASSERT_EQ(run("type \"abcdef\"\nadvance 1s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), folder, sizedSnapshotName("password_alert_typing", GetParam()));

    // A held command gets no answer until release(), which keeps the alert in its loading state
    // long enough to check and picture it. The default count of one holds a single command.
    sandbox.failNext("ApiCommand", fault(sandbox::FaultKind::Hold));
    ASSERT_EQ(run("tap \"ACCEPT\"\nadvance 1s"), std::nullopt);
    // Makes sure the command has reached the sandbox and is being held, so the checks below see a
    // request truly under way.
    ASSERT_TRUE(sandbox.waitForWaiting("ApiCommand", 1));
    EXPECT_EQ(title(), "LOADING…");
    EXPECT_FALSE(field()->isEditable());
    // Cancel is off as well, so the rider cannot dismiss the alert while the password is being
    // stored.
    EXPECT_EQ(actionsEnabled(), (std::vector<bool> { false, false }));
    expectLooksLike(*platform::Renderer::renderScreen(), folder, sizedSnapshotName("password_alert_storing", GetParam()));
    sandbox.release();
    ASSERT_EQ(waitFor("the alert gone", [this] { return !alert(); }), std::nullopt);
}

// The name suffix is cut from a snapshot name: it skips seven characters, "screen" and one more,
// and keeps the next seven, enough for a size written like 375x667. A size with more digits would
// be cut short.
INSTANTIATE_TEST_SUITE_P(Sizes, PasswordAlertSnapshotTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const ::testing::TestParamInfo<platform::Size>& info) { return sizedSnapshotName("screen", info.param).substr(7, 7); });

} // namespace
} // namespace tavo::test
