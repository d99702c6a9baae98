// The arrears modal against the in-process sandbox: the profiles it offers, its header by type and
// profile, paying the first bill, adding a card, the wallet top-up offered once and the hand-back
// of a picked profile.

#include "PaymentScreensFixture.h"

#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQWalletBalanceRequest.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQArrearsViewController.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQTitleBar.h"
#include "sandbox/DispatchService.h"
#include "sandbox/WalletTopUp.h"

#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQArrearsViewController;
using rider::RQPaymentProfile;

// Upper-cases through the current locale, since the mapping of letters can differ by language and
// the header is compared with the result.
std::string arrearsUpper(const std::string& key)
{
    return platform::Locale::current().uppercaseString(rider::localized(key));
}

// What the presenter hears from the modal.
class RecordingArrearsPresenter final : public rider::RQArrearsViewControllerDelegate {
public:
    // Writes the profile's uuid into the call, with "?" for a profile that has none and "none" for
    // a null one. Picks and closings share one list, so a test can check which came first.
    void arrearsViewControllerDidSelectAlternatePaymentProfile(RQArrearsViewController&, const std::shared_ptr<RQPaymentProfile>& profile) override
    {
        calls.push_back("picked " + (profile ? profile->uuid().value_or("?") : "none"));
    }
    void didCloseModalViewController(rider::RQModalViewController&) override { calls.push_back("closed"); }
    void didCancelModalViewController(rider::RQModalViewController&) override { calls.push_back("cancelled"); }
    std::vector<std::string> calls;
};

