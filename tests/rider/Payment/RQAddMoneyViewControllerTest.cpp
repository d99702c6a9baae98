// The wallet top-up screen against the in-process sandbox over real HTTP: the amount rules, the
// too-small alert, one deposit request at a time, the deposit answers it cannot use, the
// provider's page in the web view with its handshake, and the balance raised by a paid deposit.

#include "PaymentScreensFixture.h"

#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Networking/RQWalletBalanceRequest.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"
#include "sandbox/WalletTopUp.h"

#include "support/Taps.h"
#include "support/LocalHttpServer.h"
#include "support/Snapshots.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"

namespace tavo::test {
namespace {

using rider::RQAddMoneyViewController;
using Action = RQAddMoneyViewController::NavigationAction;

// This is the single character U+20A8. The "₹" in the balance cases is U+20B9 and comes from the
// answer's own display text, so the two signs must not be unified here: this one marks texts the
// screen composes itself.
const std::string kRupee = "\u20A8";

// Keeps the calls in order, so a test that compares the whole list also notices a missing,
// repeated or extra call.
struct TopUpDelegate final : rider::RQAddMoneyViewControllerDelegate {
    void addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController&) override { calls.push_back("close"); }
    void addMoneyViewControllerDidFinishAdding(RQAddMoneyViewController&, bool success, const platform::Error* error) override
    {
        calls.push_back(success ? "success" : "failure");
        // Written again at each finish. A null error leaves it empty, which keeps "no error" apart
        // from an error whose code is 0, as a failure status without a number gives.
        errorCode = error ? std::optional(error->code) : std::nullopt;
    }
    std::vector<std::string> calls;
    std::optional<long> errorCode;
};

// Every test here starts with a rider who owns one wallet holding 50 at the sandbox. Tests open
// the screen with open(), act through type() and tap(), and then compare the recorded traces: the
// inherited events and alerts(), the analytics names, the delegate's calls and the sandbox's own
// count and balance.
class RQAddMoneyViewControllerTest : public PaymentScreensFixture {
protected:
    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        rider::RQInstallWalletBalanceRequest();
        // Only the name is kept; the event type is dropped. Tests count whole names, so a name
        // that is the beginning of a longer one is counted apart from it.
        rider::RQAnalyticsRiderSeam::shared().registerEvent
            = [this](rider::RQAnalyticsEventType, const std::string& name) { analytics.push_back(name); };
        // The wallet has to exist at the sandbox before refreshRider(), since the loop below looks
        // for it among the profiles of the refreshed rider. The assertion comes before the
        // dereference because an empty optional must not be read; a fatal failure in SetUp also
        // keeps the test body from running.
        auto uuid = sandbox.giveWallet(kPaymentRiderToken, 50);
        ASSERT_TRUE(uuid);
        walletUuid = *uuid;
        refreshRider();
        // The wallet is recognised by its dynamic type, not by its UUID. With several of that type
        // the last one would be taken.
        for (const auto& profile : *rider::RQSharedRider()->paymentProfiles()) {
            if (std::dynamic_pointer_cast<rider::RQPaytmPaymentProfile>(profile))
                wallet = profile;
        }
        ASSERT_TRUE(wallet);
    }

