// The modal add-card screen as the payment picker and the request screens present it: its save
// button with the keyboard, the delegate told of every added method (also for a card offered the
// rewards enrolment, which the modal used to close on without a word), PayPal, the refusals that
// close it (kind 5 also the modal that presented it), and no Alipay button that leads nowhere.

#include "AddCardScreenFixture.h"

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddCardView.h"
#include "rider/Payment/RQCreditCardInputView.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/Payment/RQAddAlipayViewController.h"
#include "rider/Payment/RQAmexMROptInViewController.h"
#include "platform/ui/NavigationController.h"
#include "rider/UI/RQButton.h"
#include "support/Taps.h"
#include "support/LocalHttpServer.h"
#include "support/Snapshots.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQModalAddCardViewController;
using rider::RQModalViewController;

// The presenting screen: the modal's delegate and modal delegate, dismissing it when it closes.
class ModalPresenter final : public platform::ViewController,
                             public rider::RQModalAddCardViewControllerDelegate,
                             public rider::RQModalViewControllerDelegate {
public:
    // Both delegate roles write to this one list, so a test can check the order between them: a
    // successful add must read "added" and then "closed".
    std::vector<std::string> heard;
    void modalAddCardViewControllerDidAddPaymentMethod(RQModalAddCardViewController&) override { heard.push_back("added"); }
    // Dismissal goes through whichever controller presented the modal, so the same handler serves
    // a modal shown by this screen and one shown by another controller. The entry is written
    // first, so a test that waits on the list should still settle before it checks what is
    // presented.
    void didCloseModalViewController(RQModalViewController& modal) override
    {
        heard.push_back("closed");
        if (auto presenter = modal.presentingViewController())
            presenter->dismissViewControllerAnimated(platform::Animated::No);
    }
};

// Shared steps for the modal tests. The presenter is created by open() or by the test itself, not
// in SetUp, so presented() and the heard list may be used only after that.
class ModalAddCardTest : public AddCardScreenFixture {
protected:
    // Both delegates are set before the modal is presented, so nothing it reports from then on is
    // missed. Every call makes a new presenter with an empty list, which lets a test open the
    // modal repeatedly without old entries.
    std::shared_ptr<RQModalAddCardViewController> open()
    {
        presenter = std::make_shared<ModalPresenter>();
        show(presenter);
        auto modal = RQModalAddCardViewController::create();
        modal->setDelegate(presenter);
        modal->setModalDelegate(presenter);
        presenter->presentViewController(modal, platform::Animated::No);
        settle();
        return modal;
    }
    // Compares identity, not type: another controller presented in the modal's place counts as not
    // presented.
    bool presented(const platform::ViewController& modal) const { return presenter->presentedViewController().get() == &modal; }

    std::shared_ptr<ModalPresenter> presenter;
};

TEST_F(ModalAddCardTest, TheSaveButtonShowsWithTheKeyboardAndTheDoneKeySavesOnce)
{
    auto modal = open();
    EXPECT_TRUE(modal->addCardButton()->isHidden()) << "no keyboard, no save button";
    typeCard("4111111111111111", "0530", "737", "94103");
    EXPECT_TRUE(platform::Keyboard::shared().isVisible());
    EXPECT_FALSE(modal->addCardButton()->isHidden());
    EXPECT_TRUE(modal->addCardButton()->isEnabled());

    // Return on the complete form saves, as the save button would.
    ASSERT_TRUE(window()->insertText("\n"));
    // Two entries mean that both the add and the close have arrived; the panel's events are
    // printed if the wait runs out.
    ASSERT_TRUE(runUntil([&] { return presenter->heard.size() == 2; })) << testing::PrintToString(panel);
    settle();
    EXPECT_EQ(presenter->heard, (std::vector<std::string> { "added", "closed" }));
    EXPECT_FALSE(presented(*modal));
    // A single command shows that the return key submitted the form once.
    EXPECT_EQ(apiCommands().size(), 1u);
    EXPECT_EQ(panel.back(), "flash " + rider::localized("success") + " 1");
}

