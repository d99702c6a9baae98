/*
 * Checks the card picker presented over a host screen: which choices it accepts, what it tells its
 * owner and how its footer is laid out. A test fills the shared rider, opens a picker through
 * present() and taps its list or buttons. The picker answers with calls that PickerOwner records
 * as text, with alerts, or with memo and placeholder screens made by the seams of SetUp. Those
 * screens report their end through the modal delegate they were given. Alerts sit in a shared
 * list, so the tests that read it clear it before each case.
 */
#include "rider/Payment/RQSelectCreditCardModalViewController.h"

#include "CardListTestSupport.h"

#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQSwitch.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "support/ViewTexts.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQSelectCreditCardModalViewController;

// What the confirm screen hears from the picker.
class PickerOwner : public rider::RQSelectCreditCardModalViewControllerDelegate {
public:
    std::vector<std::string> calls;
    std::shared_ptr<rider::RQExpenseInfo> lastExpenseInfo;
    void selectCreditCardModalViewControllerDidSelectPaymentProfile(RQSelectCreditCardModalViewController&,
        const std::shared_ptr<rider::RQPaymentProfile>& profile, std::uint32_t preference,
        const std::shared_ptr<rider::RQExpenseInfo>& expenseInfo) override
    {
        lastExpenseInfo = expenseInfo;
        // Reads for instance "chose org-1 2 with memo": the uuid, the rewards preference as a
        // number, and a suffix if expense details came along. The picker is given expense details
        // by present(), yet a plain choice is expected without the suffix, so it must pass null
        // there.
        calls.push_back("chose " + profile->uuid().value_or("?") + " " + std::to_string(preference) + (expenseInfo ? " with memo" : ""));
    }
    void selectCreditCardModalViewControllerDidToggleCreditsOn(RQSelectCreditCardModalViewController&, bool on) override
    {
        calls.push_back(on ? "credits on" : "credits off");
    }
    void selectCreditCardModalViewControllerDidToggleExpenseServiceOn(RQSelectCreditCardModalViewController&, bool on) override
    {
        calls.push_back(on ? "expense service on" : "expense service off");
    }
};

// The expense memo as the picker opens it.
class FakeExpenseMemo final : public rider::RQModalViewController {
public:
    explicit FakeExpenseMemo(rider::RQPaymentScreensSeam::ExpenseMemoInput input)
        : input(std::move(input))
    {
    }
    // Keeps what the picker handed over, so a test can check the options. The fake has no form of
    // its own; a test ends it by calling its close or cancel.
    rider::RQPaymentScreensSeam::ExpenseMemoInput input;
};

class RQSelectCreditCardModalViewControllerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        settleConfirmRider();
        // This order fixes the rows used below: 0 is the Visa, 1 the organisation, 2 PayPal and 3
        // the add row.
        rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { visa, organisation, payPal });
        giveCardListCredit({ { "USD", "$12.00" } });
        auto& seams = rider::RQPaymentScreensSeam::shared();
        seams.makeExpenseMemoModalViewController = [this](const rider::RQPaymentScreensSeam::ExpenseMemoInput& input) {
            auto memo = std::make_shared<FakeExpenseMemo>(input);
            // Without this the close and cancel of the fake would not reach the picker.
            memo->setModalDelegate(input.modalDelegate);
            memos.push_back(memo);
            return std::static_pointer_cast<platform::ViewController>(memo);
        };
        seams.makePlaceholderViewController = [this](const std::string& name, rider::RQPaymentScreensSeam::ModalDelegate delegate) {
            placeholders.push_back(name);
            auto screen = std::make_shared<rider::RQModalViewController>();
            screen->setModalDelegate(std::move(delegate));
            return std::static_pointer_cast<platform::ViewController>(screen);
        };
        host = std::make_shared<platform::ViewController>();
        window().setRootViewController(host);
    }
    void TearDown() override
    {
        // What is still sliding or fading ends before the screens go.
        clock().advance(std::chrono::seconds(2));
        rider::RQAlertController::activeAlertControllers().clear();
        UITest::TearDown();
    }

    // The picker as the confirm screen opens it: the request's choice, then presented.
    std::shared_ptr<RQSelectCreditCardModalViewController> present(const std::shared_ptr<rider::RQVehicleViewRider>& product = nullptr,
        bool creditsOn = true, bool newLook = false)
    {
        // The request's state goes in before the picker is presented. None of these setters is
        // expected to call the owner: the "not permitted" case compares with an empty list of
        // calls after a full present().
        auto picker = RQSelectCreditCardModalViewController::create();
        picker->setNewConfirmationEnabled(newLook);
        picker->setDelegate(owner);
        picker->setSelectedCard(visa);
        picker->setCreditsOn(creditsOn);
        picker->setVehicleView(product);
        picker->setExpenseInfo(expenseInfo);
        host->presentViewController(picker, platform::Animated::No);
        window().layoutIfNeeded();
        return picker;
    }
    // A product with its own rules and its own texts for refusing. An empty permitted list puts no
    // limit on profiles, as in the "plain" case, where PayPal passes.
    static std::shared_ptr<rider::RQVehicleViewRider> product(std::vector<std::string> permitted, bool allowCredits = true)
    {
        auto vehicle = std::make_shared<rider::RQVehicleViewRider>();
        vehicle->setPermittedPaymentMethods(std::move(permitted));
        vehicle->setPermittedPaymentMethodsError(std::string("This ride takes Visa only."));
        vehicle->setAddPermittedPaymentMethodButtonTitle(std::string("Add Visa"));
        vehicle->setAllowCredits(allowCredits);
        vehicle->setAllowCreditsError(std::string("Credits cannot pay for this ride."));
        return vehicle;
    }
    // The list's row of `profile` chosen as a rider's tap would: asked, then told.
    static void choose(RQSelectCreditCardModalViewController& picker, int row)
    {
        auto& list = *picker.cardListView();
        ASSERT_TRUE(tapRow(*list.tableView(), platform::IndexPath::forItem(row, 0)));
    }
    // The texts of every alert on screen.
    static std::vector<std::string> alertMessages()
    {
        // An alert gives its message and its button title, so a single one reads as two entries,
        // such as "This ride takes Visa only." and "OK".
        std::vector<std::string> messages;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers()) {
            for (const auto& text : labelTexts(*alert->alertView())) {
                if (!text.empty())
                    messages.push_back(text);
            }
        }
        return messages;
    }

    std::shared_ptr<rider::RQPaymentProfile> visa = cardListVisa();
    std::shared_ptr<rider::RQPaymentProfile> organisation = cardListDelegate();
    std::shared_ptr<rider::RQPaymentProfile> payPal = cardListPayPal("pp-1", "me@example.com");
    std::shared_ptr<rider::RQExpenseInfo> expenseInfo = std::make_shared<rider::RQExpenseInfo>();
    std::shared_ptr<PickerOwner> owner = std::make_shared<PickerOwner>();
    std::shared_ptr<platform::ViewController> host;
    std::vector<std::shared_ptr<FakeExpenseMemo>> memos;
    std::vector<std::string> placeholders;
};