    // The screen for the wallet, presented, its balance answered.
    std::shared_ptr<RQAddMoneyViewController> open(const std::function<void(RQAddMoneyViewController&)>& before = {})
    {
        auto screen = RQAddMoneyViewController::create(wallet);
        screen->setDelegate(delegate);
        // Runs after creation and before presentation, so a test can set the minimum, the default
        // amount or the arrears state before the screen appears. The check is needed because
        // calling an empty std::function throws.
        if (before)
            before(*screen);
        present(screen);
        // A screen without a balance label has nothing to wait for. Otherwise "---" stands until
        // an amount is known. The result of the wait is not checked, so a balance that stays "---"
        // shows up only in a later expectation.
        if (screen->balanceAmountLabel())
            runUntil([&] { return screen->balanceAmountLabel()->text() != "---"; });
        settle();
        return screen;
    }
    // Enters the text one char at a time, so the field sees a separate edit for each digit, unlike
    // setText(), which replaces the whole text. It suits ASCII only: a multi-byte UTF-8 character
    // would arrive in pieces.
    void type(RQAddMoneyViewController& screen, const std::string& text)
    {
        for (char c : text)
            screen.moneyInputTextField()->insertText(std::string(1, c));
    }
    void tap(const std::shared_ptr<rider::RQButton>& button)
    {
        // The qualified name is required: inside the class this member hides the free function of
        // the same name.
        EXPECT_TRUE(tavo::test::tap(*button));
        runPending();
    }
    // The deposit page (or whatever the web view shows) has loaded and slid over the form.
    bool pageShown(RQAddMoneyViewController& screen)
    {
        // Both conditions are needed. Before the first load the web view is not loading either,
        // and a request alone says nothing about the page having arrived.
        const bool loaded = runUntilAdvancing([&] {
            return screen.webView()->request() && !screen.webView()->isLoading();
        });
        settle();
        // Read after settle(), when the slide has ended. The form is covered once the web view's
        // top edge meets the bottom of the title bar.
        return loaded && screen.webView()->frame().y() == rider::RQTitleBar::height();
    }
    std::string walletUuid;
    std::shared_ptr<rider::RQPaymentProfile> wallet;
    // Shared by all screens a test opens, so their calls end up in one list. Tests that run
    // several cases clear it between them.
    std::shared_ptr<TopUpDelegate> delegate = std::make_shared<TopUpDelegate>();
    std::vector<std::string> analytics;
};

TEST(RQAddMoneyAmountText, IntegerValueSaturatesInsteadOfOverflowing)
{
    // Leading spaces are skipped and reading stops at the first character that does not belong to
    // the integer: "  42abc" gives 42 and "12.9" gives 12. Text without a number gives 0, and
    // values beyond int stop at its limits. The lowest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int by itself.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        { "", 0 },
        { "500", 500 },
        { "  42abc", 42 },
        { "12.9", 12 },
        { "-7", -7 },
        { "abc", 0 },
        { "2147483647", 2147483647 },
        { "99999999999999999999999999", 2147483647 },
        { "-99999999999999999999999999", -2147483647 - 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RQAddMoneyViewController::integerValueOfAmountText(c.text), c.value) << c.text;
    // A whole amount is written without a decimal point, a fraction keeps its digits. The preset
    // cases further down rely on this: 500 + 500 must show "1000", and 12.5 + 100 must show
    // "112.5".
    EXPECT_EQ(RQAddMoneyViewController::amountText(600), "600");
    EXPECT_EQ(RQAddMoneyViewController::amountText(112.5), "112.5");
}

TEST(RQAddMoneyBalanceText, TheBalanceRowShowsWhatTheAnswerGives)
{
    using platform::Json;
    // A non-empty display text wins and is shown unchanged. If it is empty, missing or not a
    // string, like the number 7, the amount follows the rupee sign, whether it came as a number or
    // as a string. Without an amount the row keeps "---".
    const struct {
        std::optional<Json> amount;
        std::optional<Json> displayAmount;
        std::string shown;
    } cases[] = {
        { Json(12.5), Json("₹12.50"), "₹12.50" },
        { Json(12.5), Json(""), kRupee + "12.5" },
        { Json(40), std::nullopt, kRupee + "40" },
        { Json("40"), Json(7), kRupee + "40" },
        { Json(nullptr), Json(nullptr), "---" },
        { std::nullopt, std::nullopt, "---" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RQAddMoneyViewController::balanceText(c.amount, c.displayAmount), c.shown) << c.shown;
}

TEST_F(RQAddMoneyViewControllerTest, TypingAndPresetsKeepTheAmountWithinTheMaximum)
{
    auto screen = open();
    // The 50 given in SetUp, fetched over HTTP. The answer had no usable display text, or the sign
    // would not be the screen's own.
    EXPECT_EQ(screen->balanceAmountLabel()->text(), kRupee + "50");
    // An edit: type (digits), paste, "<" a deletion, or "+N" the N-th preset.
    const struct {
        const char* name;
        const char* start;
        std::vector<std::string> edits;
        const char* shown;
        bool addEnabled;
    } cases[] = {
        { "typed digits", "", { "5", "0" }, "50", true },
        { "a preset on an empty field", "", { "+2" }, "500", true },
        { "the same preset again, without a decimal point", "", { "+2", "+2" }, "1000", true },
        { "a preset that would pass the maximum", "9800", { "+2" }, "10000", true },
        { "a digit past the maximum", "10000", { "1" }, "10000", true },
        { "a long digit string pasted", "", { "paste:99999999999999999999999" }, "10000", true },
        { "the last character deleted", "5", { "<" }, "", false },
        { "a preset after the field was emptied", "5", { "<", "+1" }, "100", true },
        { "a preset on a fraction", "12.5", { "+1" }, "112.5", true },
    };
    // One screen serves all cases, and each case first overwrites the field. The maximum is 10000:
    // 9800 plus the 500 preset would be 10300 and is held at 10000, a further "1" on 10000 is not
    // taken, and a pasted number far too long for an int also ends at 10000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& field = *screen->moneyInputTextField();
        // The start text is put in directly; the edits then go through the field's input methods
        // or the preset buttons, which is where the limit is being tested.
        field.setText(c.start);
        field.becomeFirstResponder();
        for (const auto& edit : c.edits) {
            // The markers are tested before plain typing, so an edit that is "<" or begins with
            // "+" cannot stand for typed text. "+2" becomes index 1, the 500 preset.
            if (edit == "<")
                field.deleteBackward();
            else if (edit.starts_with("+"))
                tap(screen->amountButtons()[std::stoul(edit.substr(1)) - 1]);
            else if (edit.starts_with("paste:"))
                field.paste(edit.substr(6));
            else
                type(*screen, edit);
        }
        EXPECT_EQ(field.text(), c.shown);
        EXPECT_EQ(screen->addButton()->isEnabled(), c.addEnabled);
    }
    // Typing and presets alone must not send anything. The count is taken at the sandbox, after
    // all cases.
    EXPECT_EQ(sandbox.wallets().depositsMade(), 0);
}