// Runs the modal on top of root against the sandbox and gives each test three records to compare:
// events for the loading messages and flashes, presenter->calls for what the modal reported, and
// billPayments() for what was sent.
class RQArrearsViewControllerTest : public PaymentScreensFixture {
protected:
    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        rider::RQInstallWalletBalanceRequest();
        // The rider's card as the sandbox keeps it.
        refreshRider();
    }
    void TearDown() override
    {
        // A failed assertion can leave a modal open, so it is dismissed before the base fixture
        // takes its own things down. The check of root covers a setup that did not get that far.
        if (root && root->presentedViewController())
            root->dismissViewControllerAnimated(platform::Animated::No);
        PaymentScreensFixture::TearDown();
    }

    // The modal made from `answer` and presented as the request screen presents it.
    std::shared_ptr<RQArrearsViewController> showArrears(const Json& answer)
    {
        auto arrears = RQArrearsViewController::create(&answer);
        // Set before the modal is presented, so the presenter hears it from the start.
        arrears->setModalDelegate(presenter);
        present(arrears);
        return arrears;
    }
    // The 430 refusal the sandbox gives while the rider owes bills of these amounts.
    Json unpaidBillsAnswer(const std::vector<std::string>& amounts, const std::string& currency = "USD")
    {
        // Gives the sandbox the bills and then reads them back, so the ids in the refusal are ones
        // the sandbox knows when a payment for them arrives.
        EXPECT_TRUE(sandbox.service().setUnpaidBills(kPaymentRiderToken, amounts, currency));
        return Json { { "errorCode", 430 }, { "errorObj", sandbox.service().arrears(kPaymentRiderToken)["bills"] } };
    }
    static Json unavailableAnswer(const std::vector<std::string>& uuids)
    {
        // Starts as an array, so that an empty list of uuids gives [] and not a JSON null. For
        // "paytm-1" the result is [{"id": "paytm-1"}].
        Json list = Json::array();
        for (const auto& uuid : uuids)
            list.push_back(Json { { "id", uuid } });
        return Json { { "errorCode", 431 }, { "errorObj", list } };
    }
    // A finger on the list's row `row`.
    void tapRow(RQArrearsViewController& arrears, int row)
    {
        auto& table = *arrears.cardListView()->tableView();
        // A fatal assertion leaves only this helper, not the test that called it, so the test's
        // own checks still run after a missed tap.
        ASSERT_TRUE(tavo::test::tapRow(table, platform::IndexPath::forItem(row, 0)));
        settle();
    }
    // Waits until the pay-bill call in flight is answered.
    void waitForAnswer()
    {
        // Done when there are as many "hide loading" events as loading messages. With no message
        // shown yet the counts are 0 and 0 and the wait ends at once, so the call must already
        // have raised its message. Clear events only when no call is in flight, or the counts no
        // longer match.
        ASSERT_TRUE(runUntilAdvancing([&] {
            return std::ranges::count(events, std::string("hide loading")) == std::ranges::count_if(events, [](const std::string& e) {
                return e.starts_with("loading ");
            });
        }));
        settle();
    }
    // Picks the bill payments out of the API commands recorded so far, in their order. The record
    // grows through a test, so a loop has to compare with the count it started from.
    std::vector<Json> billPayments() const
    {
        std::vector<Json> payments;
        for (const auto& command : apiCommands()) {
            // The default of an empty text lets a command without an apiUrl be passed over instead
            // of throwing.
            if (command.value("apiUrl", "").starts_with("/client_bills/"))
                payments.push_back(command);
        }
        return payments;
    }
    // A wallet the rider has on the device; the sandbox does not know it and so refuses to charge it.
    static std::shared_ptr<RQPaymentProfile> wallet()
    {
        return RQPaymentProfile::paymentProfileFromJSONDictionary(Json { { "uuid", "paytm-1" }, { "cardType", "Paytm" } });
    }
    static std::vector<std::string> uuidsOf(const rider::RQCardListView::PaymentProfiles& profiles)
    {
        std::vector<std::string> uuids;
        for (const auto& profile : profiles)
            uuids.push_back(profile->uuid().value_or("apple pay"));
        return uuids;
    }

    // The rider's Paytm wallet at the sandbox, holding `rupees`, as the rider's models have it.
    std::shared_ptr<RQPaymentProfile> sandboxWallet(std::int64_t rupees)
    {
        const auto uuid = sandbox.giveWallet(kPaymentRiderToken, rupees);
        if (!uuid)
            return nullptr;
        // The sandbox now has the wallet but the rider's models do not; the refresh brings it over
        // before the lookup. The returned object is the rider's own, which rowOf relies on.
        refreshRider();
        return rider::RQSharedRider()->paymentProfileForUUID(*uuid);
    }
    // Finds the profile by pointer, not by uuid, so it has to be the object the list itself holds.
    // A profile that is not listed gives the number of profiles, which is the index of the add
    // row.
    static int rowOf(RQArrearsViewController& arrears, const std::shared_ptr<RQPaymentProfile>& profile)
    {
        const auto& offered = arrears.cardListView()->paymentProfiles();
        return static_cast<int>(std::ranges::find(offered, profile) - offered.begin());
    }

    // What the sandbox answers when a wallet holds less than the bill; the tests expect it flashed
    // word for word.
    const std::string kWalletShortMessage = "Your Paytm wallet does not hold enough to pay this bill. Please add money.";
    std::shared_ptr<RecordingArrearsPresenter> presenter = std::make_shared<RecordingArrearsPresenter>();
};

TEST_F(RQArrearsViewControllerTest, OffersTheRidersProfilesWithoutTheWalletSheetAndTheUnavailableOnes)
{
    const auto card = profileAt(0);
    ASSERT_TRUE(card);
    auto paytm = wallet();
    // The Apple Pay profile stands between the two others, so leaving it out must also keep the
    // order of the rest.
    rider::RQSharedRider()->setPaymentProfiles(
        rider::RQRider::PaymentProfiles { card, rider::RQApplePayPaymentProfile::sharedInstance(), paytm });

    auto unpaid = showArrears(unpaidBillsAnswer({ "12.50" }));
    EXPECT_EQ(unpaid->arrearsType(), 0u);
    EXPECT_EQ(uuidsOf(unpaid->cardListView()->paymentProfiles()), (std::vector<std::string> { *card->uuid(), "paytm-1" }));
    EXPECT_TRUE(unpaid->cardListView()->showsAddButton());
    // The same root presents the next modal, so this one has to go first.
    root->dismissViewControllerAnimated(platform::Animated::No);

    // A named profile the rider does not have adds nothing.
    auto unavailable = showArrears(unavailableAnswer({ "paytm-1", "gone" }));
    EXPECT_EQ(unavailable->arrearsType(), 1u);
    // Two ids were named and one profile comes back: "gone" matches nothing. The other is the
    // rider's own object, not a copy built from the answer.
    ASSERT_EQ(unavailable->unavailablePaymentProfiles().size(), 1u);
    EXPECT_EQ(unavailable->unavailablePaymentProfiles()[0], paytm);
    EXPECT_EQ(uuidsOf(unavailable->cardListView()->paymentProfiles()), (std::vector<std::string> { *card->uuid() }));
}

