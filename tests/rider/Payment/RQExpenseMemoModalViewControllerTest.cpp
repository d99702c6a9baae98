#include "rider/Payment/RQExpenseMemoModalViewController.h"

#include "PaymentScreensFixture.h"

#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQPlaceholderTextView.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "support/Taps.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQExpenseMemoModalViewController;

// The screen that opened the memo: what it hears, in the order of the window's own events.
class MemoOpener final : public rider::RQExpenseMemoModalViewControllerDelegate, public rider::RQModalViewControllerDelegate {
public:
    explicit MemoOpener(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    void didSaveExpenseMemoModalViewController(platform::ViewController&, const std::shared_ptr<rider::RQExpenseInfo>& info) override
    {
        saved = info;
        m_events.push_back("saved " + info->code().value_or("-") + "/" + info->memo().value_or("-") + "/"
            + (info->isExpensingTrip() ? std::to_string(*info->isExpensingTrip()) : "-"));
    }
    void didCloseModalViewController(rider::RQModalViewController&) override { m_events.push_back("closed"); }
    void didCancelModalViewController(rider::RQModalViewController&) override { m_events.push_back("cancelled"); }

    std::shared_ptr<rider::RQExpenseInfo> saved;

private:
    std::vector<std::string>& m_events;
};

class RQExpenseMemoModalViewControllerTest : public PaymentScreensFixture {
protected:
    std::shared_ptr<RQExpenseMemoModalViewController> open(std::shared_ptr<rider::RQExpenseInfo> details, bool send, bool skipping)
    {
        auto memo = RQExpenseMemoModalViewController::create();
        memo->setExpenseInfo(std::move(details));
        memo->setSendExpenseInfoToDispatch(send);
        memo->setEnableSkipping(skipping);
        memo->setModalDelegate(opener);
        memo->setDelegate(opener);
        present(memo);
        return memo;
    }
    void tapView(const platform::View& view)
    {
        EXPECT_TRUE(tavo::test::tap(view));
        settle();
    }
    static std::shared_ptr<rider::RQButton> saveButton(const RQExpenseMemoModalViewController& memo)
    {
        return memo.titleBar()->rightButton();
    }
    // The right button as the rider reads it: its title, or "disabled".
    static std::string saveButtonState(const RQExpenseMemoModalViewController& memo)
    {
        const auto button = saveButton(memo);
        return button->isEnabled() ? button->titleForState(platform::ControlState::Normal).value_or("") : "disabled";
    }
    // The rider links the expense service at the service; the models hear it with the next ping.
    void linkExpenseService()
    {
        ASSERT_TRUE(sandbox.setExpenseServiceLinked(kPaymentRiderToken, true));
        refreshRider();
        ASSERT_TRUE(rider::RQSharedRider()->isLinkedToConcur());
    }
    std::vector<platform::Json> sentExpenseInfos() const
    {
        std::vector<platform::Json> sent;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == "AddExpenseInfo")
                sent.push_back(platform::Json::parse(message.body, nullptr, false));
        }
        return sent;
    }

    std::shared_ptr<MemoOpener> opener = std::make_shared<MemoOpener>(events);
};

// The right button offers "skip" only while both fields are empty and skipping is allowed, and
// "save" as soon as either holds text; with neither it cannot be pressed.
TEST_F(RQExpenseMemoModalViewControllerTest, TheRightButtonFollowsTheFieldsAndTheSkipOption)
{
    const std::string save = rider::localizedCapitals("save");
    const std::string skip = rider::localizedCapitals("skip");
    struct Case {
        const char* name;
        bool skipping;
        std::shared_ptr<rider::RQExpenseInfo> details;
        std::string opened, afterTyping, afterDeleting;
    };
    const Case cases[] = {
        { "skipping, empty", true, nullptr, skip, save, skip },
        { "no skipping, empty", false, nullptr, "disabled", save, "disabled" },
        { "no skipping, a memo given", false, std::make_shared<rider::RQExpenseInfo>("", "Client visit", false, true), save, save, save },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto memo = open(c.details, false, c.skipping);
        EXPECT_EQ(saveButtonState(*memo), c.opened);
        ASSERT_EQ(window->firstResponder(), memo->codeField()) << "the code field takes the keyboard";
        window->insertText("a");
        EXPECT_EQ(saveButtonState(*memo), c.afterTyping);
        window->deleteBackward();
        EXPECT_EQ(saveButtonState(*memo), c.afterDeleting);
        if (saveButton(*memo)->isEnabled()) {
            EXPECT_EQ(saveButton(*memo)->style(), 16u);
        }
    }
}