// No amounts are set before presentation, so this pins what the screen uses on its own: presets of
// 100, 500 and 1000 and a minimum of 100.
TEST_F(RQAddMoneyViewControllerTest, TheDefaultAmountsOfferThePresetsAndTheMinimumAlert)
{
    auto screen = open();
    std::vector<std::string> titles;
    // A button without a title yields an empty string, which fails the comparison below instead of
    // reading an empty optional.
    for (const auto& button : screen->amountButtons())
        titles.push_back(button->titleForState(platform::ControlState::Normal).value_or(""));
    EXPECT_EQ(titles, (std::vector<std::string> { "+ " + kRupee + "100", "+ " + kRupee + "500", "+ " + kRupee + "1000" }));
    EXPECT_EQ(screen->minimumBalanceAmountLabel()->text(), kRupee + "100");

    // 50 is below the minimum, yet the add button is enabled for it, as the typing cases show. The
    // minimum is therefore enforced on the tap, by the alert.
    type(*screen, "50");
    tap(screen->addButton());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], (std::vector<std::string> { rider::localized("add_money_not_enough_message", { kRupee + "100" }), rider::localizedCapitals("ok") }));
    tapAlertButton(rider::localized("ok"));
    EXPECT_TRUE(alerts().empty());
    // This event belongs to the arrears state alone; the next test expects it once for the same
    // kind of tap.
    EXPECT_EQ(std::ranges::count(analytics, "arrears_wallet_add_funds_insufficient"), 0);
    EXPECT_EQ(sandbox.wallets().depositsMade(), 0);
}

// The same too-small tap as above, but in arrears: the message is a different one, it names the
// 251 due, and the event is recorded.
TEST_F(RQAddMoneyViewControllerTest, InArrearsTheMinimumIsTheAmountDueAndTheAlertSaysSo)
{
    auto screen = open([](RQAddMoneyViewController& s) {
        s.setMinimumBalance(251);
        s.setDefaultBalance(251);
        s.setIsInArrears(true);
    });
    EXPECT_EQ(screen->moneyInputTextField()->text(), "251");
    EXPECT_EQ(screen->minimumBalanceAmountLabel()->text(), kRupee + "251");

    // 200 would pass the default minimum of 100; it fails here because the minimum was set to 251.
    screen->moneyInputTextField()->setText("200");
    tap(screen->addButton());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], (std::vector<std::string> { rider::localized("add_money_not_enough_message_arrears", { kRupee + "251" }), rider::localizedCapitals("ok") }));
    EXPECT_EQ(std::ranges::count(analytics, "arrears_wallet_add_funds_insufficient"), 1);
    EXPECT_EQ(sandbox.wallets().depositsMade(), 0);

    // Setting the default amount on the loaded screen rewrites the field at once.
    screen->setDefaultBalance(std::nullopt);
    EXPECT_EQ(screen->moneyInputTextField()->text(), "");
}