TEST_F(RQArrearsViewControllerTest, TheHeaderSaysWhatIsWrongByTypeAndProfile)
{
    const auto card = profileAt(0);
    ASSERT_TRUE(card);
    auto paytm = wallet();
    // The selected profile matters to the bill cases and the unavailable list to the others; title
    // and caption are localization keys, while message is the finished text.
    struct Case {
        const char* name;
        bool unpaidBills;
        std::shared_ptr<RQPaymentProfile> selected; // The rider's last choice.
        std::vector<std::string> unavailable;       // For type 1.
        std::string title;
        std::string message;
        double fontSize;
        std::string caption;
    };
    const auto cardText = card->longDescription();
    // With bills, a wallet chosen last gives the vague wording at size 16, and a card is named in
    // the message at size 12. With unavailable profiles the message names the first one listed,
    // the wallet, even when the card is unavailable too; the caption turns to adding a card once
    // nothing is left to pick.
    const Case cases[] = {
        { "bills, a wallet chosen", true, paytm, {}, "arrears_title_vague_payment_needed",
            rider::localized("arrears_msg_vague_pay_balance"), 16, "select_card" },
        { "bills, a card chosen", true, card, {}, "arrears_title", rider::localized("arrears_msg_general", { cardText }), 12,
            "select_card" },
        { "a profile unavailable, another offered", false, card, { "paytm-1" }, "arrears_title_vague",
            rider::localized("arrears_msg_vague", { paytm->longDescription() }), 12, "select_card" },
        { "every profile unavailable", false, card, { "paytm-1", *card->uuid() }, "arrears_title_vague_no_card",
            rider::localized("arrears_msg_vague_no_card", { paytm->longDescription() }), 12, "add_credit_card" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Profiles and last choice are put in place before the modal is made, as its header
        // depends on both.
        rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { card, paytm });
        rider::RQSharedRider()->setLastSelectedPaymentProfileUUID(c.selected->uuid());
        auto arrears = showArrears(c.unpaidBills ? unpaidBillsAnswer({ "12.50" }) : unavailableAnswer(c.unavailable));

        EXPECT_EQ(arrears->title(), arrearsUpper(c.title));
        EXPECT_EQ(arrears->descriptionLabel()->text(), c.message);
        EXPECT_EQ(arrears->descriptionLabel()->font().size(), c.fontSize);
        EXPECT_EQ(arrears->cardSelectLabel()->textLabel()->text(), arrearsUpper(c.caption));
        // The header follows its text: the amount 24 points below the description, the caption 26
        // below the amount (or the description), 13 points to spare.
        const double description = arrears->descriptionLabel()->frame().maxY();
        EXPECT_LT(arrears->descriptionLabel()->frame().height(), 100);
        // Holds the bottom edge of whatever stands directly above the caption: the description, or
        // the amount when there is one.
        double above = description;
        if (c.unpaidBills) {
            ASSERT_TRUE(arrears->priceLabel());
            EXPECT_EQ(arrears->priceLabel()->text(), "$12.50");
            EXPECT_EQ(arrears->priceLabel()->frame().y(), description + 24);
            above = arrears->priceLabel()->frame().maxY();
        } else {
            // Without bills there is no amount label at all, not a hidden one, so the pointer has
            // to be checked before use.
            EXPECT_FALSE(arrears->priceLabel());
        }
        EXPECT_EQ(arrears->cardSelectLabel()->frame().y(), above + 26);
        EXPECT_EQ(arrears->tableHeaderView()->frame().height(), arrears->cardSelectLabel()->frame().maxY() + 13);
        EXPECT_EQ(arrears->cardListView()->tableView()->tableHeaderView(), arrears->tableHeaderView());
        root->dismissViewControllerAnimated(platform::Animated::No);
    }
}

