// The promotion code screens in the application the program runs, against the in-process sandbox
// over real HTTP, tapped and read as a rider meets them: the account menu's promotions screen with
// the service's refusals, its confirmation question and its failures; the modal that a promotion
// link opens with the code filled in; the confirm step's modal; and a guest's alert that puts the
// code into the ride request the service then receives.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "rider/App/RQAppDelegateRider.h"
#include "rider/App/RQCloudKitUtility.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Promotions/RQModalPromoCodeViewController.h"
#include "rider/Promotions/RQPromoCodeViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQAlertView.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQPromoTextField.h"
#include "sandbox/SandboxPromotions.h"

#include <algorithm>

namespace tavo::test {
namespace {

using rider::localized;

// Drives the launched application with small scripts of taps, typing and waits, then checks the
// outcome from three sides: the views on screen, the flash lines in the log that lines() returns,
// and the messages and promotion state held by the sandbox. A test launches first, opens an entry
// point next, and only then uses entry(), typeCode() or the alert helpers, which look views up
// afresh on each call. The log and the received messages are searched as a whole, so counts and
// repeated texts depend on what the same test did earlier. The derived fixtures add screen sizes
// and a guest start.
class PromotionsScreenTest : public HeadlessApplicationFixture {
protected:
    // Waits for the Looking status as well as the pickup button, then lets two more seconds pass
    // before a test begins to tap. A failed ASSERT in a helper like this one leaves only the
    // helper, so the caller carries on with its next line.
    void launchRider(platform::Size size = platform::Screen::kSize375x667)
    {
        // The size is set before launch() so that the first layout already uses it; the
        // parameterised test passes each of its sizes through here.
        platform::Screen::main().setSize(size);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt)
            << ::testing::PrintToString(lines());
    }
    // From the request screen: the account menu, then its promotions row.
    void openPromotions()
    {
        // Each wait names a control of the next screen, and the extra second after it gives the
        // transition time before the next tap.
        ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.promotions\" 10s\nadvance 1s\n"
                      "tap \"accountMenu.promotions\"\nwait \"promotions.apply\" 10s\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
    }
    // Finds the entry from its text field by climbing the superviews to the first RQPromoCodeView.
    // This serves the menu's screen and the modal alike, as both show a "promoCode.field". Null
    // when no such field is on screen or none of its ancestors has that type, so callers that
    // dereference it need the entry open.
    static std::shared_ptr<rider::RQPromoCodeView> entry()
    {
        auto field = platform::Accessibility::findOnScreen("promoCode.field");
        for (auto view = field; view; view = view->superview()) {
            if (auto found = std::dynamic_pointer_cast<rider::RQPromoCodeView>(view))
                return found;
        }
        return nullptr;
    }
    // False also when the button is not on screen or is not a control, so a false result alone
    // does not prove that a disabled button is showing.
    static bool applyEnabled()
    {
        auto apply = std::dynamic_pointer_cast<platform::Control>(platform::Accessibility::findOnScreen("promotions.apply"));
        return apply && apply->isEnabled();
    }
    // Empties the entry's field with the keyboard and types `code`.
    void typeCode(const std::string& code)
    {
        // The entry must be open, as its field is dereferenced at once. The tap gives the field
        // the keyboard, which the key and type commands that follow rely on.
        auto field = entry()->promoCodeTextField();
        ASSERT_TRUE(tap(*field));
        ASSERT_EQ(run("advance 300ms"), std::nullopt);
        // The length is read once, before the field starts to shrink, and gives one backspace per
        // unit of text: "WINTER5" takes seven, an empty field none. That count fits the plain
        // ASCII codes used here.
        for (auto n = field->text().size(); n > 0; --n)
            ASSERT_EQ(run("key backspace"), std::nullopt);
        // The code is pasted between quotes into a script line, so it must hold no quote or line
        // break of its own.
        ASSERT_EQ(run("type \"" + code + "\"\nadvance 300ms"), std::nullopt);
    }
    // The promotion commands the service received, in order, with their parameters.
    std::vector<platform::Json> promotionCommands(const std::string& path)
    {
        // Filters everything the sandbox has received so far, so the result grows during a test
        // and an index into it stays valid after later commands.
        std::vector<platform::Json> sent;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType != "ApiCommand")
                continue;
            // With the last argument false, text that is not JSON gives a discarded value instead
            // of an exception from the parser.
            auto body = platform::Json::parse(message.body, nullptr, false);
            if (body.value("apiUrl", "") == path)
                sent.push_back(body["apiParameters"]);
        }
        return sent;
    }
    // Compares in capitals, so the case a flash is drawn in does not matter, and accepts the text
    // anywhere in the line. It looks through the whole log: a flash that has already gone still
    // counts.
    bool flashed(const std::string& text)
    {
        return std::ranges::any_of(lines(), [&](const std::string& line) {
            return line.starts_with("flash ") && rider::capitals(line).find(rider::capitals(text)) != std::string::npos;
        });
    }
    // Returns at once if the same text has flashed earlier in the test. Where a new flash must be
    // told from an old one, the tests compare counts of flash lines instead.
    std::optional<std::string> waitForFlash(const std::string& text)
    {
        return waitFor("the flash \"" + text + "\"", [&] { return flashed(text); }, std::chrono::seconds(20));
    }
    // Takes the first of the active alerts, or null when there is none; the tests here have one
    // alert up at a time.
    static std::shared_ptr<rider::RQAlertController> shownAlert()
    {
        const auto& shown = rider::RQAlertController::activeAlertControllers();
        return shown.empty() ? nullptr : *shown.begin();
    }
    // The accessible element is the inner input, and its direct superview is the RQPromoTextField
    // that carries the title, the error state and the animation. Null once the alert has gone,
    // which waitForAnswer() makes use of.
    static std::shared_ptr<rider::RQPromoTextField> alertField()
    {
        auto input = platform::Accessibility::findOnScreen("promoAlert.field");
        return input ? std::dynamic_pointer_cast<rider::RQPromoTextField>(input->superview()) : nullptr;
    }
    // The alert's buttons' enabled states, cancel then accept.
    static std::vector<bool> alertActionsEnabled()
    {
        // An alert must be up, since shownAlert() is dereferenced without a check. The order is
        // that of the alert's own action list.
        std::vector<bool> enabled;
        for (const auto& action : shownAlert()->actions())
            enabled.push_back(action->isEnabled());
        return enabled;
    }
    std::filesystem::path snapshots() const { return snapshotsBeside(__FILE__); }
};