TEST_F(ModalAddCardTest, PayPalIsLinkedAndTheDelegateTold)
{
    auto modal = open();
    tap("pay with paypal");
    settle();
    auto consent = std::dynamic_pointer_cast<platform::PayPalConsentViewController>(modal->presentedViewController());
    ASSERT_TRUE(consent);
    // The consent page loads asynchronously, so both conditions are needed: loading has ended and
    // the button can be found on screen. Tapping earlier would have nothing to hit.
    ASSERT_TRUE(runUntil([&] { return !consent->webView()->isLoading() && platform::Accessibility::findOnScreen("Agree"); }));
    window()->layoutIfNeeded();
    tap("Agree");
    ASSERT_TRUE(runUntil([&] { return presenter->heard.size() == 2; })) << testing::PrintToString(panel);
    EXPECT_EQ(presenter->heard, (std::vector<std::string> { "added", "closed" }));
    const auto commands = apiCommands();
    ASSERT_EQ(commands.size(), 1u);
    // The command must name the PayPal token type and must not carry the card scan key at all, not
    // even with an empty value.
    EXPECT_EQ(commands[0].at("apiParameters").value("token_type", ""), "paypal");
    EXPECT_FALSE(commands[0].at("apiParameters").contains("cardscan"));
}

TEST_F(ModalAddCardTest, TheAlipayButtonOpensTheAlipayForm)
{
    // A mainland China locale: the add-card view offers Alipay.
    platform::Locale::setCurrentForTesting("zh_CN");
    auto modal = open();
    ASSERT_EQ(modal->addCardView()->otherPaymentMethod(), rider::RQAddCardOtherPaymentMethod::Alipay);
    tap("pay with alipay");
    settle();
    // The form comes inside a navigation container as its only controller, so the test unwraps the
    // container before it looks at the form.
    auto container = std::dynamic_pointer_cast<platform::NavigationController>(modal->presentedViewController());
    ASSERT_TRUE(container);
    ASSERT_EQ(container->viewControllers().size(), 1u);
    auto form = std::dynamic_pointer_cast<rider::RQAddAlipayViewController>(container->viewControllers().front());
    ASSERT_TRUE(form);
    // The modal itself must be the form's delegate. The cast turns it into the delegate interface
    // so that the two shared pointers can be compared.
    EXPECT_EQ(form->delegate().lock(), std::static_pointer_cast<rider::RQAddAlipayViewControllerDelegate>(modal));
    ASSERT_TRUE(tavo::test::tap(*form->titleBar()->leftButton()));
    settle();
    EXPECT_FALSE(modal->presentedViewController());
}

// Answers scripted by a stand-in dispatch service.
class ModalAddCardAnswerTest : public ModalAddCardTest {
protected:
    // The inherited setup runs first, so the service address, language and country set here are
    // the ones in force when the test opens the modal.
    void SetUp() override
    {
        ModalAddCardTest::SetUp();
        rider::RQBaseURL::sharedInstance()->setBaseURL(service.baseUrl());
        // The card issuer's rewards run in English for riders in the United States.
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
        rider::RQSharedCityRider()->setCountryISO2("US");
    }
    // Both arguments are spliced in as raw JSON and must be valid by themselves. The HTTP status
    // is 200 and the message type "OK" in every case, so a refusal is expressed only inside
    // apiResponse: {"error": {"statusCode": 406}} still travels in a successful reply. Call it
    // before save().
    void answer(const std::string& apiResponse, const std::string& profiles = "[]")
    {
        service.script("POST", "/",
            LocalHttpServer::Answer::json(200, R"({"messageType": "OK", "client": {"status": 1, "paymentProfiles": )" + profiles
                    + R"(}, "apiResponse": )" + apiResponse + "}"));
    }
    // The wait ends when the panel list holds exactly one "hidden". A test that saves repeatedly
    // must clear the list first, or the entry from the previous round would end the wait at once.
    void save()
    {
        typeCard("371449635398431", "0530", "7373", "94103");
        tap("addCard.save");
        ASSERT_TRUE(runUntil([&] { return std::ranges::count(panel, "hidden") == 1; }));
        settle();
    }
    LocalHttpServer service;
};