// The choice rules: a product's refusal, a profile that waits for its memo, a profile that
// switches credits off, and a plain choice.
TEST_F(RQSelectCreditCardModalViewControllerTest, TheChoiceRulesOfAProfile)
{
    struct Case {
        const char* name;
        std::vector<std::string> permitted;
        int row;
        std::vector<std::string> calls;
        // The picker's own selection afterwards. A plain choice is reported to the owner and
        // leaves it at the Visa; a profile that needs expense details is selected at once, with
        // the former one kept for a cancel.
        std::string selected;
        bool alert;
        bool memo;
        bool creditsOn;
    } cases[] = {
        { "not permitted", { "Visa", "Delegate" }, 2, {}, "visa-1", true, false, true },
        { "needs expense details", { "Visa", "Delegate" }, 1, { "credits off" }, "org-1", false, true, false },
        { "plain", {}, 2, { "chose pp-1 0" }, "visa-1", false, false, true },
        { "the chosen one again", {}, 0, { "chose visa-1 0" }, "visa-1", false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->calls.clear();
        memos.clear();
        rider::RQAlertController::activeAlertControllers().clear();
        // With Visa and Delegate permitted, row 2 is refused with an alert and the owner hears of
        // no choice, while row 1 passes that check and goes on to the memo, switching credits off
        // on the way.
        auto picker = present(product(c.permitted));
        choose(*picker, c.row);
        EXPECT_EQ(owner->calls, c.calls);
        ASSERT_TRUE(picker->selectedCard());
        EXPECT_EQ(picker->selectedCard()->uuid(), c.selected);
        EXPECT_EQ(alertMessages(), (c.alert ? std::vector<std::string> { "This ride takes Visa only.", "OK" } : std::vector<std::string> {}));
        EXPECT_EQ(memos.size(), c.memo ? 1u : 0u);
        // Set while a memo is pending; it is the profile that a cancel goes back to.
        EXPECT_EQ(static_cast<bool>(picker->previouslySelectedPaymentProfile()), c.memo);
        EXPECT_EQ(picker->creditsOn(), c.creditsOn);
        EXPECT_EQ(picker->useCreditsToggleView()->isCreditsSwitchOn(), c.creditsOn);
        if (c.memo) {
            EXPECT_EQ(picker->presentedViewController(), memos.front());
            EXPECT_TRUE(memos.front()->input.enableSkipping);
            EXPECT_FALSE(memos.front()->input.sendExpenseInfoToDispatch);
            EXPECT_EQ(memos.front()->input.expenseInfo, expenseInfo);
        }
        // The host presents one screen at a time, so this picker has to go before the next case.
        host->dismissViewControllerAnimated(platform::Animated::No);
    }
}

// Backing out of the memo undoes the whole choice: the selection and the credits it switched off.
TEST_F(RQSelectCreditCardModalViewControllerTest, CancellingTheMemoRestoresTheSelectionAndTheCredits)
{
    auto picker = present();
    choose(*picker, 1);
    // Choosing the organisation has already changed the selection, switched credits off and told
    // the owner, before the memo is answered. A cancel therefore has to undo those steps and not
    // merely close the memo.
    ASSERT_EQ(memos.size(), 1u);
    ASSERT_FALSE(picker->creditsOn());
    memos.front()->cancelModalViewController();
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(picker->selectedCard(), visa);
    EXPECT_FALSE(picker->previouslySelectedPaymentProfile());
    EXPECT_TRUE(picker->creditsOn());
    EXPECT_TRUE(picker->useCreditsToggleView()->isCreditsSwitchOn());
    EXPECT_EQ(owner->calls, (std::vector<std::string> { "credits off", "credits on" }));
    EXPECT_FALSE(picker->presentedViewController()) << "the memo is dismissed";

    // Credits that were off before stay off, and nobody is told of a change that did not happen.
    owner->calls.clear();
    // Now the state to return to is off, so no "credits on" may follow the cancel.
    picker->setCreditsOn(false);
    choose(*picker, 1);
    memos.back()->cancelModalViewController();
    EXPECT_FALSE(picker->creditsOn());
    EXPECT_EQ(owner->calls, (std::vector<std::string> { "credits off" }));
}

// A saved memo completes the choice with its details; its close leaves the picker to its owner.
TEST_F(RQSelectCreditCardModalViewControllerTest, SavingTheMemoCompletesTheChoice)
{
    auto picker = present();
    // Reported to the owner as the number 2 in "chose org-1 2 with memo", which shows that the
    // preference reaches a choice completed through the memo.
    picker->setRewardsPreference(rider::kRQRewardsPreferenceEarnPoints);
    choose(*picker, 1);
    ASSERT_EQ(memos.size(), 1u);
    auto details = std::make_shared<rider::RQExpenseInfo>(std::string("CODE-7"), std::string("Client visit"), false, true);
    // The save is called on the picker directly. The details from the memo must reach the owner in
    // place of those the picker was opened with, hence the comparison with this very instance.
    picker->didSaveExpenseMemoModalViewController(*memos.front(), details);
    EXPECT_EQ(owner->calls, (std::vector<std::string> { "credits off", "chose org-1 2 with memo" }));
    EXPECT_EQ(owner->lastExpenseInfo, details);
    // Closing after a save forgets the former profile without restoring it, and the memo stays up,
    // because the owner takes down picker and memo together.
    memos.front()->closeModalViewController();
    EXPECT_FALSE(picker->previouslySelectedPaymentProfile());
    EXPECT_EQ(picker->presentedViewController(), memos.front()) << "the owner closes both";

    // The memo button opens a memo that may not be skipped; its close dismisses it.
    host->dismissViewControllerAnimated(platform::Animated::No);
    picker = present();
    ASSERT_TRUE(tap(*picker->expenseMemoButton()));
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_FALSE(memos.back()->input.enableSkipping);
    // No choice is pending behind this memo, so unlike the close after a save, this one takes the
    // memo down and leaves the picker open.
    memos.back()->closeModalViewController();
    clock().advance(std::chrono::seconds(1));
    EXPECT_FALSE(picker->presentedViewController());
}

// Credits may be switched on only where the product allows them; off always.
TEST_F(RQSelectCreditCardModalViewControllerTest, CreditsFollowTheProductsRule)
{
    // The field allowCredits is the product's rule, startOn the state before the tap and on the
    // state after it. Where credits are not allowed, a tap from off is refused with an alert and
    // the switch ends up off again; a tap from on goes through.
    struct Case {
        bool allowCredits;
        bool startOn;
        bool on;
        std::vector<std::string> calls;
        bool alert;
    } cases[] = {
        { false, false, false, {}, true },
        { false, true, false, { "credits off" }, false },
        { true, false, true, { "credits on" }, false },
    };
    for (const auto& c : cases) {
        owner->calls.clear();
        rider::RQAlertController::activeAlertControllers().clear();
        auto picker = present(product({}, c.allowCredits), c.startOn);
        auto& row = *picker->useCreditsToggleView();
        ASSERT_FALSE(row.isHidden());
        // A null target converts the point to window coordinates, so the touch lands on the switch
        // wherever the footer has placed it.
        const auto centre = row.creditsSwitch()->superview()->convertPoint(row.creditsSwitch()->center(), nullptr);
        down(centre);
        up(centre);
        EXPECT_EQ(picker->creditsOn(), c.on);
        EXPECT_EQ(row.isCreditsSwitchOn(), c.on);
        EXPECT_EQ(owner->calls, c.calls);
        EXPECT_EQ(alertMessages(), (c.alert ? std::vector<std::string> { "Credits cannot pay for this ride.", "OK" } : std::vector<std::string> {}));
        host->dismissViewControllerAnimated(platform::Animated::No);
    }
}

// The footer: the credits row only with credit in the city's currency, the expense-service row
// only while linked, the buttons below; in the newer look two buttons share the row.
TEST_F(RQSelectCreditCardModalViewControllerTest, TheFooterShowsWhatAppliesFromTheTop)
{
    expectUnsetSeam("RQPaymentScreensSeam.makeModalPromoCodeViewController");
    // Credit in euros does not match the city's currency, so the credits row stays hidden and the
    // memo button moves to the top of the footer at 20.
    giveCardListCredit({ { "EUR", "€5.00" } });
    auto picker = present();
    EXPECT_TRUE(picker->useCreditsToggleView()->isHidden());
    EXPECT_TRUE(picker->useConcurToggleView()->isHidden());
    EXPECT_DOUBLE_EQ(picker->expenseMemoButton()->frame().y(), 20);
    EXPECT_DOUBLE_EQ(picker->expenseMemoButton()->frame().width(), 375 - 20);
    EXPECT_FALSE(picker->promoButton());
    EXPECT_DOUBLE_EQ(picker->tableFooterView()->frame().height(), 66);
    EXPECT_EQ(picker->cardListView()->tableView()->tableFooterView(), picker->tableFooterView());

    // Credit in the city's currency arrives with the city's new currency.
    giveCardListCredit({ { "USD", "$12.00" } });
    // Going by way of EUR makes the second call a real change, and the code ends at USD, which
    // matches the new credit.
    rider::RQSharedCityRider()->setCurrencyCode("EUR");
    rider::RQSharedCityRider()->setCurrencyCode("USD");
    platform::NotificationCenter::defaultCenter().post(
        rider::kCityPropChangedNotification, nullptr, platform::Json { { rider::kCityPropChangedKey, { "currencyCode" } } });
    EXPECT_FALSE(picker->useCreditsToggleView()->isHidden());
    EXPECT_EQ(picker->useCreditsToggleView()->creditBalance(), "$12.00");
    EXPECT_DOUBLE_EQ(picker->useCreditsToggleView()->frame().y(), 20);
    // The credits row pushes the button down by 56, from 20 to 76.
    EXPECT_DOUBLE_EQ(picker->expenseMemoButton()->frame().y(), 76);
    host->dismissViewControllerAnimated(platform::Animated::No);

    auto newer = present(nullptr, true, true);
    ASSERT_TRUE(newer->promoButton());
    // Both buttons are 172.5 wide: 375 less three gaps of 10, halved. The second starts at 10 +
    // 172.5 + 10 = 192.5 and ends at 365.
    EXPECT_DOUBLE_EQ(newer->expenseMemoButton()->frame().width(), (375 - 30) / 2.0);
    EXPECT_DOUBLE_EQ(newer->promoButton()->frame().x(), (375 - 30) / 2.0 + 20);
    EXPECT_DOUBLE_EQ(newer->promoButton()->frame().y(), newer->expenseMemoButton()->frame().y());
    // With the promo-code seam unset, the request goes to the placeholder factory, which records
    // the name.
    ASSERT_TRUE(tap(*newer->promoButton()));
    EXPECT_EQ(placeholders, std::vector<std::string> { "RQModalPromoCodeViewController" });
}

// A card added through the add row reaches the list with the rider's next change, without a
// choice being told.
TEST_F(RQSelectCreditCardModalViewControllerTest, TheAddRowOpensTheAddScreenAndTheNewCardArrivesWithTheRider)
{
    auto picker = present();
    // Row 3 follows the three profiles and is the add row, so the tap opens a screen and makes no
    // choice.
    choose(*picker, 3);
    auto navigation = std::dynamic_pointer_cast<rider::RQNavigationController>(picker->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    auto addCard = std::dynamic_pointer_cast<rider::RQModalAddCardViewController>(navigation->topViewController());
    ASSERT_TRUE(addCard);
    EXPECT_EQ(addCard->modalDelegate().lock(), picker);
    // No delegate is set to hear of an added card, so the list has to learn of it from the rider's
    // change posted below.
    EXPECT_TRUE(addCard->delegate().expired());

    auto added = cardListVisa("visa-2", "1881");
    rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { visa, organisation, payPal, added });
    platform::NotificationCenter::defaultCenter().post(rider::kRiderPropChangedNotification, rider::RQSharedRider());
    EXPECT_EQ(picker->cardListView()->paymentProfiles().size(), 4u);
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_EQ(picker->selectedCard(), visa);
}

} // namespace
} // namespace tavo::test