class PromotionsEntrySizesTest : public PromotionsScreenTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    // Puts the screen size into the snapshot's name, so that the two sizes are compared with
    // separate reference images.
    std::string sized(const char* name) const { return sizedSnapshotName(name, GetParam()); }
};

// Walks one rider through the whole life of a code on the same screen: empty field, two refusals,
// an applied code, a replacement declined and a replacement confirmed. The steps build on each
// other, because the later command counts include the earlier attempts and the question needs
// SPRING10 applied first.
TEST_P(PromotionsEntrySizesTest, TheMenusPromotionsScreenShowsRefusalsAppliesACodeAndAsksBeforeReplacingIt)
{
    launchRider(GetParam());
    openPromotions();
    ASSERT_TRUE(entry());
    EXPECT_FALSE(applyEnabled());
    ASSERT_TRUE(tap(*entry()->promoCodeTextField()));
    ASSERT_EQ(run("advance 300ms\ntype \"W\"\nadvance 300ms"), std::nullopt);
    EXPECT_TRUE(applyEnabled()) << "one character arms apply";
    ASSERT_EQ(run("key backspace\nadvance 300ms"), std::nullopt);
    EXPECT_FALSE(applyEnabled()) << "an empty field disarms it";
    ASSERT_EQ(run("key return\nadvance 1s"), std::nullopt);
    EXPECT_TRUE(promotionCommands("/clients_promotions").empty()) << "return on an empty field sends nothing";

    struct Refusal {
        const char* code;
        const char* text;
    };
    const Refusal refusals[] = {
        { "BOGUS", "That promotion code is not valid." },
        { "WINTER5", "This promotion has expired." },
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.code);
        // The field still holds the code refused in the previous round, so it has to be emptied
        // before the next one is typed.
        typeCode(refusal.code);
        ASSERT_TRUE(tap("promotions.apply"));
        ASSERT_EQ(waitForFlash(refusal.text), std::nullopt) << ::testing::PrintToString(lines());
        ASSERT_EQ(run("advance 500ms"), std::nullopt);
        EXPECT_EQ(read(*entry()->lastMessageLabel()), refusal.text);
        EXPECT_EQ(entry()->promoCode(), refusal.code) << "a refused code stays for another try";
        // One refusal is enough for the picture; the other differs only in its text.
        if (std::string(refusal.code) == "WINTER5")
            expectLooksLike(*platform::Renderer::renderScreen(), snapshots(), sized("promo_entry_refusal"));
        ASSERT_EQ(run("advance 4s"), std::nullopt) << "the flash goes";
    }

    // Typed in small letters on purpose: the sandbox is expected to record "SPRING10" below, so
    // the case a rider types in must not matter.
    typeCode("spring10");
    ASSERT_TRUE(tap("promotions.apply"));
    ASSERT_EQ(waitForFlash("$10 off your next ride, from Maya."), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 500ms"), std::nullopt);
    EXPECT_EQ(read(*entry()->lastMessageLabel()), "$10 off your next ride, from Maya.");
    EXPECT_EQ(entry()->promoCode(), "") << "an applied code leaves the field";
    EXPECT_EQ(sandbox.promotions().state(kToken)["applied"], platform::Json::array({ "SPRING10" }));
    ASSERT_EQ(run("advance 4s"), std::nullopt);

    // Another code replaces the applied one only once the rider says so.
    const auto askToReplace = [&] {
        // Also works the second time round, when the field still holds NEWRIDER from the declined
        // attempt: typeCode() empties it and types it again.
        typeCode("NEWRIDER");
        ASSERT_TRUE(tap("promotions.apply"));
        // The "Replace" button stands for the question; the second that follows lets the alert
        // settle before it is read, compared or tapped.
        ASSERT_EQ(waitFor("the question", [] { return platform::Accessibility::findOnScreen("Replace") != nullptr; }), std::nullopt)
            << ::testing::PrintToString(lines());
        ASSERT_EQ(run("advance 1s"), std::nullopt);
    };
    askToReplace();
    auto screen = screenShowing<rider::RQPromoCodeViewController>("promotions.apply");
    ASSERT_TRUE(screen && screen->confirmationAlert());
    EXPECT_EQ(read(*screen->confirmationAlert()->messageLabel()), "NEWRIDER will replace SPRING10.");
    expectLooksLike(*platform::Renderer::renderScreen(), snapshots(), sized("promo_entry_confirmation"));
    ASSERT_TRUE(tap("Keep"));
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    // The four are BOGUS, WINTER5, spring10 and the first, unconfirmed NEWRIDER. Asking already
    // costs one command, since the question comes up after that first attempt.
    EXPECT_EQ(promotionCommands("/clients_promotions").size(), 4u) << "keeping sends nothing more";
    EXPECT_EQ(entry()->promoCode(), "NEWRIDER");

    askToReplace();
    ASSERT_TRUE(tap("Replace"));
    ASSERT_EQ(waitForFlash("Your first ride is free, up to $20."), std::nullopt) << ::testing::PrintToString(lines());
    const auto sent = promotionCommands("/clients_promotions");
    // Four from before, then NEWRIDER unconfirmed at index 4 and NEWRIDER confirmed at index 5.
    ASSERT_EQ(sent.size(), 6u);
    // The default is the opposite of the expected value, here and for the confirmed command below,
    // so a command that lacks the flag fails the check instead of passing by default.
    EXPECT_EQ(sent[4].value("confirmed", true), false);
    EXPECT_EQ(sent[5].value("code", ""), "NEWRIDER");
    EXPECT_EQ(sent[5].value("confirmed", false), true) << "the same code again, confirmed";
    // The list holds NEWRIDER alone, which shows that the new code took the place of SPRING10 and
    // was not added beside it.
    EXPECT_EQ(sandbox.promotions().state(kToken)["applied"], platform::Json::array({ "NEWRIDER" }));
}

