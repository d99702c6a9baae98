// The answer of a rider invited to split a fare, as that rider meets it: the dialog over a host
// screen that presents and dismisses what the dialog asks for, the client talking to the
// in-process sandbox over real HTTP, every answer tapped through the window and read as drawn.

#include "rider/Payment/PaymentScreensFixture.h"

#include "rider/FareSplit/RQFareSplitMapConfirmModalView.h"
#include "rider/Messages/RQMessagePopOverBackgroundButton.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Payment/RQArrearsViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQSpinnerView.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxFareSplit.h"

#include "platform/graphics/Image.h"

#include <httplib.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PaymentAuthorizationViewController.h"

namespace tavo::test {
namespace {

using rider::RQFareSplitMapConfirmModalView;

// The request screen's part: presents and dismisses for the dialog and removes it once it has gone.
class FareSplitAnswerHost final : public platform::ViewController, public rider::RQFareSplitMapConfirmModalViewDelegate {
public:
    // Counts the call and then takes the dialog out of the host's view, so a test can check both
    // the count and that the dialog has no superview left.
    void fareSplitMapConfirmModalViewDidDismiss(rider::RQRequestScreenDialog& dialog) override
    {
        ++dismissals;
        dialog.view()->removeFromSuperview();
    }
    // The modal is recorded first and only then moved into the presentation; the other way round
    // an empty pointer would be recorded.
    void fareSplitMapConfirmModalViewPresentModalViewController(
        rider::RQRequestScreenDialog&, std::shared_ptr<platform::ViewController> modal, std::function<void()> completion) override
    {
        presented.push_back(modal);
        presentViewController(std::move(modal), platform::Animated::Yes, std::move(completion));
    }
    void fareSplitMapConfirmModalViewDismissPresentedViewController(rider::RQRequestScreenDialog&, std::function<void()> completion) override
    {
        dismissViewControllerAnimated(platform::Animated::Yes, std::move(completion));
    }

    // A count and not a flag, so that a dialog reporting its end twice fails the checks for
    // exactly one.
    int dismissals { 0 };
    // Grows with each presentation and never shrinks when a modal is dismissed, so its size still
    // betrays a second sheet that came and went. It also keeps the modals alive as long as the
    // host.
    std::vector<std::shared_ptr<platform::ViewController>> presented;
};

// Builds a fault for the sandbox's failNext. With the defaults it strikes once, with no text and
// status 0; a caller that must outlast the client's retries raises times.
tavo::sandbox::Fault fareSplitAnswerFault(tavo::sandbox::FaultKind kind, std::string text = {}, int status = 0, int times = 1)
{
    tavo::sandbox::Fault fault;
    fault.kind = kind;
    fault.text = std::move(text);
    fault.status = status;
    fault.times = times;
    return fault;
}

// One participant of the split as the ping gives it.
platform::Json fareSplitAnswerParticipant(const std::string& status, bool self, bool initiator)
{
    // Carries neither name, number nor fee. Tests add those keys to the returned object when they
    // matter, as SetUp does with fullName.
    return { { "status", status }, { "isSelf", self }, { "isInitiator", initiator } };
}

// The inviting rider's session, and also the key under which heldEntry asks the service for the
// split.
constexpr const char* kInviterToken = "fare-split-inviter";

// A split reaches the dialog in one of two ways. inviteByAnotherRider goes through the service, so
// answers can be checked there with heldEntry; setSplit writes straight into the shared model, and
// is used after keepTheSplitAsSet so that no ping overwrites it. Either must come before
// showDialog, which builds the dialog over a fresh host.
class RQFareSplitMapConfirmModalViewTest : public PaymentScreensFixture {
protected:
    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        refreshRider();
        // The pair that makes an open invitation: somebody else started the split and has
        // accepted, and this rider's own entry is still pending. Both are built anew for each
        // test, so a test may change them freely.
        inviter = fareSplitAnswerParticipant("Accepted", false, true);
        inviter["fullName"] = "Jane Doe";
        invitee = fareSplitAnswerParticipant("Pending", true, false);
    }
    void TearDown() override
    {
        // The test's own references go before the base fixture takes down what it set up.
        dialog.reset();
        host.reset();
        PaymentScreensFixture::TearDown();
    }

