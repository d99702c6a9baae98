// The add-payment screen of the account, as a rider uses it against the in-process sandbox: a card
// typed or scanned goes out with its four card fields encrypted (read back here with the sandbox's
// private key), a number failing the Luhn check never leaves the device, PayPal runs through the
// provider's consent page, Alipay's form goes out as JSON text, and each add-card error kind takes
// the rider where it should.

#include "AddCardScreenFixture.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQAddCardView.h"
#include "rider/Payment/RQAddCardViewController.h"
#include "rider/Payment/RQAddAlipayViewController.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Payment/RQCreditCardInputView.h"
#include "rider/Payment/RQPayPalViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"
#include "sandbox/CardFieldCipher.h"
#include "support/DrawnCaret.h"
#include "support/LocalHttpServer.h"
#include "support/Snapshots.h"
#include "support/ViewTexts.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQAddCardViewController;

// The plain text of an encrypted card field, read with the sandbox's private key; "" when it does
// not decrypt.
std::string decryptedField(const std::string& encrypted)
{
    auto plain = sandbox::decryptCardField(encrypted);
    return plain ? *plain : std::string();
}

class AddCardScreenTest : public AddCardScreenFixture {
protected:
    // The add-card screen pushed over the account menu.
    std::shared_ptr<RQAddCardViewController> open(bool otherPaymentMethod = true)
    {
        menu = std::make_shared<AddCardTestAccountMenu>();
        navigation = platform::NavigationController::create(menu);
        // As the application's navigation shows its screens: under their own title bars.
        navigation->setNavigationBarHidden(true);
        show(navigation);
        auto screen = RQAddCardViewController::create(otherPaymentMethod);
        navigation->pushViewController(screen, platform::Animated::No);
        settle();
        return screen;
    }
    bool saveEnabled(const RQAddCardViewController& screen) const { return screen.titleBar()->rightButton()->isEnabled(); }
    bool onScreen(const RQAddCardViewController& screen) const { return navigation->topViewController().get() == &screen; }
    // Saves and waits until the answer was handled (the loading panel shown and gone, and a
    // flash or an alert when there is one).
    void saveAndWait(const std::string& until)
    {
        tap("addCard.save");
        ASSERT_TRUE(runUntil([&] { return std::ranges::count(panel, until) > 0 || std::ranges::count(alerts, until) > 0; }))
            << testing::PrintToString(panel) << testing::PrintToString(alerts);
        settle();
    }
    const platform::Json& lastParameters()
    {
        static platform::Json none;
        m_commands = apiCommands();
        return m_commands.empty() ? none : m_commands.back().at("apiParameters");
    }

    std::shared_ptr<AddCardTestAccountMenu> menu;
    std::shared_ptr<platform::NavigationController> navigation;

private:
    std::vector<platform::Json> m_commands;
};

TEST_F(AddCardScreenTest, SaveIsEnabledOnlyWhileTheFormIsComplete)
{
    auto screen = open();
    EXPECT_FALSE(saveEnabled(*screen));
    typeCard("4111111111111111", "0530", "737", "94103");
    EXPECT_TRUE(saveEnabled(*screen));
    // The postal code deleted to its last character: complete until the field is empty.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(window()->deleteBackward());
    runPending();
    EXPECT_FALSE(saveEnabled(*screen)) << "an emptied field makes the form incomplete again";
    type("9");
    EXPECT_TRUE(saveEnabled(*screen));
}

TEST_F(AddCardScreenTest, ATypedCardGoesOutEncryptedAndTheScreenPopsOnceTheServiceTookIt)
{
    auto screen = open();
    typeCard("4111111111111111", "0530", "737", "94103");
    saveAndWait("flash " + rider::localized("success") + " 1");

    const auto commands = apiCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].value("apiMethod", ""), "POST");
    EXPECT_EQ(commands[0].value("apiUrl", ""), "/payment_profiles");
    const auto& parameters = commands[0].at("apiParameters");
    const struct {
        const char* key;
        const char* plain;
    } encrypted[] = {
        { "card_number", "4111111111111111" },
        { "card_code", "737" },
        { "card_expiration_month", "05" },
        { "card_expiration_year", "2030" },
    };
    for (const auto& field : encrypted) {
        SCOPED_TRACE(field.key);
        ASSERT_TRUE(parameters.contains(field.key));
        const auto text = parameters.at(field.key).get<std::string>();
        // An encrypted field, never the value itself (a short value such as "05" can turn up by
        // chance inside the base64 text, so that is no test of it).
        EXPECT_EQ(text.rfind("$bt4|", 0), 0u) << text;
        EXPECT_NE(text, field.plain);
        EXPECT_EQ(decryptedField(text), field.plain);
    }
    EXPECT_EQ(parameters.value("billing_zip", ""), "94103");
    EXPECT_EQ(parameters.value("billing_country_iso2", ""), "US");
    EXPECT_EQ(parameters.value("use_case", ""), "personal");
    EXPECT_EQ(parameters.value("token", ""), kAddCardToken);
    EXPECT_FALSE(parameters.contains("cardscan")) << "typed by hand";

    EXPECT_EQ(panel, (std::vector<std::string> { "loading " + rider::localized("loading"), "hidden",
                         "flash " + rider::localized("success") + " 1" }));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(navigation->topViewController(), menu) << "popped";
}

