/*
 * Drives the payment profile screens: which screen a profile gets, how the title bar's buttons
 * enter and leave edit mode, how a deletion succeeds or fails, and how the screens look. A
 * deletion runs from the right button into edit mode, then over the delete button and its
 * confirmation to a request at the sandbox. Success reaches the delegate and pops the screen,
 * while a failure leaves it open in edit mode. The rider has to be refreshed before its profiles
 * are used, and needs a second card before the delete button appears. The fixture's event list
 * records loading, flashes and network errors in order.
 */
#include "PaymentScreensFixture.h"

#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQCreditCardViewController.h"
#include "rider/Payment/RQDelegatePaymentProfileViewController.h"
#include "rider/Payment/RQPayPalPaymentProfileViewController.h"
#include "rider/Payment/RQPaytmPaymentProfileViewController.h"
#include "rider/Payment/RQPaymentProfileViewController.h"
#include "rider/Payment/RQAlipayViewController.h"
#include "rider/Payment/RQAmexCreditCardViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

#include "support/Taps.h"
#include "support/Snapshots.h"

#include "platform/foundation/Locale.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <typeinfo>

namespace tavo::test {
namespace {

using rider::RQPaymentProfile;
using rider::RQPaymentProfileViewController;

// The dictionary is taken by value, so the default uuid goes into a copy of its own. A uuid that
// is given stays, which the test with an unknown card relies on.
std::shared_ptr<RQPaymentProfile> profileFromJson(platform::Json json)
{
    if (!json.contains("uuid"))
        json["uuid"] = "pp-test";
    return RQPaymentProfile::paymentProfileFromJSONDictionary(json);
}

// The buttons and alert titles compared with this are expected in capitals, and the current
// locale's rules make them, as the localized text may not be English.
std::string profileScreenUpper(const char* key)
{
    return platform::Locale::current().uppercaseString(rider::localized(key));
}

// Hears what the screen tells its delegate.
class RecordingProfileDelegate final : public rider::RQPaymentProfileViewControllerDelegate {
public:
    void paymentProfileViewControllerDidSelectPaymentProfile(platform::ViewController&, const std::shared_ptr<RQPaymentProfile>& profile) override
    {
        selected.push_back(profile);
    }
    void paymentProfileViewControllerDidDeletePaymentProfile(platform::ViewController&, const std::shared_ptr<RQPaymentProfile>& profile) override
    {
        deleted.push_back(profile);
    }
    // The profiles are kept as shared pointers, so a test can check that the very same object came
    // back, even after the rider's list has dropped it.
    std::vector<std::shared_ptr<RQPaymentProfile>> selected;
    std::vector<std::shared_ptr<RQPaymentProfile>> deleted;
};

class RQPaymentProfileViewControllerTest : public PaymentScreensFixture {
protected:
    // The sandbox rider's card, shown on a pushed screen of its kind.
    std::shared_ptr<RQPaymentProfileViewController> pushCardScreen()
    {
        // The rider must have been refreshed: without a first profile the factory returns null,
        // and the next line would dereference it.
        auto screen = RQPaymentProfileViewController::paymentProfileViewControllerForProfile(profileAt(0));
        screen->setDelegate(delegate);
        push(screen);
        return screen;
    }
    void tapRight(RQPaymentProfileViewController& screen)
    {
        // A failed assertion in a helper returns from the helper alone; the test records the
        // failure but runs on.
        ASSERT_TRUE(tap(*screen.titleBar()->rightButton()));
        settle();
    }
    void tapLeft(RQPaymentProfileViewController& screen)
    {
        ASSERT_TRUE(tap(*screen.titleBar()->leftButton()));
        settle();
    }
    static std::string rightTitle(RQPaymentProfileViewController& screen) { return screen.titleBar()->rightButton()->currentTitle(); }
    static std::string leftTitle(RQPaymentProfileViewController& screen) { return screen.titleBar()->leftButton()->currentTitle(); }
    // A view counts as gone whether it is hidden or faded to half or less. Its parents are not
    // looked at.
    static bool shows(const platform::View& view) { return !view.isHidden() && view.alpha() > 0.5; }