TEST_F(RQArrearsViewControllerTest, PaysTheFirstBillWithThePickedCardAndClosesWithSuccess)
{
    // With a second card, row 1 differs from row 0, so the payment shows that the picked card is
    // used and not just the first.
    addSecondCard();
    const auto second = profileAt(1);
    auto arrears = showArrears(unpaidBillsAnswer({ "12.50", "3" }));
    // Read before the tap, because a paid bill leaves the sandbox's list and the other would then
    // stand first.
    const auto firstBill = sandbox.service().arrears(kPaymentRiderToken)["bills"][0]["id"].get<std::int64_t>();

    tapRow(*arrears, 1);
    waitForAnswer();

    const auto payments = billPayments();
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].value("apiMethod", ""), "PUT");
    EXPECT_EQ(payments[0].value("apiUrl", ""), "/client_bills/" + std::to_string(firstBill));
    EXPECT_EQ(payments[0]["apiParameters"].value("payment_profile_id", ""), *second->uuid());
    EXPECT_EQ(payments[0]["apiParameters"].value("token", ""), kPaymentRiderToken);
    // One loading message, its end, then the flash. The closing 1 goes with success here; the
    // failures in the other tests end in 2.
    EXPECT_EQ(events, (std::vector<std::string> { "loading " + rider::localized("loading"), "hide loading",
                          "flash " + rider::localized("success") + " 1" }));
    EXPECT_EQ(arrears->arrearsSelectedPaymentProfile(), second);
    // Only the first bill is paid; the modal closes even though another is owed.
    EXPECT_EQ(presenter->calls, (std::vector<std::string> { "closed" }));
    // Of the bills for 12.50 and 3 the first is gone, from the modal's own list as well as from
    // the sandbox's.
    EXPECT_EQ(arrears->unpaidBills().size(), 1u);
    EXPECT_EQ(sandbox.service().arrears(kPaymentRiderToken)["bills"].size(), 1u);
}

TEST_F(RQArrearsViewControllerTest, ARefusedPaymentFlashesWhyAndKeepsTheModalOpen)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string flash;
    };
    // An error inside the service's answer is flashed with its own message. The "Busy" of a
    // dispatch Error is not shown; it gives the general failure text, just as a server error
    // without an answer does.
    const Case cases[] = {
        { "the service's message",
            [&] { ASSERT_TRUE(sandbox.service().setUnavailablePaymentProfiles(kPaymentRiderToken, { *profileAt(0)->uuid() })); },
            "That payment method cannot be used right now." },
        { "a dispatch Error", [&] { sandbox.failNext("ApiCommand", { sandbox::FaultKind::Error, 0, "Busy" }); },
            rider::localized("failure") },
        { "no answer", [&] { sandbox.failNext("ApiCommand", { sandbox::FaultKind::ServerError, 500, "", 0 }); },
            rider::localized("failure") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sandbox.service().setUnavailablePaymentProfiles(kPaymentRiderToken, {}));
        auto arrears = showArrears(unpaidBillsAnswer({ "12.50" }));
        events.clear();
        presenter->calls.clear();
        // Arranged once the modal is open, so the fault is waiting for the payment that the tap
        // below sends.
        c.arrange();
        tapRow(*arrears, 0);
        waitForAnswer();
        // The next case starts from a fresh sandbox. Seeding follows the reset because the reset
        // takes the rider with it, and the next bills are set under the same token. The checks
        // below read events and the modal, which the reset leaves as they were.
        sandbox.reset();
        ASSERT_TRUE(sandbox.seedRider(kPaymentRiderToken));

        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "flash " + c.flash + " 2");
        EXPECT_TRUE(presenter->calls.empty()) << ::testing::PrintToString(presenter->calls);
        EXPECT_EQ(arrears->unpaidBills().size(), 1u);
        // The root presents the modal, and the modal must present nothing: a top-up is offered for
        // a wallet, not for a card.
        EXPECT_FALSE(root->presentedViewController()->presentedViewController()) << "a card is not topped up";
        root->dismissViewControllerAnimated(platform::Animated::No);
    }
}