TEST_F(AddCardScreenTest, AScannedCardCarriesTheScanFlag)
{
    scanner->setCanReadCardWithCamera(true);
    auto screen = open();
    scanner->setNextCard(ScriptedCardScanner::card("4111111111111111", "737", 5, 2030));
    tap("scan card");
    settle();
    settle();
    const auto& form = *screen->addCardView()->creditCardInputView();
    ASSERT_FALSE(form.number().empty()) << "the scan filled the form";
    // The scanner reads no postal code: the rider types it.
    if (!form.fieldsComplete()) {
        tap("card postal code");
        type("94103");
        settle();
    }
    ASSERT_TRUE(form.fieldsComplete());
    saveAndWait("flash " + rider::localized("success") + " 1");
    const auto& parameters = lastParameters();
    EXPECT_EQ(parameters.value("cardscan", false), true);
    EXPECT_EQ(decryptedField(parameters.value("card_number", "")), "4111111111111111");
}

TEST_F(AddCardScreenTest, ANumberFailingTheLuhnCheckIsRefusedOnTheDeviceAndNothingIsSent)
{
    auto screen = open();
    typeCard("4111111111111112", "0530", "737", "94103");
    ASSERT_TRUE(saveEnabled(*screen)) << "complete, though the number is wrong";
    const auto sentBefore = sandbox.messages().size();
    tap("addCard.save");
    settle();

    auto& shown = rider::RQAlertController::activeAlertControllers();
    ASSERT_EQ(shown.size(), 1u);
    const auto texts = labelTexts(*(*shown.begin())->alertView());
    EXPECT_TRUE(std::ranges::count(texts, rider::localized("cc_number_error_message")) == 1) << testing::PrintToString(texts);
    EXPECT_TRUE(panel.empty()) << "no loading: nothing goes out";
    // One more message goes out and arrives: the refused card would have arrived before it.
    rider::RQServiceRider::sharedInstance()->sendPing();
    ASSERT_TRUE(sandbox.waitForMessages(sentBefore + 1));
    EXPECT_TRUE(apiCommands().empty());
    EXPECT_TRUE(onScreen(*screen));
}

TEST_F(AddCardScreenTest, AlipaysFormGoesOutAsJsonText)
{
    // A mainland China locale: the screen offers Alipay, and the rider fills in its form.
    platform::Locale::setCurrentForTesting("zh_CN");
    auto screen = open();
    tap("pay with alipay");
    settle();
    auto container = std::dynamic_pointer_cast<platform::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(container);
    auto form = std::dynamic_pointer_cast<rider::RQAddAlipayViewController>(container->topViewController());
    ASSERT_TRUE(form);
    type("13800138000");
    ASSERT_TRUE(tavo::test::tap(*form->titleBar()->rightButton()));
    ASSERT_TRUE(waitForAnswer(3));
    const auto& parameters = lastParameters();
    EXPECT_EQ(parameters.value("token_type", ""), "alipay");
    EXPECT_EQ(platform::Json::parse(parameters.value("token_data", "")),
        (platform::Json { { "alipay_id", "13800138000" }, { "alipay_mobile", "13800138000" } }));
    EXPECT_EQ(panel.front(), "loading " + rider::localized("saving"));
    // The verification screen takes the form's place by an animated transition: let it end.
    settle();
}

TEST_F(AddCardScreenTest, PayPalIsLinkedThroughTheProvidersConsentPage)
{
    auto screen = open();
    tap("pay with paypal");
    settle();
    auto consent = std::dynamic_pointer_cast<platform::PayPalConsentViewController>(screen->presentedViewController());
    ASSERT_TRUE(consent) << "the consent screen over the add-card screen";
    ASSERT_TRUE(runUntil([&] { return consent->webView() && !consent->webView()->isLoading() && platform::Accessibility::findOnScreen("Agree"); }));
    window()->layoutIfNeeded();
    tap("Agree");
    ASSERT_TRUE(runUntil([&] { return panel.size() >= 3; })) << testing::PrintToString(panel);
    settle();

    const auto& parameters = lastParameters();
    EXPECT_EQ(parameters.value("token_type", ""), "paypal");
    EXPECT_TRUE(parameters.value("token_data", "").starts_with(sandbox::kSandboxPayPalCodePrefix)) << parameters.dump();
    EXPECT_EQ(parameters.value("paypal_correlation_id", ""), rider::RQPayPalViewController::applicationCorrelationID());
    EXPECT_EQ(panel, (std::vector<std::string> { "loading " + rider::localized("saving"), "hidden",
                         "flash " + rider::localized("success") + " 1" }));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(navigation->topViewController(), menu);
}