// The memo fills the room between the code field and the keyboard, and follows the keyboard down.
TEST_F(RQExpenseMemoModalViewControllerTest, TheMemoReachesDownToTheKeyboard)
{
    auto memo = open(nullptr, false, true);
    const double keyboardTop = 667 - platform::Keyboard::kHeight;
    EXPECT_DOUBLE_EQ(memo->keyboardTop(), keyboardTop);
    EXPECT_DOUBLE_EQ(memo->memoView()->frame().maxY(), keyboardTop - 10);
    EXPECT_DOUBLE_EQ(memo->memoView()->frame().minY(), memo->codeField()->frame().maxY() + 10);
    EXPECT_DOUBLE_EQ(memo->codeField()->frame().height(), RQExpenseMemoModalViewController::kCodeFieldHeight);
    EXPECT_DOUBLE_EQ(memo->codeField()->frame().minY(), memo->descriptionLabel()->frame().maxY() + 15);
    EXPECT_EQ(memo->codeField()->autocapitalizationType(), platform::TextAutocapitalizationType::AllCharacters);

    memo->view()->endEditing(true);
    settle();
    EXPECT_DOUBLE_EQ(memo->keyboardTop(), 667);
    EXPECT_DOUBLE_EQ(memo->memoView()->frame().maxY(), 667 - 10);
}

// The code field's return key moves on to the memo.
TEST_F(RQExpenseMemoModalViewControllerTest, ReturnInTheCodeMovesToTheMemo)
{
    auto memo = open(nullptr, false, true);
    EXPECT_EQ(memo->codeField()->returnKeyType(), platform::ReturnKeyType::Next);
    window->insertText("\n");
    EXPECT_EQ(window->firstResponder(), memo->memoView());
    EXPECT_EQ(memo->codeField()->text(), "");
}

// With valid last details and both fields empty the use-last button shows above the keyboard;
// typing hides it (in a quarter second), deleting shows it again, and tapping it copies the last
// details, after which it hides itself.
TEST_F(RQExpenseMemoModalViewControllerTest, UseLastIsOfferedOnlyWhileBothFieldsAreEmpty)
{
    rider::RQSharedRider()->setLastExpenseInfo(std::make_shared<rider::RQExpenseInfo>("PRJ-7", "Offsite", true, true));
    auto memo = open(nullptr, false, true);
    const double keyboardTop = 667 - platform::Keyboard::kHeight;
    ASSERT_TRUE(memo->isUseLastButtonVisible());
    EXPECT_DOUBLE_EQ(memo->useLastButton()->alpha(), 1);
    EXPECT_DOUBLE_EQ(memo->memoView()->frame().maxY(), keyboardTop - 10 - RQExpenseMemoModalViewController::kUseLastButtonHeight - 10);
    EXPECT_DOUBLE_EQ(memo->useLastButton()->frame().minY(), memo->memoView()->frame().maxY() + 10);
    EXPECT_EQ(memo->useLastButton()->titleForState(platform::ControlState::Normal), rider::localizedCapitals("expense_memo_use_last"));

    window->insertText("X");
    EXPECT_FALSE(memo->isUseLastButtonVisible());
    EXPECT_DOUBLE_EQ(memo->useLastButton()->alpha(), 0);
    EXPECT_DOUBLE_EQ(memo->memoView()->frame().maxY(), keyboardTop - 10);
    window->deleteBackward();
    EXPECT_TRUE(memo->isUseLastButtonVisible());
    settle();

    tapView(*memo->useLastButton());
    EXPECT_EQ(memo->codeField()->text(), "PRJ-7");
    EXPECT_EQ(memo->memoView()->text(), "Offsite");
    EXPECT_FALSE(memo->isUseLastButtonVisible());
    EXPECT_EQ(saveButtonState(*memo), rider::localizedCapitals("save"));
}