TEST(RQAddMoneyNavigation, EachLinkOfTheDepositPageIsDecided)
{
    // For the native add_funds_response link the status comes from the query or else from the
    // path. No status, 200 or "success" in the letter cases shown mean success, another status
    // means failure. Other native links, and the form without slashes, are ignored. Web pages load
    // over https, while plain http is accepted only for loopback hosts; a name that merely begins
    // with a loopback address is refused, as are the other schemes.
    const struct {
        const char* url;
        Action action;
        std::optional<std::string> status;
    } cases[] = {
        { "native://add_funds_response", Action::AddFundsSucceeded, std::nullopt },
        { "native://add_funds_response?status=200", Action::AddFundsSucceeded, "200" },
        { "native://add_funds_response?status=SUCCESS", Action::AddFundsSucceeded, "SUCCESS" },
        { "native://add_funds_response/success", Action::AddFundsSucceeded, "success" },
        { "native://add_funds_response?status=failure", Action::AddFundsFailed, "failure" },
        { "native://add_funds_response?order=7&status=402", Action::AddFundsFailed, "402" },
        { "native://add_funds_response/declined", Action::AddFundsFailed, "declined" },
        { "native://accept_surge?status=success", Action::Ignore, std::nullopt },
        { "native:add_funds_response", Action::Ignore, std::nullopt },
        { "https://provider.example/pay?step=2", Action::Load, std::nullopt },
        { "http://127.0.0.1:8080/wallet-provider/pay", Action::Load, std::nullopt },
        { "http://localhost/pay", Action::Load, std::nullopt },
        { "http://127.1.2.3:9/pay", Action::Load, std::nullopt },
        { "http://provider.example/pay", Action::Refuse, std::nullopt },
        { "http://127.0.0.1.provider.example/pay", Action::Refuse, std::nullopt },
        { "file:///etc/passwd", Action::Refuse, std::nullopt },
        { "javascript:alert(1)", Action::Refuse, std::nullopt },
        { "about:blank", Action::Refuse, std::nullopt },
        { "tel:+15550100", Action::Refuse, std::nullopt },
    };
    for (const auto& c : cases) {
        // The decision depends on the URL alone, so neither a screen nor the fixture is needed.
        const auto decision = RQAddMoneyViewController::decisionForNavigation(c.url);
        EXPECT_EQ(decision.action, c.action) << c.url;
        EXPECT_EQ(decision.status, c.status) << c.url;
    }
}