TEST_F(RQArrearsViewControllerTest, NothingPayableFlashesAFailureAndSendsNothing)
{
    struct Case {
        const char* name;
        Json answer;
    };
    // Either there is no bill to pay, or the first bill has no usable id. A text is not accepted
    // as an id, so "(null)" does not end up in the address of a call.
    const Case cases[] = {
        { "a 430 without bills", Json { { "errorCode", 430 } } },
        { "a bill without an id", Json::parse(R"({"errorCode": 430, "errorObj": [{"client_transaction": {"amount": "5"}}]})") },
        { "a bill whose id is text", Json::parse(R"json({"errorCode": 430, "errorObj": [{"id": "(null)"}]})json") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto arrears = showArrears(c.answer);
        tapRow(*arrears, 0);
        // The whole list is compared, so it also shows that no loading message came up: the modal
        // gives up before it starts a call.
        EXPECT_EQ(events, (std::vector<std::string> { "flash " + rider::localized("failure") + " 2" }));
        EXPECT_TRUE(presenter->calls.empty());
        root->dismissViewControllerAnimated(platform::Animated::No);
    }
    // Checked once after the loop, as the record of commands covers all three cases.
    EXPECT_TRUE(billPayments().empty());
}

TEST_F(RQArrearsViewControllerTest, WithoutBillsTheAmountIsZeroWithoutACurrencySymbol)
{
    auto arrears = showArrears(Json { { "errorCode", 430 } });
    // The expected text is built with the same locale and an empty symbol, so the test follows the
    // locale's way of writing zero.
    platform::NumberFormatter zero(platform::NumberFormatter::Style::Currency, platform::Locale::current().identifier());
    zero.setCurrencySymbol("");
    EXPECT_EQ(arrears->priceLabel()->text(), zero.format(0).value_or("?"));
    EXPECT_EQ(arrears->priceLabel()->text().find('$'), std::string::npos);
}

TEST_F(RQArrearsViewControllerTest, ARefusedWalletIsOfferedATopUpOnceAndClosingItPaysAgain)
{
    // The wallet holds 50 rupees against a bill of 250.10, so the sandbox is bound to refuse the
    // payment.
    auto paytm = sandboxWallet(50);
    ASSERT_TRUE(paytm);
    auto arrears = showArrears(unpaidBillsAnswer({ "250.10" }, "INR"));
    // A wallet chosen last: the rider is asked for the balance in bigger words.
    EXPECT_EQ(arrears->title(), arrearsUpper("arrears_title_vague_payment_needed"));

    tapRow(*arrears, rowOf(*arrears, paytm));
    waitForAnswer();
    ASSERT_EQ(billPayments().size(), 1u);
    EXPECT_EQ(events.back(), "flash " + kWalletShortMessage + " 2");
    auto topUp = std::dynamic_pointer_cast<rider::RQAddMoneyViewController>(arrears->presentedViewController());
    ASSERT_TRUE(topUp);
    EXPECT_EQ(topUp->paymentProfile(), paytm);
    // 250.10 rounded up to whole units is 251, used both as the least amount and as the one filled
    // in.
    EXPECT_EQ(topUp->minimumBalance(), 251);
    EXPECT_EQ(topUp->defaultBalance(), 251);
    EXPECT_TRUE(topUp->isInArrears());
    EXPECT_EQ(topUp->delegate().lock(), arrears);
    // Set with the first offer; after the second refusal below, no top-up is presented any more.
    EXPECT_TRUE(arrears->hasSeenAddFunds());

    // Leaving the top-up tries the same wallet again at once; a second refusal only flashes.
    ASSERT_TRUE(tap(*topUp->titleBar()->leftButton()));
    waitForAnswer();
    EXPECT_EQ(billPayments().size(), 2u);
    EXPECT_EQ(billPayments()[1]["apiParameters"].value("payment_profile_id", ""), *paytm->uuid());
    EXPECT_FALSE(arrears->presentedViewController());
    EXPECT_EQ(events.back(), "flash " + kWalletShortMessage + " 2");
    EXPECT_TRUE(presenter->calls.empty());
    EXPECT_EQ(arrears->unpaidBills().size(), 1u);
}

TEST_F(RQArrearsViewControllerTest, AFinishedTopUpPaysAgainOnlyWithoutAnError)
{
    // The failed deposit runs first; both rounds use the same sandbox, so counts and records are
    // brought back to a known state inside the loop.
    for (const bool failed : { true, false }) {
        SCOPED_TRACE(failed ? "the deposit failed" : "the deposit went through");
        auto paytm = sandboxWallet(50);
        ASSERT_TRUE(paytm);
        // Payments from the first round are still in the record, so this round is measured from
        // here.
        const auto before = billPayments().size();
        events.clear();
        presenter->calls.clear();
        auto arrears = showArrears(unpaidBillsAnswer({ "99.50" }, "INR"));
        tapRow(*arrears, rowOf(*arrears, paytm));
        waitForAnswer();
        auto topUp = std::dynamic_pointer_cast<rider::RQAddMoneyViewController>(arrears->presentedViewController());
        ASSERT_TRUE(topUp);
        // 99.50 rounds up to 100, which is also what the rider deposits below.
        EXPECT_EQ(topUp->minimumBalance(), 100);

        // The rider deposits the amount due on the provider's page, or declines there.
        ASSERT_TRUE(tap(*topUp->addButton()));
        ASSERT_TRUE(finishDeposit(topUp->webView(), failed ? "Decline" : "Pay"));
        // After a declined deposit no payment is sent again, so there is no answer to wait for.
        if (!failed)
            waitForAnswer();
        settle();
        EXPECT_FALSE(std::dynamic_pointer_cast<rider::RQAddMoneyViewController>(arrears->presentedViewController()));
        // The first, refused payment counts in both rounds; a deposit that went through adds the
        // second try.
        EXPECT_EQ(billPayments().size(), before + (failed ? 1 : 2));
        if (failed) {
            EXPECT_TRUE(presenter->calls.empty());
        } else {
            EXPECT_EQ(events.back(), "flash " + rider::localized("success") + " 1");
            EXPECT_EQ(presenter->calls, (std::vector<std::string> { "closed" }));
            // The wallet held 50, took in 100 and paid a bill of 99.50; its balance in whole
            // rupees reads 50 again.
            EXPECT_EQ(sandbox.wallets().balance(kPaymentRiderToken, *paytm->uuid()), std::optional<std::int64_t>(50));
        }
        root->dismissViewControllerAnimated(platform::Animated::No);
        // Clears what the declined round left unpaid, so the next round begins without an old
        // bill.
        ASSERT_TRUE(sandbox.service().setUnpaidBills(kPaymentRiderToken, {}, ""));
    }
}

TEST_F(RQArrearsViewControllerTest, AnUnavailableProfileIsReplacedByThePickedOneHandedBack)
{
    addSecondCard();
    const auto first = profileAt(0);
    const auto second = profileAt(1);
    auto arrears = showArrears(unavailableAnswer({ *first->uuid() }));
    ASSERT_EQ(arrears->cardListView()->paymentProfiles().size(), 1u);

    // Row 0 is now the second card, because the unavailable first one is not listed.
    tapRow(*arrears, 0);
    // The pick is reported before the closing, so the presenter has the new profile by the time
    // the modal says it is done. Nothing is paid here: the checks below find neither a bill
    // command nor a loading message.
    EXPECT_EQ(presenter->calls, (std::vector<std::string> { "picked " + *second->uuid(), "closed" }));
    EXPECT_EQ(arrears->arrearsSelectedPaymentProfile(), second);
    EXPECT_TRUE(billPayments().empty());
    EXPECT_TRUE(events.empty()) << ::testing::PrintToString(events);
}

TEST_F(RQArrearsViewControllerTest, TheAddRowOpensTheModalAddCardAndANewCardIsListed)
{
    for (const bool paytmEnabled : { false, true }) {
        SCOPED_TRACE(paytmEnabled ? "wallets offered" : "no wallets");
        rider::RQAppConfigRider::sharedInstance()->setEnablePaytm(paytmEnabled);
        auto arrears = showArrears(unpaidBillsAnswer({ "12.50" }));
        // The add row follows the last profile, so its index equals the number of profiles.
        const int addRow = static_cast<int>(arrears->cardListView()->paymentProfiles().size());
        tapRow(*arrears, addRow);
        auto addCard = std::dynamic_pointer_cast<rider::RQModalAddCardViewController>(arrears->presentedViewController());
        ASSERT_TRUE(addCard);
        EXPECT_FALSE(addCard->showsFooterText());
        // The link to other payment methods is expected exactly when wallets are switched off.
        EXPECT_EQ(addCard->showsOtherPaymentMethod(), !paytmEnabled);
        // The add-card modal reports to the arrears modal, not to the presenter, so closing it
        // leads back here with nothing presented on top.
        EXPECT_EQ(addCard->modalDelegate().lock(), arrears);

        addCard->closeModalViewController();
        settle();
        EXPECT_FALSE(arrears->presentedViewController());
        root->dismissViewControllerAnimated(platform::Animated::No);
    }
    // The configuration is a shared instance that outlives the loop, so the switch goes back to
    // off for what follows.
    rider::RQAppConfigRider::sharedInstance()->setEnablePaytm(false);

    // A card added meanwhile arrives with the rider's next change and is offered at once.
    auto arrears = showArrears(unpaidBillsAnswer({ "12.50" }));
    EXPECT_EQ(arrears->cardListView()->paymentProfiles().size(), 1u);
    // The same modal goes from one profile to two without being opened again, so it has to follow
    // the rider's changes while it is shown.
    addSecondCard();
    EXPECT_EQ(arrears->cardListView()->paymentProfiles().size(), 2u);
}

TEST_F(RQArrearsViewControllerTest, TheCloseButtonTellsThePresenter)
{
    auto arrears = showArrears(unpaidBillsAnswer({ "12.50" }));
    ASSERT_TRUE(tap(*arrears->titleBar()->rightButton()));
    // The close button counts as closing and not as cancelling, and it picks no profile.
    EXPECT_EQ(presenter->calls, (std::vector<std::string> { "closed" }));
    EXPECT_EQ(arrears->titleBar()->rightButton()->accessibilityIdentifier(), RQArrearsViewController::kCloseAccessibilityIdentifier);
}

TEST_F(RQArrearsViewControllerTest, Snapshots)
{
    // The second card gives both pictures a row to show, since the last one takes the first card
    // out of the list.
    addSecondCard();
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        // The screen is set before the modal is made, so the layout starts from the right size.
        useScreen(size);
        auto unpaid = showArrears(unpaidBillsAnswer({ "12.50" }));
        // The window is laid out first and the table after it, so the rows are placed within the
        // table's final size before the picture is taken.
        window->layoutIfNeeded();
        unpaid->cardListView()->tableView()->layoutIfNeeded();
        expectLooksLikeAtScreenSize(*platform::Renderer::renderView(*unpaid->view()), snapshotsBeside(__FILE__), "arrears_unpaid_bill");
        root->dismissViewControllerAnimated(platform::Animated::No);
    }
    // The loop leaves the last picture size behind; the remaining picture has one fixed file name
    // and so needs one fixed screen.
    useScreen(platform::Screen::kSize375x667);

    auto unavailable = showArrears(unavailableAnswer({ *profileAt(0)->uuid() }));
    window->layoutIfNeeded();
    unavailable->cardListView()->tableView()->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderView(*unavailable->view()), snapshotsBeside(__FILE__), "arrears_unavailable_profile.png");
}

} // namespace
} // namespace tavo::test