    std::shared_ptr<RecordingProfileDelegate> delegate = std::make_shared<RecordingProfileDelegate>();
};

TEST_F(RQPaymentProfileViewControllerTest, ChoosesTheScreenByTheProfilesKind)
{
    struct FactoryCase {
        const char* name;
        std::shared_ptr<RQPaymentProfile> profile;
        // Type information cannot be copied, so the row refers to the object the language keeps
        // for the whole run.
        const std::type_info& screen;
    };
    const FactoryCase cases[] = {
        { "Visa card", profileFromJson({ { "cardType", "Visa" } }), typeid(rider::RQCreditCardViewController) },
        { "JCB card", profileFromJson({ { "cardType", "JCB" } }), typeid(rider::RQCreditCardViewController) },
        { "Amex card", profileFromJson({ { "cardType", "American Express" } }), typeid(rider::RQAmexCreditCardViewController) },
        { "PayPal", profileFromJson({ { "cardType", "PayPal" } }), typeid(rider::RQPayPalPaymentProfileViewController) },
        { "delegated", profileFromJson({ { "cardType", "Delegate" } }), typeid(rider::RQDelegatePaymentProfileViewController) },
        { "Alipay", profileFromJson({ { "cardType", "Alipay" } }), typeid(rider::RQAlipayViewController) },
        { "Paytm", profileFromJson({ { "cardType", "Paytm" } }), typeid(rider::RQPaytmPaymentProfileViewController) },
        { "Apple Pay", rider::RQApplePayPaymentProfile::sharedInstance(), typeid(RQPaymentProfileViewController) },
        { "plain profile", std::make_shared<RQPaymentProfile>(), typeid(RQPaymentProfileViewController) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null profile would also give a null screen, so this tells a failed parse from a failed
        // choice.
        ASSERT_TRUE(c.profile);
        auto screen = RQPaymentProfileViewController::paymentProfileViewControllerForProfile(c.profile);
        ASSERT_TRUE(screen);
        const auto& shown = *screen;
        // The type has to match exactly, so a subclass does not pass for the base screen that
        // Apple Pay and the plain profile get. Naming the screen through a reference lets typeid
        // see its real class.
        EXPECT_TRUE(typeid(shown) == c.screen) << typeid(shown).name();
        EXPECT_EQ(screen->paymentProfile(), c.profile);
    }
    // No profile means no screen, not the base screen as a fallback.
    EXPECT_FALSE(RQPaymentProfileViewController::paymentProfileViewControllerForProfile(nullptr));
}

TEST_F(RQPaymentProfileViewControllerTest, EditModeFollowsTheTitleBarButtons)
{
    refreshRider();
    // With a second card, edit mode shows the delete button; with one, the explaining label would
    // take its place and the steps would fail.
    addSecondCard();
    // The base screen is created directly, because the factory would choose the card's own screen
    // and the steps describe the base screen's save.
    auto screen = RQPaymentProfileViewController::create(profileAt(0));
    push(screen);
    struct Step {
        const char* tap; // "right", "left" or "" for the state as shown
        bool editing;
        const char* left;
        const char* right;
        bool deleteShown;
    };
    // The steps run on one screen and each starts in the mode the one before it left. The last
    // ends in view mode, which the tap on "back" after the loop needs.
    const Step steps[] = {
        { "", false, "back", "edit", false },
        { "right", true, "cancel", "save", true },
        // Cancel discards and leaves edit mode.
        { "left", false, "back", "edit", false },
        { "right", true, "cancel", "save", true },
        // The base screen's save only leaves edit mode.
        { "right", false, "back", "edit", false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tap);
        // The text is made a string first, since comparing two character pointers would compare
        // addresses.
        if (std::string(step.tap) == "right")
            tapRight(*screen);
        else if (std::string(step.tap) == "left")
            tapLeft(*screen);
        EXPECT_EQ(screen->isEditing(), step.editing);
        EXPECT_EQ(leftTitle(*screen), profileScreenUpper(step.left));
        EXPECT_EQ(rightTitle(*screen), profileScreenUpper(step.right));
        EXPECT_EQ(shows(*screen->deleteButton()), step.deleteShown);
        EXPECT_FALSE(shows(*screen->deleteInfoLabel()));
    }
    // "back" in view mode pops the screen.
    tapLeft(*screen);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(RQPaymentProfileViewControllerTest, ARiderWithOneProfileSeesWhyItCannotBeDeleted)
{
    // No card is added here, so the rider has the one profile that may not be deleted.
    refreshRider();
    auto screen = pushCardScreen();
    tapRight(*screen);
    EXPECT_TRUE(screen->isEditing());
    EXPECT_FALSE(shows(*screen->deleteButton()));
    EXPECT_TRUE(shows(*screen->deleteInfoLabel()));
    EXPECT_EQ(screen->deleteInfoLabel()->text(), rider::localized("delete_default_error_message"));

    // Nothing to tap in its place.
    EXPECT_FALSE(tap(*screen->deleteButton()));
    settle();
    EXPECT_TRUE(alerts().empty());
    // The refused tap neither asks for confirmation nor sends a command.
    EXPECT_TRUE(apiCommands().empty());
}

TEST_F(RQPaymentProfileViewControllerTest, CancellingTheConfirmationChangesNothing)
{
    refreshRider();
    addSecondCard();
    auto screen = pushCardScreen();
    tapRight(*screen);
    events.clear();
    // Commands are compared with the number before the tap, so those of the preparation do not
    // matter.
    const auto commandsBefore = apiCommands().size();
    ASSERT_TRUE(tap(*screen->deleteButton()));
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(std::find(alerts()[0].begin(), alerts()[0].end(), rider::localized("delete_card_confirm")), alerts()[0].end());
    tapAlertButton(rider::localized("cancel"));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(apiCommands().size(), commandsBefore);
    EXPECT_TRUE(screen->isEditing());
    // The list was emptied after entering edit mode, so anything in it, such as a loading message,
    // would come from the cancelled deletion.
    EXPECT_TRUE(events.empty());
}

TEST_F(RQPaymentProfileViewControllerTest, AConfirmedDeletionRemovesTheCardAndPopsTheScreen)
{
    refreshRider();
    addSecondCard();
    // The card is remembered now, because after the deletion the first place belongs to the other
    // one.
    const auto card = profileAt(0);
    auto screen = pushCardScreen();
    tapRight(*screen);
    events.clear();
    ASSERT_TRUE(tap(*screen->deleteButton()));
    tapAlertButton(rider::localized("delete_card"));
    // The delegate's call ends the wait; the settling after it lets the pop finish before the top
    // screen is checked.
    ASSERT_TRUE(runUntil([&] { return !delegate->deleted.empty(); }));
    settle();

    const auto commands = apiCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().value("apiMethod", ""), "DELETE");
    EXPECT_EQ(commands.back().value("apiUrl", ""), "/payment_profiles/" + card->uuid().value_or(""));
    EXPECT_EQ(delegate->deleted.front(), card);
    EXPECT_EQ(navigation->topViewController(), root);
    // Comparing the whole list fixes the order too: the loading message is hidden before the
    // success flash.
    EXPECT_EQ(events, (std::vector<std::string> { "loading " + rider::localized("deleting"), "hide loading",
                          "flash " + rider::localized("success") + " 1", "show foreground" }));
    // The answer's ping part renewed the rider's list.
    ASSERT_TRUE(profileAt(0));
    // The remaining card has moved up to the first place, and the second place is empty.
    EXPECT_NE(profileAt(0)->uuid(), card->uuid());
    EXPECT_FALSE(profileAt(1));
}

TEST_F(RQPaymentProfileViewControllerTest, ADeletionThatFailsIsReported)
{
    struct FailureCase {
        const char* name;
        sandbox::FaultKind fault;
        std::vector<std::string> events;
        // Without an answer the network error alert takes the place of the screen's own, so one
        // failure does not bring two alerts.
        bool alert; // The screen's own alert (the network error alert is a recorded event).
    };
    const std::string loading = "loading " + rider::localized("deleting");
    const std::string failure = "flash " + rider::localized("failure") + " 2";
    const FailureCase cases[] = {
        // The service refuses with an error answer.
        { "refused", sandbox::FaultKind::Error, { loading, "hide loading", failure }, true },
        { "no answer", sandbox::FaultKind::Refuse, { loading, "hide loading", failure, "network error" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over with a refreshed rider, a second card, a new delegate and a new
        // screen. The delegate is replaced before the screen is pushed, since pushing hands it
        // over.
        refreshRider();
        addSecondCard();
        delegate = std::make_shared<RecordingProfileDelegate>();
        auto screen = pushCardScreen();
        tapRight(*screen);
        sandbox::Fault fault;
        fault.kind = c.fault;
        fault.text = "That card is in use.";
        // A connection refused on every try: the retries give up.
        fault.times = c.fault == sandbox::FaultKind::Refuse ? 0 : 1;
        sandbox.failNext("ApiCommand", fault);
        events.clear();
        ASSERT_TRUE(tap(*screen->deleteButton()));
        tapAlertButton(rider::localized("delete_card"));
        // The delegate hears nothing of a failure, so the wait counts events: three for a refusal,
        // four without an answer. The clock moves on meanwhile so that retries can run out. The
        // settling after it gives a surplus event time to spoil the exact comparison.
        ASSERT_TRUE(runUntilAdvancing([&] { return events.size() >= c.events.size(); }));
        settle();
        EXPECT_EQ(events, c.events);
        EXPECT_TRUE(delegate->deleted.empty());
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_TRUE(screen->isEditing());
        ASSERT_EQ(alerts().size(), c.alert ? 1u : 0u);
        if (c.alert) {
            // The title comes first in the alert; the message is the service's own text, passed
            // through as the fault gave it.
            EXPECT_EQ(alerts()[0].front(), profileScreenUpper("delete_default_error_title"));
            EXPECT_NE(std::find(alerts()[0].begin(), alerts()[0].end(), "That card is in use."), alerts()[0].end());
        }
        dismissAlerts();
    }
}

TEST_F(RQPaymentProfileViewControllerTest, ARefusalInsideTheApiResponseIsReported)
{
    refreshRider();
    addSecondCard();
    // A card the service does not know: its answer carries "apiResponse" with an error.
    auto stale = profileFromJson({ { "cardType", "Visa" }, { "uuid", "pp-gone" }, { "cardNumber", "1881" } });
    // The delete button is offered although this card is not among the rider's: the number of the
    // rider's profiles decides, not whose card is shown. No fault is set, so the refusal is the
    // sandbox's own answer.
    auto screen = RQPaymentProfileViewController::paymentProfileViewControllerForProfile(stale);
    screen->setDelegate(delegate);
    push(screen);
    tapRight(*screen);
    ASSERT_TRUE(tap(*screen->deleteButton()));
    tapAlertButton(rider::localized("delete_card"));
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(alerts()[0].front(), profileScreenUpper("delete_default_error_title"));
    EXPECT_TRUE(delegate->deleted.empty());
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(RQPaymentProfileViewControllerTest, AScreenOpenedInEditModeClosesOnCancel)
{
    refreshRider();
    auto screen = RQPaymentProfileViewController::paymentProfileViewControllerForProfile(profileAt(0));
    // Before the screen is shown this is merely remembered: loadedInEditMode() is true while
    // isEditing() stays false until the screen is presented.
    screen->setEditing(true);
    EXPECT_TRUE(screen->loadedInEditMode());
    EXPECT_FALSE(screen->isEditing());
    present(screen);
    EXPECT_TRUE(screen->wasPresentedModally());
    EXPECT_TRUE(screen->isEditing());
    EXPECT_EQ(leftTitle(*screen), profileScreenUpper("cancel"));
    // A screen that was opened for editing has no view mode to return to, so "cancel" closes it,
    // unlike the one that entered edit mode by its button.
    tapLeft(*screen);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(RQPaymentProfileViewControllerTest, TheDelegatedProfileCannotBeEditedOrDeleted)
{
    // Created by its own class rather than the factory, whose base pointer would not give access
    // to the organisation's name and the prompt.
    auto screen = rider::RQDelegatePaymentProfileViewController::create(
        profileFromJson({ { "cardType", "Delegate" }, { "accountName", "Acme Logistics" } }));
    push(screen);
    EXPECT_FALSE(screen->titleBar()->rightButtonVisible());
    EXPECT_FALSE(shows(*screen->deleteButton()));
    EXPECT_FALSE(shows(*screen->accountNameLabel()));
    EXPECT_EQ(screen->organisationNameLabel()->text(), "Acme Logistics");
    EXPECT_EQ(screen->promptLabel()->text(), rider::localized("delegate_payment_contact_administrator"));
    // Picture and name are centred together.
    const auto header = screen->organisationHeader()->frame();
    // The content is the picture, a gap of 8 and the name as drawn, which is its natural width or
    // its frame's, whichever is smaller. Equal margins make twice the left edge plus the content
    // the screen's 375: a 32 point picture and a 120 point name use 160, leaving 107.5 on each
    // side. One point is allowed for rounding.
    const double used = screen->delegatePictureView()->frame().width() + 8
        + std::min(screen->organisationNameLabel()->sizeThatFits({ 1e6, 32 }).width, screen->organisationNameLabel()->frame().width());
    EXPECT_NEAR(header.minX() * 2 + used, 375, 1);
}

TEST_F(RQPaymentProfileViewControllerTest, LooksRight)
{
    refreshRider();
    // The second card decides what the edit pictures show at the bottom: the delete button rather
    // than the explanation.
    addSecondCard();
    struct SnapshotCase {
        const char* name;
        std::shared_ptr<RQPaymentProfile> profile;
        bool editing;
        // The base screen itself rather than the one the profile's kind chooses.
        bool baseScreen { false };
    };
    // The same Alipay account is drawn on the base screen and on its own, so the pairs differ by
    // the screen and not by the data. Rows that leave out the last value go through the factory.
    const SnapshotCase cases[] = {
        { "payment_profile_view", profileFromJson({ { "cardType", "Alipay" }, { "accountName", "ann@example.com" } }), false, true },
        { "payment_profile_edit", profileFromJson({ { "cardType", "Alipay" }, { "accountName", "ann@example.com" } }), true, true },
        { "paypal_profile", profileFromJson({ { "cardType", "PayPal" }, { "accountName", "ann.sandbox@example.com" } }), false },
        { "delegate_profile", profileFromJson({ { "cardType", "Delegate" }, { "accountName", "Acme Logistics" } }), false },
        { "alipay_profile", profileFromJson({ { "cardType", "Alipay" }, { "accountName", "ann@example.com" } }), false },
        { "alipay_profile_edit", profileFromJson({ { "cardType", "Alipay" }, { "accountName", "ann@example.com" } }), true },
    };
    for (const auto size : kPictureSizes) {
        // The size is set before any screen is made, so each is laid out for it from the start.
        useScreen(size);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width));
            auto screen = c.baseScreen ? RQPaymentProfileViewController::create(c.profile)
                                       : RQPaymentProfileViewController::paymentProfileViewControllerForProfile(c.profile);
            push(screen);
            if (c.editing)
                tapRight(*screen);
            settle();
            expectWindowLooksLike(c.name);
        }
    }
}

} // namespace
} // namespace tavo::test