TEST_F(AddCardScreenTest, CancellingTheConsentSendsNothing)
{
    auto screen = open();
    tap("pay with paypal");
    settle();
    auto consent = std::dynamic_pointer_cast<platform::PayPalConsentViewController>(screen->presentedViewController());
    ASSERT_TRUE(consent);
    ASSERT_TRUE(runUntil([&] { return !consent->webView()->isLoading() && platform::Accessibility::findOnScreen("Cancel"); }));
    window()->layoutIfNeeded();
    tap("Cancel");
    settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(onScreen(*screen));
    EXPECT_TRUE(apiCommands().empty());
}

// Each add-card error kind, as the service's answer gives it, and where the rider ends up.
class AddCardErrorKindTest : public AddCardScreenTest {
protected:
    void SetUp() override
    {
        AddCardScreenTest::SetUp();
        rider::RQBaseURL::sharedInstance()->setBaseURL(service.baseUrl());
    }
    LocalHttpServer service;
};

struct AddCardErrorCase {
    const char* name;
    const char* apiResponse;
    bool staysOnScreen;
    bool backAtAccountMenu;
};

TEST_F(AddCardErrorKindTest, EachKindLeavesTheRiderWhereItShould)
{
    const AddCardErrorCase cases[] = {
        { "0 success", R"({"data": {"id": "pp-new"}})", false, false },
        { "1 general", R"({"error": {"statusCode": 500}, "data": {}})", true, false },
        { "2 postal code", R"({"error": {"statusCode": 406}, "data": {"billing_zip": "refused"}})", true, false },
        { "3 rate limited", R"({"error": {"statusCode": 420}, "data": {}})", true, false },
        { "4 code 90001", R"({"error": {"statusCode": 406}, "data": {"errorCode": 90001}})", false, false },
        { "5 code 90002", R"({"error": {"statusCode": 406}, "data": {"errorCode": 90002}})", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.clear();
        alerts.clear();
        service.script("POST", "/",
            LocalHttpServer::Answer::json(200, std::string(R"({"messageType": "OK", "client": {"status": 1}, "apiResponse": )") + c.apiResponse + "}"));
        // An extra screen between the account menu and the add-card screen shows where a refusal pops to.
        menu = std::make_shared<AddCardTestAccountMenu>();
        navigation = platform::NavigationController::create(menu);
        navigation->pushViewController(std::make_shared<platform::ViewController>(), platform::Animated::No);
        show(navigation);
        auto screen = RQAddCardViewController::create(true);
        navigation->pushViewController(screen, platform::Animated::No);
        settle();
        typeCard("4111111111111111", "0530", "737", "94103");
        tap("addCard.save");
        ASSERT_TRUE(runUntil([&] { return std::ranges::count(panel, "hidden") == 1; }));
        settle();
        EXPECT_EQ(onScreen(*screen), c.staysOnScreen);
        EXPECT_EQ(navigation->topViewController() == menu, c.backAtAccountMenu);
        EXPECT_EQ(alerts.empty(), std::string(c.name).starts_with("0")) << "an alert for every error";
    }
}

TEST_F(AddCardScreenTest, Snapshots)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        platform::Screen::main().setSize(size);
        open();
        expectWindowLooksLike("add_card_screen_empty");
        typeCard("4111111111111111", "0530", "737", "94103");
        // The caret follows the postal code's last digit, on either phone.
        const auto zip = platform::Accessibility::findOnScreen("card postal code");
        ASSERT_TRUE(zip);
        const auto drawn = readCaret(*platform::Renderer::renderView(*window()), zip->convertRect(zip->bounds(), nullptr));
        ASSERT_TRUE(drawn);
        EXPECT_GE(drawn->caretLeft, drawn->inkRight - 0.5) << "not over the last digit";
        EXPECT_LE(drawn->caretLeft, drawn->inkRight + 2) << "right after it";
        expectWindowLooksLike("add_card_screen_filled");
        // The keyboard goes down with this window, so the next one's form raises it afresh.
        window()->endEditing(true);
        settle();
    }
}

} // namespace
} // namespace tavo::test