// Carries the decisions of the previous test on to what the rider and the delegate notice. The web
// view's callback is called directly, so no page has to load and one screen can serve all cases.
TEST_F(RQAddMoneyViewControllerTest, TheHandshakeTellsTheDelegateHowTheDepositEnded)
{
    auto screen = open();
    const struct {
        const char* url;
        // The callback's return value: true lets the web view go on to the page. Success, failure
        // and ignored links all return false, because the native scheme is a message to the screen
        // and not a page.
        bool loads;
        std::vector<std::string> events; // Flashes.
        std::vector<std::string> calls;  // To the delegate.
        // A numeric failure status becomes the error's code, 402 for "402"; the word "failure" has
        // no number and gives 0. Success passes no error at all.
        std::optional<long> errorCode;
    } cases[] = {
        { "native://add_funds_response", false, { "flash " + rider::localizedCapitals("success") + " 1" }, { "success" }, std::nullopt },
        { "native://add_funds_response?status=200", false, { "flash " + rider::localizedCapitals("success") + " 1" }, { "success" },
            std::nullopt },
        { "native://add_funds_response?status=failure", false, { "flash " + rider::localized("failure") + " 2" }, { "failure" }, 0 },
        { "native://add_funds_response?status=402", false, { "flash " + rider::localized("failure") + " 2" }, { "failure" }, 402 },
        { "native://somewhere_else", false, {}, {}, std::nullopt },
        { "https://provider.example/next", true, {}, {}, std::nullopt },
        { "file:///etc/passwd", false, {}, {}, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The traces outlive a case, and opening the screen may have added to them, so each case
        // starts from empty ones.
        events.clear();
        delegate->calls.clear();
        delegate->errorCode.reset();
        platform::HttpRequest request;
        request.url = c.url;
        EXPECT_EQ(screen->webViewShouldStartLoad(*screen->webView(), request, platform::WebNavigationType::LinkClicked), c.loads);
        // Compared straight after the call without running the loop: the flash and the delegate
        // call happen inside the callback.
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(delegate->calls, c.calls);
        EXPECT_EQ(delegate->errorCode, c.errorCode);
    }
}

// The first request is held open at the sandbox while more taps arrive; they must be dropped, not
// queued.
TEST_F(RQAddMoneyViewControllerTest, RepeatedTapsWhileTheDepositRequestRunsSendOne)
{
    auto screen = open();
    const std::string path = "/rt/payment/payment_profiles/" + walletUuid + "/deposit_request";
    sandbox::Fault hold;
    hold.kind = sandbox::FaultKind::Hold;
    // The hold is set before the first tap. Without it the answer could arrive between the taps,
    // and a later tap would be a legitimate second request.
    sandbox.failNext(path, hold);
    type(*screen, "500");
    tap(screen->addButton());
    // Waits until the request has reached the sandbox, so the next two taps surely fall within its
    // lifetime.
    ASSERT_TRUE(sandbox.waitForWaiting(path, 1));
    tap(screen->addButton());
    tap(screen->addButton());
    EXPECT_TRUE(screen->isDepositRequestPending());
    sandbox.release(path);
    ASSERT_TRUE(pageShown(*screen));
    EXPECT_FALSE(screen->isDepositRequestPending());
    // Counted after the page has appeared, so a request that was merely delayed would be included.
    EXPECT_EQ(sandbox.wallets().depositsMade(), 1);
}

TEST_F(RQAddMoneyViewControllerTest, AFailedDepositRequestFlashesAndTheRiderMayTryAgain)
{
    auto screen = open();
    sandbox::Fault unavailable;
    unavailable.kind = sandbox::FaultKind::Unavailable;
    // Arms one failure only; the second tap below meets a working service without any further
    // setup.
    sandbox.failNext("/rt/payment/payment_profiles/" + walletUuid + "/deposit_request", unavailable);
    type(*screen, "500");
    tap(screen->addButton());
    // The pending flag must fall on failure too. It is what holds back repeated taps, so a flag
    // left set would block the retry.
    ASSERT_TRUE(runUntilAdvancing([&] { return !screen->isDepositRequestPending(); }));
    EXPECT_EQ(events, (std::vector<std::string> { "flash " + rider::localized("failure") + " 2" }));
    EXPECT_FALSE(screen->webView()->request());
    // The amount survives the failure, so trying again takes just one tap.
    EXPECT_EQ(screen->moneyInputTextField()->text(), "500");

    tap(screen->addButton());
    EXPECT_TRUE(pageShown(*screen));
}

TEST_F(RQAddMoneyViewControllerTest, ADepositAnswerWithoutAUsablePageLoadsNothing)
{
    // A scripted server takes the sandbox's place so that the test can choose the answer's exact
    // body. The base URL is changed after SetUp has finished with the sandbox and before the
    // screen is opened.
    LocalHttpServer service;
    rider::RQBaseURL::sharedInstance()->setBaseURL(service.baseUrl());
    // Without the balance row open() does not wait for a balance, which this server has no answer
    // scripted for.
    auto screen = open([](RQAddMoneyViewController& s) { s.setShowsCurrentBalance(false); });
    const std::string path = "/rt/payment/payment_profiles/" + walletUuid + "/deposit_request";
    // An answer is usable if it is an object with a string "url" and with "data". The two rows
    // that have both fields and still fail do so because of the address: a file URL and plain http
    // to a host that is not loopback, the same limits as for links on the page.
    const char* answers[] = {
        R"({})",
        R"({"url":"https://provider.example/deposit"})",
        R"({"data":"deposit_id=1"})",
        R"({"url":7,"data":"deposit_id=1"})",
        R"({"url":"file:///etc/passwd","data":"deposit_id=1"})",
        R"({"url":"http://provider.example/deposit","data":"deposit_id=1"})",
        R"(["url","data"])",
    };
    screen->moneyInputTextField()->setText("500");
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        events.clear();
        // Scripted before the tap, as the request leaves with it. The 500 in the field stays from
        // case to case, so each tap sends the same request.
        service.script("GET", path, LocalHttpServer::Answer::json(200, answer));
        tap(screen->addButton());
        ASSERT_TRUE(runUntilAdvancing([&] { return !screen->isDepositRequestPending(); }));
        EXPECT_EQ(events, (std::vector<std::string> { "flash " + rider::localized("failure") + " 2" }));
        EXPECT_FALSE(screen->webView()->request());
        EXPECT_TRUE(delegate->calls.empty());
    }
    // One request per answer shows that each failure released the screen for the next tap. It also
    // guarantees that back() below has an element.
    ASSERT_EQ(service.requestCount(path), std::size(answers));
    const auto sent = service.requests().back();
    EXPECT_EQ(sent.path, path);
    // The deposit request is a GET, so its amount and currency travel in the query, the amount
    // without a decimal point.
    EXPECT_EQ(sent.query, "amount=500&currency_code=INR");
    EXPECT_EQ(sent.header("x-tavo-token"), std::optional<std::string>(kPaymentRiderToken));
}