    // The service's own split: another rider on a trip invites this rider's number, and this
    // rider's next ping brings the pending invitation.
    void inviteByAnotherRider()
    {
        // Seeding, numbers and the trip are needed only once per test; a further call just invites
        // again. The flag is set last, so an assertion failing on the way leaves it false.
        if (!m_inviterOnTrip) {
            ASSERT_TRUE(sandbox.seedRider(kInviterToken));
            giveNumber(kInviterToken, "4155550101");
            giveNumber(kPaymentRiderToken, "4155550102");
            ASSERT_TRUE(sandbox.advanceTo(kInviterToken, tavo::sandbox::RideState::OnTrip));
            m_inviterOnTrip = true;
        }
        // The invitation names the number given to this rider just above, 4155550102; that match
        // is what ties the invitation to this rider.
        ASSERT_EQ(dispatchAs(kInviterToken, "FareSplitInvite", { { "invitees", platform::Json::array({ "4155550102" }) } })
                      .value("messageType", ""),
            "OK");
        // The invitation is so far known only to the service. This brings it into the shared
        // model, which the next lines read and the dialog depends on.
        refreshRider();
        const auto self = rider::RQFareSplit::sharedInstance()->fareSplitClientSelf();
        ASSERT_TRUE(self && self->fareSplitStatus() == rider::kRQFareSplitStatusPending);
    }
    void giveNumber(const std::string& token, const std::string& number)
    {
        httplib::Client control(sandbox.baseUrl());
        // The number is the ten national digits, with the country passed separately. The result is
        // tested before its status because httplib returns an empty result when no response came.
        auto result = control.Post("/sandbox/mobile?token=" + token + "&number=" + number + "&country=US", "", "text/plain");
        ASSERT_TRUE(result && result->status == 200);
    }
    platform::Json dispatchAs(const std::string& token, const std::string& type, platform::Json entries = platform::Json::object())
    {
        // The fields sent with each message, whoever sends it. The entries are merged over them
        // below, so a key given by the caller replaces the default of the same name.
        platform::Json body { { "messageType", type }, { "token", token }, { "device", "iphone" }, { "app", "client" },
            { "language", "en" }, { "version", "3.0.0" }, { "latitude", 37.7749 }, { "longitude", -122.4194 } };
        body.update(entries);
        httplib::Client dispatch(sandbox.baseUrl());
        // The token travels twice, in the body and in the header, and both must name the same
        // rider.
        auto result = dispatch.Post("/", { { "X-Tavo-Token", token } }, body.dump(), "application/json");
        // Parsing is told not to throw: a malformed body gives a discarded value, and no response
        // at all gives null.
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }
    // This rider's entry of the split as the service holds it.
    platform::Json heldEntry()
    {
        // The split is looked up by its inviter, not by this rider. Entry 0 is this rider because
        // inviteByAnotherRider invites a single number; with no split or no invitees the result is
        // null.
        const auto split = sandbox.service().fareSplit(kInviterToken);
        return split.is_object() && !split["invitees"].empty() ? split["invitees"][0] : platform::Json();
    }
    // From here the split is the test's own: answers reach the dialog's callbacks, not the models.
    void keepTheSplitAsSet() { server->setDelegate(std::weak_ptr<rider::RQPingResponseDelegate>()); }

    // Feeds the model the same shape a ping has, an object with a clients array. An empty array
    // means the split is over.
    void setSplit(const platform::Json& clients)
    {
        const platform::Json split { { "clients", clients } };
        rider::RQFareSplit::sharedInstance()->updateWithPingResponse(&split);
    }
    // Reads the two members at the moment of the call, so change inviter or invitee first and call
    // this afterwards.
    void setSplit() { setSplit(platform::Json::array({ inviter, invitee })); }