// Details written while the memo is shown fill its fields, so the use-last offer goes.
TEST_F(RQExpenseMemoModalViewControllerTest, DetailsWrittenWhileShownFillTheFields)
{
    rider::RQSharedRider()->setLastExpenseInfo(std::make_shared<rider::RQExpenseInfo>("PRJ-7", "Offsite", true, true));
    auto memo = open(nullptr, false, false);
    ASSERT_TRUE(memo->isUseLastButtonVisible());
    EXPECT_EQ(saveButtonState(*memo), "disabled");
    memo->setExpenseInfo(std::make_shared<rider::RQExpenseInfo>("A-1", "Taxi", false, true));
    settle();
    EXPECT_EQ(memo->codeField()->text(), "A-1");
    EXPECT_EQ(memo->memoView()->text(), "Taxi");
    EXPECT_FALSE(memo->isUseLastButtonVisible());
    EXPECT_EQ(saveButtonState(*memo), rider::localizedCapitals("save"));
}

// Last details that are not valid (never saved and both texts empty) offer nothing.
TEST_F(RQExpenseMemoModalViewControllerTest, InvalidLastDetailsOfferNoUseLast)
{
    rider::RQSharedRider()->setLastExpenseInfo(std::make_shared<rider::RQExpenseInfo>("", "", false, false));
    auto memo = open(nullptr, false, true);
    EXPECT_FALSE(memo->isUseLastButtonVisible());
    EXPECT_DOUBLE_EQ(memo->useLastButton()->alpha(), 0);
}

// The details read back carry the fields' texts, skipped-or-saved, and the expense flag only while
// the rider is linked to the expense service.
TEST_F(RQExpenseMemoModalViewControllerTest, TheExpenseFlagNeedsALinkedExpenseService)
{
    struct Case {
        bool flag;
        bool linked;
        bool expected;
    };
    // Unlinked first: the service links the rider once.
    const Case cases[] = { { true, false, false }, { true, true, true }, { false, true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " linked " << c.linked);
        if (c.linked)
            linkExpenseService();
        auto memo = RQExpenseMemoModalViewController::create();
        memo->setExpenseInfo(std::make_shared<rider::RQExpenseInfo>("C1", "M1", c.flag, false));
        auto before = memo->expenseInfo();
        EXPECT_EQ(before->code(), "C1") << "details set before loading wait for the view";
        present(memo);
        const auto info = memo->expenseInfo();
        EXPECT_EQ(info->code(), "C1");
        EXPECT_EQ(info->memo(), "M1");
        EXPECT_EQ(info->isExpensingTrip(), c.expected);
        EXPECT_TRUE(info->hasSkippedOrSavedExpenseInfoFields());
        EXPECT_EQ(info->JSONDictionary().at("expenseTrip"), c.expected);
    }
}

// Without sending, saving (or skipping) hands the details to the opener and closes; the service
// hears nothing.
TEST_F(RQExpenseMemoModalViewControllerTest, SavingWithoutSendingOnlyTellsTheOpener)
{
    auto memo = open(nullptr, false, true);
    const auto before = sandbox.messages().size();
    tapView(*saveButton(*memo));
    EXPECT_EQ(events, (std::vector<std::string> { "saved //0", "closed" }));
    ASSERT_TRUE(opener->saved);
    EXPECT_TRUE(opener->saved->hasSkippedOrSavedExpenseInfoFields());
    EXPECT_EQ(sandbox.messages().size(), before);

    events.clear();
    memo = open(nullptr, false, true);
    window->insertText("AB");
    tapView(*memo->memoView());
    window->insertText("Lunch");
    tapView(*saveButton(*memo));
    EXPECT_EQ(events, (std::vector<std::string> { "saved AB/Lunch/0", "closed" }));
}

// Cancel tells the opener and saves nothing.
TEST_F(RQExpenseMemoModalViewControllerTest, CancelSavesNothing)
{
    auto memo = open(nullptr, true, true);
    window->insertText("AB");
    tapView(*memo->titleBar()->leftButton());
    EXPECT_EQ(events, (std::vector<std::string> { "cancelled" }));
    EXPECT_TRUE(sentExpenseInfos().empty());
}