// The whole path: deposit request, provider's page, payment, handshake, and a fresh balance on a
// second screen.
TEST_F(RQAddMoneyViewControllerTest, PayingOnTheProvidersPageRaisesTheBalance)
{
    auto screen = open();
    type(*screen, "500");
    tap(screen->addButton());
    ASSERT_TRUE(pageShown(*screen));
    EXPECT_EQ(screen->webView()->request()->method, "POST");
    EXPECT_EQ(screen->webView()->title(), "Add money");
    // An exact list: neither opening the screen nor the deposit request adds events beyond one
    // showing and one hiding of the panel.
    EXPECT_EQ(events, (std::vector<std::string> { "loading " + rider::localized("loading"), "hide loading" }));

    events.clear();
    ASSERT_TRUE(tapLink("Pay"));
    ASSERT_TRUE(runUntilAdvancing([&] { return screen->webView()->title() == "Payment received"; }));
    EXPECT_TRUE(pageShown(*screen));
    // Each page of the provider shows the loading panel while it loads.
    EXPECT_EQ(events, (std::vector<std::string> { "loading " + rider::localized("loading"), "hide loading" }));
    // The money is there before the handshake, 50 + 500 = 550, because paying on the page is what
    // books it. The delegate learns of it only when "Continue" follows the native link.
    EXPECT_EQ(sandbox.wallets().balance(kPaymentRiderToken, walletUuid), std::optional<std::int64_t>(550));
    EXPECT_TRUE(delegate->calls.empty());

    events.clear();
    ASSERT_TRUE(tapLink("Continue"));
    // The flash alone, without a loading panel: the handshake link is intercepted and no page
    // starts to load.
    EXPECT_EQ(events, (std::vector<std::string> { "flash " + rider::localizedCapitals("success") + " 1" }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "success" }));

    // The next screen asks the balance again and sees the deposit.
    auto again = open();
    EXPECT_EQ(again->balanceAmountLabel()->text(), kRupee + "550");
}

TEST_F(RQAddMoneyViewControllerTest, DecliningOnTheProvidersPageTellsTheDelegateOfTheFailure)
{
    auto screen = open();
    type(*screen, "300");
    tap(screen->addButton());
    ASSERT_TRUE(pageShown(*screen));
    ASSERT_TRUE(tapLink("Decline"));
    ASSERT_TRUE(runUntilAdvancing([&] { return screen->webView()->title() == "Payment declined"; }));
    // Lets the declined page finish first, so that its loading events fall before the clear and
    // the list below holds the flash alone.
    settle();
    events.clear();
    ASSERT_TRUE(tapLink("Continue"));
    EXPECT_EQ(events, (std::vector<std::string> { "flash " + rider::localized("failure") + " 2" }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "failure" }));
    // Still the initial 50. The deposit request was made, but only paying on the page changes the
    // balance.
    EXPECT_EQ(sandbox.wallets().balance(kPaymentRiderToken, walletUuid), std::optional<std::int64_t>(50));
}