    // The dialog over the host screen, shown and settled, as the request screen shows it.
    void showDialog()
    {
        // A new host on each call starts again with no dismissals and no presented modals, which
        // lets the table tests show one dialog after another.
        host = std::make_shared<FareSplitAnswerHost>();
        window->setRootViewController(host);
        // Laid out before the host's bounds are read, since the dialog takes them as its frame.
        window->layoutIfNeeded();
        dialog = RQFareSplitMapConfirmModalView::create(host->view()->bounds());
        // One object plays both parts, delegate and presenting controller. Both are set before
        // showDialog, so the dialog has someone to turn to from its first moment.
        dialog->setDelegate(std::static_pointer_cast<rider::RQFareSplitMapConfirmModalViewDelegate>(host));
        dialog->setPresentingViewController(host);
        host->view()->addSubview(dialog);
        dialog->showDialog();
        settle();
    }

    // The dispatch messages of `type` the sandbox received, parsed.
    std::vector<platform::Json> received(const std::string& type)
    {
        // Goes through the whole log each time and filters by type only, not by rider. The result
        // therefore only grows during a test, and waits can compare its size.
        std::vector<platform::Json> bodies;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == type)
                bodies.push_back(platform::Json::parse(message.body, nullptr, false));
        }
        return bodies;
    }
    // Taps accept and waits for the service's answer to be handled.
    void tapAcceptAndWaitForAnswer()
    {
        // Taken before the tap, so the wait ends on a new message and not on one from an earlier
        // attempt: with none sent so far it waits for the first, with one sent for the second.
        const auto before = received("FareSplitAccept").size();
        ASSERT_TRUE(tap(*dialog->acceptButton()));
        ASSERT_TRUE(runUntilAdvancing([&] { return received("FareSplitAccept").size() > before; }));
        // The wait above ends when the sandbox has the request, which is earlier than the client
        // handling the reply; settling lets the reply arrive and its animations finish.
        settle();
        settle();
    }
    bool buttonsShow() const
    {
        // Accept only has to be visible, not opaque, because after an error answer it is disabled
        // and drawn at 0.2. Decline is never dimmed, so it must be at exactly 1.
        return dialog->acceptButton()->alpha() > 0 && dialog->declineButton()->alpha() == 1 && dialog->acceptSpinnerView()->alpha() == 0;
    }

    bool m_inviterOnTrip { false };
    platform::Json inviter;
    platform::Json invitee;
    std::shared_ptr<FareSplitAnswerHost> host;
    std::shared_ptr<RQFareSplitMapConfirmModalView> dialog;
};

TEST_F(RQFareSplitMapConfirmModalViewTest, TheDialogNamesTheInviterByNameOrElseByNationalNumber)
{
    struct Case {
        const char* name;
        // Json rather than a string, so that a null name can be tested as well as an empty one.
        platform::Json fullName;
        const char* expected;
    };
    const Case cases[] = {
        { "full name", "Jane Doe", "WITH JANE DOE" },
        { "empty name", "", "WITH (415) 555-0123" },
        { "no name", nullptr, "WITH (415) 555-0123" },
    };
    keepTheSplitAsSet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inviter["fullName"] = c.fullName;
        // The number is present in all three cases, so the first also proves that a name wins over
        // a number.
        inviter["mobileDigits"] = "4155550123";
        inviter["mobileCountryIso2"] = "US";
        setSplit();
        showDialog();
        // The one string covers wording, upper case and order: title, inviter, then decline before
        // accept.
        EXPECT_EQ(read(*dialog->dialogView()), std::string("SPLIT FARE?, ") + c.expected + ", DECLINE, ACCEPT");
        EXPECT_FALSE(dialog->backgroundButton()->isHidden());
        EXPECT_EQ(dialog->backgroundButton()->frame(), host->view()->bounds());
        // A panel of 280 by 181 centred on a 375 by 667 screen: (375 - 280) / 2 = 47.5 and (667 -
        // 181) / 2 = 243.
        EXPECT_EQ(dialog->dialogView()->frame(), platform::Rect(47.5, 243, 280, 181));
    }
}