// Sending, the memo goes out as "AddExpenseInfo" framed by the loading panel; once the service
// took it, the success flash, the opener and the close follow; the next ping gives the rider the
// details as the last ones.
TEST_F(RQExpenseMemoModalViewControllerTest, SendingSavesTheMemoWithTheService)
{
    linkExpenseService();
    auto memo = open(std::make_shared<rider::RQExpenseInfo>("", "", true, false), true, false);
    window->insertText("PRJ-9");
    tapView(*memo->memoView());
    window->insertText("Board dinner");
    events.clear();
    tapView(*saveButton(*memo));
    ASSERT_TRUE(runUntilAdvancing([&] { return std::find(events.begin(), events.end(), "closed") != events.end(); }));
    EXPECT_EQ(events, (std::vector<std::string> { "loading " + rider::localized("saving"), "hide loading",
                          "flash " + rider::localized("success") + " 1", "saved PRJ-9/Board dinner/1", "closed" }));
    const auto sent = sentExpenseInfos();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("code", ""), "PRJ-9");
    EXPECT_EQ(sent[0].value("memo", ""), "Board dinner");
    EXPECT_EQ(sent[0].value("expenseTrip", false), true);
    EXPECT_EQ(sent[0].value("token", ""), kPaymentRiderToken);

    refreshRider();
    const auto& last = rider::RQSharedRider()->lastExpenseInfo();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->code(), "PRJ-9");
}

// A refusal ("Error") or no answer at all is a failure: the failure flash, and the memo stays
// open with its texts so the rider can try again.
TEST_F(RQExpenseMemoModalViewControllerTest, ARefusedSaveKeepsTheMemoOpen)
{
    struct Case {
        const char* name;
        sandbox::FaultKind fault;
    };
    const Case cases[] = { { "refused", sandbox::FaultKind::Error }, { "no answer", sandbox::FaultKind::Refuse } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto memo = open(nullptr, true, false);
        window->insertText("PRJ-1");
        sandbox::Fault fault;
        fault.kind = c.fault;
        fault.text = "Expense codes are closed.";
        fault.times = c.fault == sandbox::FaultKind::Refuse ? 0 : 1;
        sandbox.failNext("AddExpenseInfo", fault);
        events.clear();
        tapView(*saveButton(*memo));
        const std::string failure = "flash " + rider::localized("failure") + " 2";
        ASSERT_TRUE(runUntilAdvancing([&] { return std::find(events.begin(), events.end(), failure) != events.end(); }));
        EXPECT_EQ(events, (std::vector<std::string> { "loading " + rider::localized("saving"), "hide loading", failure }));
        EXPECT_EQ(root->presentedViewController(), memo);
        EXPECT_EQ(memo->codeField()->text(), "PRJ-1");
        sandbox.reset();
        ASSERT_TRUE(sandbox.seedRider(kPaymentRiderToken));
    }
}

// Review snapshots: empty with skip, filled, and empty with the last details offered.
TEST_F(RQExpenseMemoModalViewControllerTest, Snapshots)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        rider::RQSharedRider()->setLastExpenseInfo(nullptr);
        auto memo = open(nullptr, false, true);
        expectWindowLooksLike("expense_memo_empty");
        window->insertText("PRJ-2040");
        tapView(*memo->memoView());
        window->insertText("Client dinner with the Berlin team");
        expectWindowLooksLike("expense_memo_filled");
        root->dismissViewControllerAnimated(platform::Animated::No);
        settle();

        rider::RQSharedRider()->setLastExpenseInfo(std::make_shared<rider::RQExpenseInfo>("PRJ-7", "Offsite", true, true));
        memo = open(nullptr, false, true);
        ASSERT_TRUE(memo->isUseLastButtonVisible());
        expectWindowLooksLike("expense_memo_use_last");
        root->dismissViewControllerAnimated(platform::Animated::No);
        settle();
    }
}

} // namespace
} // namespace tavo::test