// Names the instances by width: 320 gives "Small" and every other width "Standard". Names within a
// suite must be unique in GoogleTest, so a third size needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(Screens, PromotionsEntrySizesTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return info.param.width == 320 ? std::string("Small") : std::string("Standard"); });

// Covers two kinds of failure: one where the service answers with its own message, which the rider
// sees word for word, and one where no answer arrives and the general error text has to do.
TEST_F(PromotionsScreenTest, AFailedApplySaysWhyOrThatItFailedWhenTheServiceWasNotReached)
{
    launchRider();
    openPromotions();
    ASSERT_TRUE(sandbox.promotions().failNext(kToken, 503, "Promotions are resting. Try again soon."));
    typeCode("SPRING10");
    ASSERT_TRUE(tap("promotions.apply"));
    ASSERT_EQ(waitForFlash("Promotions are resting. Try again soon."), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 500ms"), std::nullopt);
    EXPECT_EQ(read(*entry()->lastMessageLabel()), "Promotions are resting. Try again soon.");
    ASSERT_EQ(run("advance 4s"), std::nullopt);

    // Nothing comes back at all, retries included: the rider still hears that it did not work.
    sandbox::Fault refuse;
    refuse.kind = sandbox::FaultKind::Refuse;
    // Zero sets no limit on how often the fault applies, so the retries meet it too; it stays
    // until clearFaults().
    refuse.times = 0;
    sandbox.failNext("ApiCommand", refuse);
    // The log already holds the flash of the 503 answer, so the wait below asks for a higher count
    // than this and not just for a flash.
    const auto flashesBefore = std::ranges::count_if(lines(), [](const std::string& l) { return l.starts_with("flash "); });
    ASSERT_TRUE(tap("promotions.apply"));
    ASSERT_EQ(waitFor("a flash", [&] {
        return std::ranges::count_if(lines(), [](const std::string& l) { return l.starts_with("flash "); }) > flashesBefore;
    }), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(flashed(localized("error"))) << ::testing::PrintToString(lines());
    sandbox.clearFaults("ApiCommand");
    // Neither the answered failure nor the unreachable service may leave SPRING10 on the account.
    EXPECT_TRUE(sandbox.promotions().state(kToken)["applied"].empty());
}

TEST_F(PromotionsScreenTest, APromotionLinkOpensTheModalWithTheCodeAndAppliesItOnlyOnReturn)
{
    launchRider();
    // Hands the link to the delegate directly, as the platform would, while the request screen is
    // showing.
    delegate->applicationOpenURL("tavo://?action=applypromo&promo=SPRING10", std::nullopt);
    ASSERT_EQ(run("wait \"promoCode.field\" 10s\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    auto modal = screenShowing<rider::RQModalPromoCodeViewController>("promoCode.field");
    ASSERT_TRUE(modal);
    EXPECT_EQ(modal->mode(), 1);
    EXPECT_EQ(read(*modal->titleBar()->titleLabel()), "PROMO CODE");
    // Only the beginning is compared, so anything else read after the code does not matter.
    EXPECT_TRUE(read(*entry()->promoCodeTextField()).starts_with("SPRING10")) << read(*entry()->promoCodeTextField());
    EXPECT_TRUE(promotionCommands("/clients_promotions").empty()) << "nothing goes before the rider presses return";

    // Return goes in without a tap on the field first, so this also relies on the modal opening
    // with the keyboard in its field.
    ASSERT_EQ(run("key return"), std::nullopt);
    ASSERT_EQ(waitForFlash("$10 off your next ride, from Maya."), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_TRUE(platform::Accessibility::findOnScreen("promoCode.field")) << "open while the success shows";
    // One second after the flash the modal must still be there; three seconds later it is due to
    // go, and waitFor() allows for the end of its closing.
    ASSERT_EQ(run("advance 3s"), std::nullopt);
    EXPECT_EQ(waitFor("the modal gone", [] { return platform::Accessibility::findOnScreen("promoCode.field") == nullptr; }),
        std::nullopt);
    const auto sent = promotionCommands("/clients_promotions");
    // Exactly one command: filling in the code from the link sent nothing, and return sent it
    // once.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("code", ""), "SPRING10");
    EXPECT_EQ(sandbox.promotions().state(kToken)["applied"], platform::Json::array({ "SPRING10" }));
}

TEST_F(PromotionsScreenTest, TheConfirmStepsModalKeepsARefusedCodeForAnotherTryAndClosesOnItsCloseButton)
{
    launchRider();
    ASSERT_EQ(run("tap \"set pickup location button\"\nwait-tap \"confirm.request\" 10s\nadvance 1s\n"
                  "tap \"promo code button\"\nwait \"promoCode.field\" 10s\nadvance 2s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_TRUE(screenShowing<rider::RQModalPromoCodeViewController>("promoCode.field"));
    // Typed without tapping the field, which works only if the modal has given it the keyboard on
    // opening.
    ASSERT_EQ(run("type \"WINTER5\"\nkey return"), std::nullopt);
    ASSERT_EQ(waitForFlash("This promotion has expired."), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 4s"), std::nullopt);
    // The flash is over by now, but the message stays readable in the entry's own label.
    EXPECT_EQ(read(*entry()->lastMessageLabel()), "This promotion has expired.");
    EXPECT_TRUE(entry()->promoCodeTextField()->isFirstResponder()) << "the keyboard is back once the flash went";

    // The service is not reached: "Error", and the field takes the keyboard back.
    sandbox::Fault refuse;
    refuse.kind = sandbox::FaultKind::Refuse;
    refuse.times = 0;
    sandbox.failNext("ApiCommand", refuse);
    const auto flashesBefore = std::ranges::count_if(lines(), [](const std::string& l) { return l.starts_with("flash "); });
    // Nothing is typed here: the refused WINTER5 is still in the field, and return sends it again.
    ASSERT_EQ(run("key return"), std::nullopt);
    ASSERT_EQ(waitFor("a flash", [&] {
        return std::ranges::count_if(lines(), [](const std::string& l) { return l.starts_with("flash "); }) > flashesBefore;
    }), std::nullopt);
    EXPECT_TRUE(flashed(localized("error"))) << ::testing::PrintToString(lines());
    sandbox.clearFaults("ApiCommand");
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_TRUE(entry()->promoCodeTextField()->isFirstResponder());

    // The lost connection's banner goes after a while.
    ASSERT_EQ(run("advance 6s\ntap \"promoCode.close\"\nadvance 2s"), std::nullopt);
    EXPECT_EQ(platform::Accessibility::findOnScreen("promoCode.field"), nullptr);
    EXPECT_TRUE(platform::Accessibility::findOnScreen("confirm.request")) << "back on the confirm step";
}

// A guest's code goes into the ride request, not onto an account.
class GuestPromoAlertTest : public PromotionsScreenTest {
protected:
    void rideNowFromWelcome()
    {
        rider::RQSharedRider()->setToken(std::nullopt);
        // The order matters: the old shared instance goes first, then the container is set, and
        // the call after it creates an instance that works with the new container. All of this
        // comes before launch(), so the application finds it in place.
        platform::SharedInstances::destroy<rider::RQCloudKitUtility>();
        rider::RQCloudKitUtility::setDefaultContainer({
            .accountStatus = [](auto answer) { answer(rider::kRQCloudKitAccountStatusAvailable); },
            .fetchUserRecordName = [](auto answer) { answer("_guest-record"); },
        });
        rider::RQCloudKitUtility::sharedInstance();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        launch();
        ASSERT_EQ(waitFor("the cloud account", [] { return rider::RQCloudKitUtility::sharedInstance()->cloudKitID().has_value(); }),
            std::nullopt);
        ASSERT_EQ(run("wait-tap \"welcome.rideNow\" 10s\ntap \"welcome.rideNow\"\nwait \"set pickup location button\" 30s\nadvance 2s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
        ASSERT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRideNow);
    }
    void openAlert()
    {
        ASSERT_EQ(run("tap \"promo code button\"\nwait \"promoAlert.field\" 10s\nadvance 1s"), std::nullopt)
            << ::testing::PrintToString(lines());
    }
    // Needs the alert on screen. The label doubles as the place for answers: it starts as the
    // prompt and later shows a refusal or an error.
    std::string title() { return read(*alertField()->label()); }
    // An alert that has gone counts as answered, because an accepted code closes it; otherwise the
    // field stops animating when the answer or the failure is in.
    std::optional<std::string> waitForAnswer()
    {
        return waitFor("the answer", [] { return !alertField() || !alertField()->isAnimating(); });
    }
    // Keeps overwriting, so the newest PickupRideNow message wins; empty when no ride was
    // requested.
    std::optional<platform::Json> lastRideNowRequest()
    {
        std::optional<platform::Json> last;
        for (auto& message : sandbox.messages()) {
            if (message.messageType == "PickupRideNow")
                last = platform::Json::parse(message.body, nullptr, false);
        }
        return last;
    }
};

// Takes one alert through a refusal, a lost connection and a success without reopening it, then
// follows the accepted code into the ride request.
TEST_F(GuestPromoAlertTest, AValidatedCodeGoesWithTheRideRequestAfterRefusalsAndAFailureLeftTheAlertUsable)
{
    rideNowFromWelcome();
    ASSERT_EQ(run("tap \"set pickup location button\"\nwait-tap \"confirm.request\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    openAlert();
    ASSERT_TRUE(alertField());
    EXPECT_EQ(title(), "ENTER PROMO CODE");
    // Cancel is available from the start, while accept waits for some text in the field.
    EXPECT_EQ(alertActionsEnabled(), (std::vector<bool> { true, false }));
    ASSERT_EQ(run("type \"winter5\"\nadvance 300ms"), std::nullopt);
    EXPECT_TRUE(read(*alertField()->textField()).starts_with("winter5")) << "a code is typed in the open";
    EXPECT_EQ(alertActionsEnabled(), (std::vector<bool> { true, true }));

    ASSERT_TRUE(tap("ACCEPT"));
    ASSERT_EQ(waitForAnswer(), std::nullopt);
    ASSERT_EQ(run("advance 500ms"), std::nullopt);
    // The service's sentence, shown by the alert in capitals.
    EXPECT_EQ(title(), "THIS PROMOTION HAS EXPIRED.");
    EXPECT_TRUE(alertField()->inErrorState());
    EXPECT_EQ(alertActionsEnabled(), (std::vector<bool> { true, true }));

    // Nothing comes back: the title says so instead of still loading.
    sandbox::Fault refuse;
    refuse.kind = sandbox::FaultKind::Refuse;
    refuse.times = 0;
    sandbox.failNext("ApiCommand", refuse);
    // Gives the field the keyboard again, so that return resubmits the "winter5" still in it.
    ASSERT_TRUE(tap(*alertField()->textField()));
    ASSERT_EQ(run("advance 300ms\nkey return"), std::nullopt);
    ASSERT_EQ(waitForAnswer(), std::nullopt);
    ASSERT_EQ(run("advance 500ms"), std::nullopt);
    EXPECT_EQ(title(), rider::localized("error"));
    EXPECT_TRUE(alertField()->isEditable());
    sandbox.clearFaults("ApiCommand");

    ASSERT_TRUE(tap(*alertField()->textField()));
    ASSERT_EQ(run("advance 300ms"), std::nullopt);
    // Seven backspaces for the seven characters of "winter5", which both failed attempts left in
    // place.
    for (int n = 0; n < 7; ++n)
        ASSERT_EQ(run("key backspace"), std::nullopt);
    ASSERT_EQ(run("type \"SPRING10\"\nadvance 300ms"), std::nullopt);
    ASSERT_TRUE(tap("ACCEPT"));
    // The alert closes only for the accepted code; after the refusal and the failure it stayed up
    // and was used again.
    ASSERT_EQ(waitFor("the alert gone", [] { return !shownAlert(); }), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(waitForFlash("$10 off your next ride, from Maya."), std::nullopt);
    ASSERT_EQ(run("advance 4s"), std::nullopt);

    // A second code asks first; "no" keeps the one there.
    ASSERT_EQ(run("tap \"promo code button\"\nwait \"NO\" 10s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    // Either spelling will do, as the alert may show its title in capitals.
    ASSERT_TRUE(platform::Accessibility::findOnScreen("Replace promo code?") || platform::Accessibility::findOnScreen("REPLACE PROMO CODE?"));
    ASSERT_TRUE(tap("NO"));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(alertField(), nullptr);

    // A guest has to pass the payment sheet and the contact details before the request goes out,
    // and the code must survive both steps.
    ASSERT_EQ(run("tap \"confirm.request\"\nwait-tap \"paymentSheet.pay\" 10s\nadvance 1s\ntap \"paymentSheet.pay\"\n"
                  "wait-tap \"addContactInfo.confirm\" 10s\nadvance 1s\ntap \"addContactInfo.confirm\"\nwait-status Dispatching 30s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto request = lastRideNowRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->value("promotionCode", ""), "SPRING10");
    EXPECT_TRUE(promotionCommands("/clients_promotions").empty()) << "a guest's code touches no account";
    const auto checks = promotionCommands("/validate/promotion");
    ASSERT_FALSE(checks.empty());
    // The last check sent is the accepted code; the attempts with winter5 came before it, and
    // declining the replacement sent no other code.
    EXPECT_EQ(checks.back().value("promotion_code", ""), "SPRING10");
}

} // namespace
} // namespace tavo::test