TEST_F(RQFareSplitMapConfirmModalViewTest, AnInviterWithoutAPictureShowsTheApplicationsOwn)
{
    keepTheSplitAsSet();
    setSplit();
    showDialog();
    EXPECT_FALSE(dialog->avatarView()->isHidden());
    // The inviter built in SetUp has no picture entry, so the bundled image must be there without
    // any loading, and fully opaque.
    EXPECT_EQ(dialog->avatarView()->image(), platform::Image::named("avatar"));
    EXPECT_EQ(dialog->avatarView()->alpha(), 1);
}

TEST_F(RQFareSplitMapConfirmModalViewTest, TheFeeGrowsThePanelAndGoesWhenTheRiderAccepts)
{
    inviteByAnotherRider();
    showDialog();
    EXPECT_EQ(read(*dialog->secondaryLabel()), tavo::sandbox::kFareSplitFeeText);
    const double grown = dialog->dialogView()->frame().size.height;
    // The plain panel is 181 high. The fee adds its label and 8 points twice, so a label 15 high
    // would give 189 + 15 + 8 = 212.
    EXPECT_EQ(grown, 189 + dialog->secondaryLabel()->frame().size.height + 8);
    // The shadow is a view of its own and has to grow along with the panel.
    EXPECT_EQ(dialog->shadowView()->frame(), dialog->dialogView()->frame());

    // Holding the answer back keeps the dialog in its waiting state, which would otherwise pass
    // before it could be read.
    sandbox.failNext("FareSplitAccept", fareSplitAnswerFault(tavo::sandbox::FaultKind::Hold));
    ASSERT_TRUE(tap(*dialog->acceptButton()));
    settle();
    // Back to the height without a fee line, while the answer is still outstanding.
    EXPECT_EQ(dialog->dialogView()->frame().size.height, 181);
    EXPECT_TRUE(dialog->secondaryLabel()->isHidden());
    EXPECT_EQ(dialog->acceptSpinnerView()->alpha(), 1);
    EXPECT_FALSE(tap(*dialog->acceptButton())) << "the spinner stands in for the buttons";
}

TEST_F(RQFareSplitMapConfirmModalViewTest, AcceptingWithACardSendsTheSelectedProfileAndTheDialogGoes)
{
    inviteByAnotherRider();
    showDialog();
    tapAcceptAndWaitForAnswer();
    ASSERT_TRUE(runUntilAdvancing([&] { return host->dismissals == 1; }));
    const auto accepts = received("FareSplitAccept");
    ASSERT_EQ(accepts.size(), 1u);
    // The asserts guard the dereferences below: both the profile and its uuid may be absent.
    const auto selected = rider::RQSharedRider()->selectedPaymentProfile();
    ASSERT_TRUE(selected);
    ASSERT_TRUE(selected->uuid());
    // The profile is checked on the wire here and in the service's own record further down, so a
    // message that is sent but not understood fails too.
    EXPECT_EQ(accepts[0]["extraPaymentData"].value("paymentProfileId", ""), *selected->uuid());
    // The fallback is false, so a message without the field fails as well.
    EXPECT_EQ(accepts[0].value("useCredits", false), true);
    EXPECT_EQ(heldEntry().value("status", ""), "Accepted");
    EXPECT_EQ(heldEntry().value("paymentProfileId", ""), *selected->uuid());
    EXPECT_EQ(host->dismissals, 1);
    EXPECT_FALSE(dialog->superview());
}