TEST_F(ModalAddCardAnswerTest, ACardOfferedTheRewardsEnrolmentIsStillReportedToTheDelegate)
{
    // The id in the reply equals the uuid of the listed profile, which ties the added card to the
    // profile with the reward details. The rider model below uses the same uuid.
    answer(R"({"data": {"id": "pp-amex"}})",
        R"([{"uuid": "pp-amex", "cardType": "American Express", "cardNumber": "8431",
            "rewardInfo": {"eligibleFor": "B", "enrolled": null, "enabled": false}}])");
    // The rider model as the answer's ping part leaves it.
    rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { rider::RQPaymentProfile::paymentProfileFromJSONDictionary(
        platform::Json::parse(R"({"uuid": "pp-amex", "cardType": "American Express", "cardNumber": "8431",
            "rewardInfo": {"eligibleFor": "B", "enrolled": null, "enabled": false}})")) });
    auto modal = open();
    save();
    // The offer comes over the modal instead of the success flash.
    auto offer = std::dynamic_pointer_cast<rider::RQAmexMROptInViewController>(modal->presentedViewController());
    ASSERT_TRUE(offer);
    // While the offer is open the presenter has heard nothing; both reports come only after the
    // offer is skipped.
    EXPECT_TRUE(presenter->heard.empty());
    tap("amexOptIn.skip");
    ASSERT_TRUE(runUntil([&] { return presenter->heard.size() == 2; }));
    settle();
    EXPECT_EQ(presenter->heard, (std::vector<std::string> { "added", "closed" }));
    EXPECT_FALSE(presented(*modal));
}

TEST_F(ModalAddCardAnswerTest, RefusalsCloseTheModalAndKindFiveAlsoTheModalBelowIt)
{
    // Each row pairs a refusal with the modals that survive it: status 500 leaves both, 406 with
    // 90001 removes only the add-card modal, and 406 with 90002 removes both.
    struct {
        const char* name;
        const char* apiResponse;
        bool modalStays;
        bool outerStays;
    } cases[] = {
        { "1 general", R"({"error": {"statusCode": 500}, "data": {}})", true, true },
        { "4 code 90001", R"({"error": {"statusCode": 406}, "data": {"errorCode": 90001}})", false, true },
        { "5 code 90002", R"({"error": {"statusCode": 406}, "data": {"errorCode": 90002}})", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count of "hidden" entries that save() waits on from zero for this row.
        panel.clear();
        answer(c.apiResponse);
        // The add-card modal over another kit modal (as the arrears screen presents it).
        presenter = std::make_shared<ModalPresenter>();
        show(presenter);
        auto outer = std::make_shared<RQModalViewController>();
        // The presenter is the modal delegate of the outer modal only; the add-card modal gets it
        // just for the added report.
        outer->setModalDelegate(presenter);
        presenter->presentViewController(outer, platform::Animated::No);
        settle();
        auto modal = RQModalAddCardViewController::create();
        modal->setDelegate(presenter);
        outer->presentViewController(modal, platform::Animated::No);
        settle();
        save();
        settle();
        // Presence is compared with the table in both directions, so a modal that closes when it
        // should stay fails as well.
        EXPECT_EQ(outer->presentedViewController() == modal, c.modalStays);
        EXPECT_EQ(presenter->presentedViewController() == outer, c.outerStays);
        EXPECT_TRUE(std::ranges::count(presenter->heard, "added") == 0);
    }
}

TEST_F(ModalAddCardTest, Snapshots)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        // The size is set before open() so that the modal is presented at the size being pictured.
        platform::Screen::main().setSize(size);
        open();
        expectWindowLooksLike("modal_add_card");
    }
}

} // namespace
} // namespace tavo::test