TEST_F(RQAddMoneyViewControllerTest, DoneTellsTheDelegateTheRiderLeft)
{
    auto screen = open();
    auto left = screen->titleBar()->leftButton();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->titleForState(platform::ControlState::Normal), rider::localizedCapitals("done"));
    ASSERT_TRUE(tavo::test::tap(*left));
    runPending();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "close" }));
    // The cancel event and "wallet_fund" are separate names; each must occur once over the life of
    // the screen.
    EXPECT_EQ(std::ranges::count(analytics, "wallet_fund_add_money_cancel"), 1);
    EXPECT_EQ(std::ranges::count(analytics, "wallet_fund"), 1);
}

TEST_F(RQAddMoneyViewControllerTest, OnTheShortScreenTheKeyboardWaitsAndHidesTheCallToAction)
{
    // Both the screen's size and the window's frame are set before open(), because whether the
    // keyboard opens is decided as the screen appears.
    platform::Screen::main().setSize(platform::Screen::kSize320x480);
    window->setFrame({ 0, 0, 320, 480 });
    auto screen = open();
    EXPECT_FALSE(screen->moneyInputTextField()->isFirstResponder());
    screen->moneyInputTextField()->becomeFirstResponder();
    settle();
    EXPECT_TRUE(screen->callToActionLabel()->isHidden());
    screen->moneyInputTextField()->resignFirstResponder();
    settle();
    EXPECT_FALSE(screen->callToActionLabel()->isHidden());
    // The label has to come back to its place, 15 points below the title bar, and not just become
    // visible again.
    EXPECT_EQ(screen->callToActionLabel()->frame().y(), rider::RQTitleBar::height() + 15);

    // On the taller screens the keyboard opens with the screen.
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    window->setFrame({ 0, 0, 375, 667 });
    auto tall = open();
    EXPECT_TRUE(tall->moneyInputTextField()->isFirstResponder());
}

TEST_F(RQAddMoneyViewControllerTest, SnapshotsOfTheScreen)
{
    // The reference pictures are found relative to this source file, so moving the file means
    // moving them as well.
    const auto folder = snapshotsBeside(__FILE__);
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        platform::Screen::main().setSize(size);
        window->setFrame(platform::Screen::main().bounds());
        const bool wide = size.width == 375;
        // The whole screen: the provider's page and the alert lie over the window.
        const auto snap = [&](const std::string& name) {
            // Just two suffixes exist: a width other than 375 gets the 320x568 name. A third size
            // in kPictureSizes would need a suffix of its own, or two sizes would share one
            // picture.
            expectLooksLike(*platform::Renderer::renderScreen(), folder, name + (wide ? "_375x667.png" : "_320x568.png"));
        };
        auto screen = open();
        // On the taller screens the keyboard opens with the screen, so the focus is given up
        // before the picture.
        screen->moneyInputTextField()->resignFirstResponder();
        settle();
        snap("add_money_empty");

        // The presets add up: 500 and then 100 leave 600 in the field.
        tap(screen->amountButtons()[1]);
        tap(screen->amountButtons()[0]);
        settle();
        if (wide) // The narrow screen's is taken below, with the longest amount.
            snap("add_money_amount");

        tap(screen->addButton());
        ASSERT_TRUE(pageShown(*screen));
        snap("add_money_provider_page");

        // A second screen in the same round. 200 is below the 251 set here, so the tap brings up
        // the alert instead of a request.
        auto arrears = open([](RQAddMoneyViewController& s) {
            s.setMinimumBalance(251);
            s.setDefaultBalance(251);
            s.setIsInArrears(true);
        });
        arrears->moneyInputTextField()->setText("200");
        arrears->moneyInputTextField()->resignFirstResponder();
        tap(arrears->addButton());
        settle();
        snap("add_money_arrears_alert");
        // The alert lies over the window and would otherwise cover the next size's pictures.
        dismissAlerts();
    }

    // The narrowest screen: the presets' titles fit their narrower buttons.
    auto narrow = open();
    narrow->moneyInputTextField()->setText("10000");
    narrow->moneyInputTextField()->resignFirstResponder();
    settle();
    expectLooksLike(*platform::Renderer::renderScreen(), folder, "add_money_amount_320x568.png");
}

} // namespace
} // namespace tavo::test