// A refused acceptance: the reason in red under the buttons, the invitation still pending, and
// declining still possible.
class RQFareSplitMapConfirmModalViewRefusalTest : public RQFareSplitMapConfirmModalViewTest {
protected:
    // Needs an open invitation, a shown dialog and the refusal already armed. It then taps accept,
    // checks the refused state and ends by declining, so nothing can be checked on the dialog
    // after it.
    void expectRefused(const std::string& text, bool acceptEnabled)
    {
        tapAcceptAndWaitForAnswer();
        // The same label showed the fee before the tap. Accepting hides it, so its return means
        // that the reason has arrived.
        ASSERT_TRUE(runUntilAdvancing([&] { return !dialog->secondaryLabel()->isHidden(); }));
        settle();
        EXPECT_EQ(read(*dialog->secondaryLabel()), text);
        EXPECT_EQ(dialog->secondaryLabel()->textColor(), rider::RQColor::redColor());
        EXPECT_EQ(host->dismissals, 0);
        EXPECT_TRUE(buttonsShow());
        EXPECT_EQ(dialog->acceptButton()->isEnabled(), acceptEnabled);
        // A disabled button is dimmed to 0.2 but stays in place.
        EXPECT_EQ(dialog->acceptButton()->alpha(), acceptEnabled ? 1 : 0.2);
        EXPECT_EQ(heldEntry().value("status", ""), "Pending");
        // The refusal is lifted before the decline, leaving the service in its normal state. Where
        // no such error was set this changes nothing.
        sandbox.service().setFareSplitAcceptError(std::nullopt);
        EXPECT_TRUE(tap(*dialog->declineButton())) << "declining stays possible";
        // The decline is judged by the service's record and not only by the dialog going away.
        ASSERT_TRUE(runUntilAdvancing([&] { return heldEntry().value("status", "") == "Declined"; }));
        settle();
        EXPECT_EQ(host->dismissals, 1);
    }
};

TEST_F(RQFareSplitMapConfirmModalViewRefusalTest, AnErrorAnswerShowsItsDescriptionAndDisablesAccept)
{
    inviteByAnotherRider();
    showDialog();
    sandbox.service().setFareSplitAcceptError("Your card was declined.");
    // The service has given its verdict on this acceptance, so accept stays disabled.
    expectRefused("Your card was declined.", false);
}

TEST_F(RQFareSplitMapConfirmModalViewRefusalTest, NoAnswerShowsTheErrorAndGivesTheButtonsBack)
{
    inviteByAnotherRider();
    showDialog();
    // Every retry refused too.
    sandbox.failNext("FareSplitAccept", fareSplitAnswerFault(tavo::sandbox::FaultKind::Unavailable, {}, 0, 4));
    // Accept stays enabled because no verdict was given. The fault carries no text, so the
    // sentence shown is the client's own.
    expectRefused("The fare split could not be accepted.", true);
}

// An unpaid balance (430) or a profile the service will not take (431): the arrears screen comes
// up, and the buttons come back once it is there.
class RQFareSplitMapConfirmModalViewArrearsTest : public RQFareSplitMapConfirmModalViewTest,
                                                  public ::testing::WithParamInterface<const char*> {
};

TEST_P(RQFareSplitMapConfirmModalViewArrearsTest, TheArrearsScreenComesUpAndThenTheButtons)
{
    inviteByAnotherRider();
    // The profile's uuid is known only at run time, so the parameter holds the word UUID and it is
    // replaced here: unavailable=UUID becomes unavailable= followed by the selected profile's id.
    // The bills query has no such word and is sent as it is.
    std::string query = GetParam();
    const auto selected = rider::RQSharedRider()->selectedPaymentProfile();
    ASSERT_TRUE(selected && selected->uuid());
    if (const auto at = query.find("UUID"); at != std::string::npos)
        query.replace(at, 4, *selected->uuid());
    httplib::Client control(sandbox.baseUrl());
    auto set = control.Post("/sandbox/arrears?token=" + std::string(kPaymentRiderToken) + "&" + query, "", "text/plain");
    ASSERT_TRUE(set && set->status == 200);
    showDialog();

    ASSERT_TRUE(tap(*dialog->acceptButton()));
    // The cast makes sure that it is the arrears screen that came up and not some other modal.
    ASSERT_TRUE(runUntilAdvancing([&] { return std::dynamic_pointer_cast<rider::RQArrearsViewController>(host->presentedViewController()) != nullptr; }));
    EXPECT_EQ(dialog->acceptSpinnerView()->alpha(), 1) << "the spinner stays until the screen is up";
    // The buttons return on a timer, not with the presentation. Using the class's own constant
    // keeps the test right if the delay changes.
    clock().advance(RQFareSplitMapConfirmModalView::kArrearsSpinnerDelay);
    settle();
    EXPECT_TRUE(buttonsShow());
    EXPECT_TRUE(dialog->secondaryLabel()->isHidden()) << "no error text under the arrears screen";
    EXPECT_EQ(heldEntry().value("status", ""), "Pending");
    EXPECT_EQ(host->dismissals, 0);

    // Closed, the arrears screen goes and the invitation waits for an answer.
    ASSERT_TRUE(tap(rider::RQArrearsViewController::kCloseAccessibilityIdentifier));
    // Lets the dismissal finish before the host is asked whether it still presents anything.
    settle();
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_TRUE(tap(*dialog->declineButton()));
}

// The first value leaves the rider owing 12.50 USD, the second makes the selected profile
// unusable; both must lead to the same screen.
INSTANTIATE_TEST_SUITE_P(UnpaidOrUnavailable, RQFareSplitMapConfirmModalViewArrearsTest,
    ::testing::Values("bills=12.50&currency=USD", "unavailable=UUID"));

// A rider paying with the wallet taps accept: the payment sheet that comes up.
class RQFareSplitMapConfirmModalViewWalletTest : public RQFareSplitMapConfirmModalViewTest {
protected:
    // Returns null when what the host presents is not a payment sheet, so callers check the result
    // before touching its buttons.
    std::shared_ptr<platform::PaymentAuthorizationViewController> acceptWithTheWallet()
    {
        inviteByAnotherRider();
        // Only after the invitation, which needs a ping to reach the model. From here on no ping
        // can put the rider's former payment profiles back over the wallet set next.
        keepTheSplitAsSet();
        rider::RQSharedRider()->setPaymentProfiles(
            std::vector<std::shared_ptr<rider::RQPaymentProfile>> { rider::RQApplePayPaymentProfile::sharedInstance() });
        showDialog();
        // EXPECT, because ASSERT only works in a function returning void. A failed tap shows up
        // again in the caller as a missing sheet.
        EXPECT_TRUE(tap(*dialog->acceptButton()));
        settle();
        return std::dynamic_pointer_cast<platform::PaymentAuthorizationViewController>(host->presentedViewController());
    }
};

TEST_F(RQFareSplitMapConfirmModalViewWalletTest, AcceptingWithTheWalletPaysInTheSheetFirst)
{
    auto sheet = acceptWithTheWallet();
    ASSERT_EQ(host->presented.size(), 1u);
    ASSERT_TRUE(sheet) << "the payment sheet comes first";
    // Nothing may be sent before the rider has paid, as the acceptance has to carry the payment.
    EXPECT_TRUE(received("FareSplitAccept").empty());

    ASSERT_TRUE(tap(*sheet->payButton()));
    ASSERT_TRUE(runUntilAdvancing([&] { return !received("FareSplitAccept").empty(); }));
    settle();
    EXPECT_FALSE(host->presentedViewController());
    const auto bundle = received("FareSplitAccept").at(0)["extraPaymentData"]["paymentBundle"];
    ASSERT_TRUE(bundle.is_object());
    // Shows that the bundle comes from the card authorized in the sheet, not just that some object
    // was sent.
    EXPECT_EQ(bundle["token"].value("instrument_name", ""), platform::PaymentAuthorizationViewController::kSandboxCardInstrumentName);
    // The models no longer hear the service's answers here, so the dialog goes because of the
    // answer to its own message.
    ASSERT_TRUE(runUntilAdvancing([&] { return host->dismissals == 1; }));
    EXPECT_EQ(heldEntry().value("status", ""), "Accepted");
}

// Cancelling the sheet must not bring it straight back: the rider gets the buttons and chooses.
TEST_F(RQFareSplitMapConfirmModalViewWalletTest, CancellingTheSheetGivesTheButtonsBackWithoutASecondSheet)
{
    auto sheet = acceptWithTheWallet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(tap(*sheet->cancelButton()));
    settle();
    // Settled a second time so that a sheet presented only after the first one has gone would be
    // caught.
    settle();
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_EQ(host->presented.size(), 1u) << "no second sheet";
    EXPECT_TRUE(buttonsShow());
    EXPECT_TRUE(received("FareSplitAccept").empty());
    EXPECT_EQ(host->dismissals, 0);

    // The rider may try again: the sheet comes once more.
    ASSERT_TRUE(tap(*dialog->acceptButton()));
    settle();
    // The list keeps the cancelled sheet, so the second attempt makes two.
    EXPECT_EQ(host->presented.size(), 2u);
}

TEST_F(RQFareSplitMapConfirmModalViewTest, DecliningSendsTheDeclineAndTheDialogSlidesAway)
{
    inviteByAnotherRider();
    showDialog();
    ASSERT_TRUE(tap(*dialog->declineButton()));
    ASSERT_TRUE(runUntilAdvancing([&] { return received("FareSplitDecline").size() == 1; }));
    settle();
    EXPECT_EQ(host->dismissals, 1);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_TRUE(received("FareSplitAccept").empty());
    // Awaited, since the dialog may be gone before the service's record is read.
    EXPECT_TRUE(runUntilAdvancing([&] { return heldEntry().value("status", "") == "Declined"; }));
}

TEST_F(RQFareSplitMapConfirmModalViewTest, AnInvitationWithdrawnByTheInviterGoesWithTheNextPing)
{
    inviteByAnotherRider();
    showDialog();
    ASSERT_EQ(dispatchAs(kInviterToken, "FareSplitUninvite", { { "invitee", "4155550102" } }).value("messageType", ""), "OK");
    // The withdrawal is known only to the service until this rider's next ping, and no button is
    // tapped here.
    refreshRider();
    settle();
    EXPECT_EQ(host->dismissals, 1);
    EXPECT_FALSE(dialog->superview());
}

TEST_F(RQFareSplitMapConfirmModalViewTest, TheDialogGoesByItselfOnceTheInvitationIsNoLongerPending)
{
    struct Case {
        const char* name;
        platform::Json clients;
        int dismissals;
    };
    keepTheSplitAsSet();
    // The first three cases end this rider's pending entry in different ways. In the last one
    // somebody else's entry changes and the rider's own is still pending, so the dialog must stay.
    const Case cases[] = {
        { "accepted elsewhere", platform::Json::array({ inviter, fareSplitAnswerParticipant("Accepted", true, false) }), 1 },
        { "withdrawn", platform::Json::array({ inviter, fareSplitAnswerParticipant("Canceled", true, false) }), 1 },
        { "split over", platform::Json::array(), 1 },
        { "another invitee changed", platform::Json::array({ inviter, invitee, fareSplitAnswerParticipant("Declined", false, false) }), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the pending invitation back, because the round before left the model in its final
        // state.
        setSplit();
        showDialog();
        setSplit(c.clients);
        settle();
        EXPECT_EQ(host->dismissals, c.dismissals);
        // Both directions are checked: a dismissed dialog has left the host's view, and one not
        // dismissed is still in it.
        EXPECT_EQ(dialog->superview() != nullptr, c.dismissals == 0);
    }
}

TEST_F(RQFareSplitMapConfirmModalViewTest, TheAnswerOverTheMapLooksRightOnBothPhones)
{
    // With the split set by hand the service supplies no fee, so it is added here to have the
    // taller panel in the picture.
    invitee["feeString"] = tavo::sandbox::kFareSplitFeeText;
    keepTheSplitAsSet();
    for (const auto size : kPictureSizes) {
        // The screen size comes before showDialog, which takes its frame from the host's bounds.
        useScreen(size);
        setSplit();
        showDialog();
        char name[64];
        // %g drops trailing zeros, so a size of 375 by 667 gives fare_split_answer_375x667.png.
        std::snprintf(name, sizeof name, "fare_split_answer_%gx%g.png", size.width, size.height);
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), name);
    }
}

} // namespace
} // namespace tavo::test
