/*
 * Runs the screen for one stored card, in view mode and in edit mode, and checks what it shows,
 * what it sends and how it ends. Cards are built from JSON or taken from the rider that the
 * sandbox knows; helpers push a card and switch it to editing, or present an expired one for
 * renewal. Taps and keys go to the screen's own controls, and settle() follows a tap so that the
 * state is read after the change it sets off. Save tests decrypt the card fields of the last
 * command the sandbox received, or script a local HTTP server to play failures.
 */
#include "CountryPickerTestSupport.h"
#include "PaymentScreensFixture.h"

#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/Payment/RQCreditCardViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQTitleBar.h"

#include "sandbox/CardFieldCipher.h"

#include "support/LocalHttpServer.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

namespace tavo::test {
namespace {

using rider::RQCreditCardPaymentProfile;
using rider::RQCreditCardViewController;

// 15 June 2026, noon UTC: the tests' "now".
constexpr double kCardTestNow = 1781524800;
// Milliseconds since 1970 of 1 March 2029 and of 1 January 2024 (UTC).
constexpr std::int64_t kMarch2029 = 1867017600000;
constexpr std::int64_t kJanuary2024 = 1704067200000;

std::string cardScreenUpper(const char* key)
{
    return platform::Locale::current().uppercaseString(rider::localized(key));
}

std::shared_ptr<RQCreditCardPaymentProfile> cardFromJson(platform::Json changes)
{
    platform::Json json { { "uuid", "pp-card" }, { "cardType", "Visa" }, { "cardNumber", "4242" },
        { "cardExpirationEpoch", kMarch2029 }, { "billingZip", "94103" }, { "billingCountryIso2", "US" },
        { "useCase", "personal" }, { "accountName", "Ann Sandbox" } };
    // The changes replace the defaults key by key: a lone cardExpirationEpoch leaves the rest of
    // the Visa card as above. When the argument is not an object, the defaults stand.
    if (changes.is_object())
        json.update(changes);
    return std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(rider::RQPaymentProfile::paymentProfileFromJSONDictionary(json));
}

class RecordingCardDelegate final : public rider::RQPaymentProfileViewControllerDelegate {
public:
    void paymentProfileViewControllerDidSelectPaymentProfile(platform::ViewController&, const std::shared_ptr<rider::RQPaymentProfile>& p) override
    {
        selected.push_back(p);
    }
    void paymentProfileViewControllerDidDeletePaymentProfile(platform::ViewController&, const std::shared_ptr<rider::RQPaymentProfile>&) override { }
    std::vector<std::shared_ptr<rider::RQPaymentProfile>> selected;
};

class RQCreditCardViewControllerTest : public PaymentScreensFixture {
protected:
    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        // Comes after the base SetUp and before a screen exists, because expiry checks go by this
        // clock: June 2026 counts as the current month.
        clock().setSecondsSince1970(kCardTestNow);
    }

    // The parameters of the last ApiCommand the sandbox received.
    platform::Json lastCommand() const
    {
        const auto commands = apiCommands();
        return commands.empty() ? platform::Json() : commands.back();
    }
    static std::string decrypted(const platform::Json& parameters, const char* key)
    {
        // The two markers keep a field that was not sent apart from one that does not decrypt. No
        // test expects either, so both fail the comparison and name the cause.
        const auto* field = platform::jsonFind(parameters, key);
        if (!field || !field->is_string())
            return "<missing>";
        auto plain = sandbox::decryptCardField(field->get<std::string>());
        return plain ? *plain : "<undecryptable>";
    }
    // The rider scrolls the country picker to `iso2` and taps it.
    void pickCountry(rider::RQCountryListViewController& picker, const std::string& iso2)
    {
        // The assertion leaves this helper and not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(tapCountry(picker, iso2));
        settle();
    }
    // The action sheet on screen, if any.
    static std::shared_ptr<platform::ActionSheet> shownSheet()
    {
        std::vector<std::shared_ptr<platform::View>> views;
        for (const auto& shown : platform::Window::visibleWindows())
            views.push_back(shown);
        // Searches the view trees of the visible windows with an explicit stack, last added first,
        // and returns the first sheet that is not hidden. A hidden sheet is passed over, but its
        // subviews are still searched. Null means no sheet is up, which is how a test checks that
        // Cancel closed it.
        while (!views.empty()) {
            auto view = views.back();
            views.pop_back();
            if (auto sheet = std::dynamic_pointer_cast<platform::ActionSheet>(view); sheet && !sheet->isHidden())
                return sheet;
            for (const auto& subview : view->subviews())
                views.push_back(subview);
        }
        return nullptr;
    }
    void tapSave(RQCreditCardViewController& screen)
    {
        // The right title-bar button starts editing in view mode and saves in edit mode, so this
        // saves only on a screen already being edited.
        ASSERT_TRUE(tap(*screen.titleBar()->rightButton()));
        settle();
    }

    // A card screen for `card`, pushed, in edit mode.
    std::shared_ptr<RQCreditCardViewController> editCard(std::shared_ptr<RQCreditCardPaymentProfile> card)
    {
        auto screen = RQCreditCardViewController::create(std::move(card));
        push(screen);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(tap(*screen->titleBar()->rightButton()));
        settle();
        EXPECT_TRUE(screen->isEditing());
        return screen;
    }
    // An expired card presented in edit mode, its expiry field emptied for typing.
    std::shared_ptr<RQCreditCardViewController> renewExpiredCard()
    {
        auto screen = RQCreditCardViewController::create(cardFromJson({ { "cardExpirationEpoch", kJanuary2024 } }));
        screen->setDelegate(delegate);
        // Editing is switched on before presenting, so the screen opens in edit mode without a tap
        // on the title bar. The tap below then empties the old date, so the keys start from a
        // blank field.
        screen->setEditing(true);
        present(screen);
        EXPECT_TRUE(tap(*screen->expiryField()));
        settle();
        return screen;
    }
    // Types `keys` one by one into `field`; "<" deletes backwards.
    static void type(platform::TextField& field, const std::string& keys)
    {
        // Keys go straight to the given field and do not follow the focus. '<' is reserved for
        // deleting, and characters are sent byte by byte, so keys are ASCII.
        for (char key : keys) {
            if (key == '<')
                field.deleteBackward();
            else
                field.insertText(std::string(1, key));
        }
    }
    static bool saveEnabled(RQCreditCardViewController& screen) { return screen.titleBar()->rightButton()->isEnabled(); }
    // A view faded out by its alpha counts as not shown, even if it is not marked hidden.
    static bool shows(const platform::View& view) { return !view.isHidden() && view.alpha() > 0.5; }

    std::shared_ptr<RecordingCardDelegate> delegate = std::make_shared<RecordingCardDelegate>();
};

TEST_F(RQCreditCardViewControllerTest, ShowsTheCardMasked)
{
    auto screen = RQCreditCardViewController::create(cardFromJson({}));
    push(screen);
    EXPECT_EQ(screen->cardNumberLabel()->text(), "•••• •••• •••• 4242");
    EXPECT_EQ(screen->expiryLabel()->text(), "03/29");
    // A month from the stored date comes without a leading zero, 3, while the label pads it to 03
    // and a typed month is held with two digits, as 04.
    EXPECT_EQ(screen->month().reveal(), "3");
    EXPECT_EQ(screen->year().reveal(), "2029");
    EXPECT_EQ(screen->postalCodeLabel()->text(), "94103");
    EXPECT_EQ(screen->postalCodeCaption()->text(), "ZIP");
    EXPECT_EQ(screen->useCaseLabel()->text(), cardScreenUpper("personal"));
    EXPECT_EQ(screen->country(), "US");
    EXPECT_TRUE(shows(*screen->expiryLabel()));
    EXPECT_FALSE(shows(*screen->expiryField()));
    EXPECT_FALSE(shows(*screen->securityCodeField()));
    EXPECT_FALSE(screen->flagButton()->isEnabled());
}

TEST_F(RQCreditCardViewControllerTest, TypesTheExpiryDigitByDigit)
{
    // One row starts from an emptied expiry field. A 4 cannot begin a two-digit month, so it
    // becomes 04/ at once; 429 then reads as April 2029. For 4< the deletion takes the slash and
    // the 4 together, leaving 0, whereas 42< takes just the 2 and keeps the whole month.
    struct ExpiryCase {
        const char* keys;
        const char* shown;
        const char* month;
        const char* year;
    };
    // Now is June 2026.
    const ExpiryCase cases[] = {
        { "4", "04/", "04", "" },
        { "429", "04/29", "04", "2029" },
        { "1", "1", "", "" },
        { "13", "1", "", "" },         // no month 13
        { "12", "12/", "12", "" },
        { "00", "0", "", "" },         // no month 0
        { "120", "12/", "12", "" },    // no year 2000-2009 is still to come
        { "1245", "12/45", "12", "2045" }, // cards run past 2039
        { "0525", "05/2", "05", "" },  // May 2025 has passed
        { "0626", "06/26", "06", "2026" }, // this month still counts
        { "4<", "0", "", "" },         // deleting the slash takes the month's digit too
        { "429<", "04/2", "04", "" },
        { "42<", "04/", "04", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto screen = renewExpiredCard();
        type(*screen->expiryField(), c.keys);
        EXPECT_EQ(screen->expiryField()->text(), c.shown);
        EXPECT_EQ(screen->month().reveal(), c.month);
        EXPECT_EQ(screen->year().reveal(), c.year);
        EXPECT_EQ(saveEnabled(*screen), !std::string(c.month).empty() && !std::string(c.year).empty());
        // The screen is presented on the shared root, so it has to go before the next row presents
        // its own.
        root->dismissViewControllerAnimated(platform::Animated::No);
        settle();
    }
}

TEST_F(RQCreditCardViewControllerTest, AnExpiredCardMustHaveANewDateTyped)
{
    auto screen = RQCreditCardViewController::create(cardFromJson({ { "cardExpirationEpoch", kJanuary2024 } }));
    screen->setEditing(true);
    present(screen);
    EXPECT_TRUE(screen->isEditing());
    // The old date is shown in red but not taken over into month and year, so it cannot be saved
    // again as it is.
    EXPECT_EQ(screen->expiryField()->textColor(), rider::RQColor::redColor());
    EXPECT_TRUE(screen->month().empty());
    EXPECT_TRUE(screen->year().empty());
    EXPECT_FALSE(saveEnabled(*screen));
    ASSERT_TRUE(tap(*screen->expiryField()));
    settle();
    EXPECT_EQ(screen->expiryField()->text(), "");
}

TEST_F(RQCreditCardViewControllerTest, TakesTheSecurityCodeOnlyWhenComplete)
{
    // shown is the field's text, value what the screen holds: 12 stays visible for a Visa card but
    // counts for nothing, and 123 falls short for American Express, which wants four.
    struct CodeCase {
        const char* cardType;
        const char* typed;
        bool paste;
        const char* shown;
        const char* value;
    };
    const CodeCase cases[] = {
        { "Visa", "12", false, "12", "" },
        { "Visa", "123", false, "123", "123" },
        { "Visa", "12345", true, "123", "123" },
        { "Visa", "123<", false, "12", "" },
        { "American Express", "1234", false, "1234", "1234" },
        { "American Express", "123", false, "123", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cardType) + " " + c.typed);
        auto screen = editCard(cardFromJson({ { "cardType", c.cardType } }));
        auto& field = *screen->securityCodeField();
        if (c.paste)
            field.insertText(c.typed);
        else
            type(field, c.typed);
        EXPECT_EQ(field.text(), c.shown);
        EXPECT_EQ(screen->securityCode().reveal(), c.value);
    }
}

TEST_F(RQCreditCardViewControllerTest, ThePostalCodeFollowsTheBillingCountry)
{
    struct PostalCase {
        const char* country;
        const char* zip;
        bool shown;
        platform::KeyboardType keyboard;
    };
    // FR shows its field here, with the stored 75001, although the form for entering a new card
    // hides it for that country. British codes hold letters and a space, so GB cannot do with the
    // number pad.
    const PostalCase cases[] = {
        { "US", "94103", true, platform::KeyboardType::NumberPad },
        { "FR", "75001", true, platform::KeyboardType::NumberPad },
        { "GB", "SW1A 1AA", true, platform::KeyboardType::NumbersAndPunctuation },
        { "DE", "", false, platform::KeyboardType::NumbersAndPunctuation },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        auto screen = editCard(cardFromJson({ { "billingCountryIso2", c.country }, { "billingZip", c.zip } }));
        EXPECT_EQ(shows(*screen->postalCodeField()), c.shown);
        EXPECT_EQ(screen->postalCodeField()->keyboardType(), c.keyboard);
        EXPECT_EQ(screen->postalCodeCaption()->text(), std::string(c.country) == "US" ? "ZIP" : cardScreenUpper("postal_code"));
        EXPECT_TRUE(shows(*screen->flagButton()));
    }
    // Cut at 9 characters.
    auto screen = editCard(cardFromJson({ { "billingCountryIso2", "GB" }, { "billingZip", "SW1A 1AA" } }));
    screen->postalCodeField()->setText("");
    screen->postalCodeField()->insertText("SW1A 1AAXYZ");
    EXPECT_EQ(screen->postalCodeField()->text(), "SW1A 1AAX");
    EXPECT_EQ(screen->postalCode(), "SW1A 1AAX");
}

TEST_F(RQCreditCardViewControllerTest, ACardWithoutBillingDetailsShowsNoPostalCodeOrFlag)
{
    auto screen = editCard(cardFromJson({ { "billingCountryIso2", "" }, { "billingZip", "" } }));
    EXPECT_FALSE(shows(*screen->postalCodeCaption()));
    EXPECT_FALSE(shows(*screen->postalCodeField()));
    EXPECT_FALSE(shows(*screen->flagButton()));

    // A postal code without a country shows none either, also once a country is chosen.
    screen = editCard(cardFromJson({ { "billingCountryIso2", "US" }, { "billingZip", "" } }));
    // The country is known and the stored postal code is blank here, so it is the missing code
    // that keeps the field away. Choosing FR below changes the country and still opens no field.
    EXPECT_FALSE(shows(*screen->postalCodeField()));
    ASSERT_TRUE(tap(*screen->flagButton()));
    settle();
    auto picker = std::dynamic_pointer_cast<rider::RQCountryListViewController>(screen->presentedViewController());
    ASSERT_TRUE(picker);
    pickCountry(*picker, "FR");
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(screen->country(), "FR");
    EXPECT_FALSE(shows(*screen->postalCodeCaption()));
    EXPECT_FALSE(shows(*screen->postalCodeField()));
}

TEST_F(RQCreditCardViewControllerTest, ComingBackFromTheCountryPickerKeepsEditing)
{
    auto screen = editCard(cardFromJson({}));
    ASSERT_TRUE(tap(*screen->flagButton()));
    settle();
    auto picker = std::dynamic_pointer_cast<rider::RQCountryListViewController>(screen->presentedViewController());
    ASSERT_TRUE(picker);
    pickCountry(*picker, "FR");
    EXPECT_FALSE(screen->presentedViewController());
    // Closing the picker brings this screen back to the front, which must not return it to view
    // mode or restore the card's own country.
    EXPECT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->titleBar()->rightButton()->currentTitle(), cardScreenUpper("save"));
    EXPECT_EQ(screen->titleBar()->leftButton()->currentTitle(), cardScreenUpper("cancel"));
    EXPECT_TRUE(shows(*screen->expiryField()));
    EXPECT_TRUE(shows(*screen->securityCodeField()));
    EXPECT_TRUE(shows(*screen->postalCodeField()));
    EXPECT_EQ(screen->postalCodeCaption()->text(), cardScreenUpper("postal_code"));

    // The picker's close button changes nothing.
    ASSERT_TRUE(tap(*screen->flagButton()));
    settle();
    picker = std::dynamic_pointer_cast<rider::RQCountryListViewController>(screen->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(tap(*picker->titleBar()->rightButton()));
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(screen->country(), "FR");
    EXPECT_TRUE(screen->isEditing());
}

TEST_F(RQCreditCardViewControllerTest, TheUseCaseComesFromTheSheet)
{
    auto screen = editCard(cardFromJson({}));
    ASSERT_TRUE(tap(*screen->useCaseButton()));
    settle();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(read(*sheet->buttonAtIndex(1)), rider::localized("business"));
    ASSERT_TRUE(tap(*sheet->buttonAtIndex(1)));
    settle();
    EXPECT_EQ(screen->useCase(), rider::kRQPaymentUseCaseBusiness);
    EXPECT_EQ(read(*screen->useCaseField()), cardScreenUpper("business"));
    // Cancel (the last button) changes nothing.
    ASSERT_TRUE(tap(*screen->useCaseButton()));
    settle();
    sheet = shownSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(tap(*sheet->buttonAtIndex(2)));
    settle();
    EXPECT_FALSE(shownSheet());
    EXPECT_EQ(screen->useCase(), rider::kRQPaymentUseCaseBusiness);
}

TEST_F(RQCreditCardViewControllerTest, AnIncompleteSecurityCodeIsNotSent)
{
    refreshRider();
    auto screen = editCard(std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profileAt(0)));
    // Two digits are not a whole code. Saving has to stop with an alert, keep the edit mode and
    // send no command at all, rather than drop the digits silently.
    type(*screen->securityCodeField(), "12");
    ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].front(), cardScreenUpper("cvv_missing_title"));
    EXPECT_TRUE(screen->isEditing());
    EXPECT_TRUE(apiCommands().empty());
}

TEST_F(RQCreditCardViewControllerTest, SavesTheChangesEncrypted)
{
    refreshRider();
    const auto card = std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profileAt(0));
    ASSERT_TRUE(card);
    auto screen = editCard(card);
    // Read before saving, as the expected values for the decrypted fields; the date itself is not
    // edited in this test.
    const std::string month = screen->month().reveal();
    const std::string year = screen->year().reveal();
    type(*screen->securityCodeField(), "737");
    ASSERT_TRUE(tap(*screen->useCaseButton()));
    settle();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(tap(*sheet->buttonAtIndex(1)));
    settle();
    ASSERT_TRUE(tap(*screen->postalCodeField()));
    // One '<' per character already there, so a five-character ZIP is removed by five deletions
    // before 94110 is typed.
    type(*screen->postalCodeField(), std::string(screen->postalCodeField()->text().size(), '<') + "94110");
    // Drops what opening the screen and the sheet may have logged, so that the exact list below
    // covers the save alone.
    events.clear();
    tapSave(*screen);
    ASSERT_TRUE(runUntil([&] { return !screen->isEditing(); }));
    settle();

    const auto command = lastCommand();
    EXPECT_EQ(command.value("apiMethod", ""), "PUT");
    EXPECT_EQ(command.value("apiUrl", ""), "/payment_profiles/" + card->uuid().value_or(""));
    const auto& parameters = command["apiParameters"];
    EXPECT_EQ(decrypted(parameters, "card_code"), "737");
    EXPECT_EQ(decrypted(parameters, "card_expiration_month"), month);
    EXPECT_EQ(decrypted(parameters, "card_expiration_year"), year);
    // Code, month and year travel encrypted; use case, country and ZIP are sent as plain text.
    EXPECT_EQ(parameters.value("use_case", ""), "business");
    EXPECT_EQ(parameters.value("billing_country_iso2", ""), "US");
    EXPECT_EQ(parameters.value("billing_zip", ""), "94110");
    // Nothing of the card travels in the clear (as a value of its own: the ciphertext's Base64 may
    // hold those digits by chance).
    EXPECT_EQ(command.dump().find("\"737\""), std::string::npos);

    EXPECT_EQ(events, (std::vector<std::string> { "loading " + rider::localized("loading"), "hide loading",
                          "flash " + rider::localized("success") + " 1", "show foreground" }));
    EXPECT_TRUE(screen->securityCode().empty());
    EXPECT_TRUE(shows(*screen->useCaseLabel()));
    EXPECT_FALSE(shows(*screen->securityCodeField()));
}

TEST_F(RQCreditCardViewControllerTest, ARenewedCardGoesBackToThePresentingScreen)
{
    refreshRider();
    auto screen = RQCreditCardViewController::create(std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profileAt(0)));
    screen->setDelegate(delegate);
    // With a delegate and presented in edit mode, the screen hands the saved card to the delegate.
    // The pushed screen of the test before has no delegate and turns back to view mode instead.
    screen->setEditing(true);
    present(screen);
    type(*screen->securityCodeField(), "123");
    tapSave(*screen);
    ASSERT_TRUE(runUntil([&] { return !delegate->selected.empty(); }));
    EXPECT_EQ(delegate->selected.front()->uuid(), profileAt(0)->uuid());
    // The presenting screen closes it: the editor stays in edit mode meanwhile.
    EXPECT_TRUE(screen->isEditing());
}

TEST_F(RQCreditCardViewControllerTest, AFailedSaveIsAlwaysReported)
{
    LocalHttpServer http;
    rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
    struct SaveCase {
        const char* name;
        int status;
        platform::Json answer;
        std::string message;
    };
    // The HTTP status is 200 in all four rows; the failure is inside the body. An OK message can
    // carry an error with a status code, and the alert then shows data.subhead if there is one, as
    // for 400, or the general service message when data is null, as for 418 and 404. A message of
    // type Error supplies its own description.
    const SaveCase cases[] = {
        { "400", 200, { { "messageType", "OK" }, { "apiResponse", { { "error", { { "statusCode", 400 } } }, { "data", { { "subhead", "Check the card." } } } } } }, "Check the card." },
        { "418", 200, { { "messageType", "OK" }, { "apiResponse", { { "error", { { "statusCode", 418 } } }, { "data", nullptr } } } }, rider::localized("service_error_message") },
        { "404", 200, { { "messageType", "OK" }, { "apiResponse", { { "error", { { "statusCode", 404 } } }, { "data", nullptr } } } }, rider::localized("service_error_message") },
        { "refusal", 200, { { "messageType", "Error" }, { "description", "Card not on file." } }, "Card not on file." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A POST to the root is scripted although saving is a PUT on the profile: the command
        // travels as data inside the posted message.
        http.script("POST", "/", LocalHttpServer::Answer::json(c.status, c.answer.dump()));
        auto screen = editCard(cardFromJson({}));
        type(*screen->securityCodeField(), "123");
        events.clear();
        tapSave(*screen);
        ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_NE(std::find(alerts()[0].begin(), alerts()[0].end(), c.message), alerts()[0].end());
        // Edit mode stays on, so the rider can correct the card and save again.
        EXPECT_TRUE(screen->isEditing());
        EXPECT_EQ(std::count(events.begin(), events.end(), "flash " + rider::localized("success") + " 1"), 0);
        // Without this the next row would find the old alert still up: runUntil would return at
        // once and the message could be judged too early.
        dismissAlerts();
    }
}

TEST_F(RQCreditCardViewControllerTest, LooksRight)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        // The size is set before the screen is built, so both pictures show a layout made for it
        // from the start.
        useScreen(size);
        auto screen = RQCreditCardViewController::create(cardFromJson({}));
        push(screen);
        expectWindowLooksLike("credit_card_view");
        ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
        settle();
        type(*screen->securityCodeField(), "123");
        settle();
        expectWindowLooksLike("credit_card_edit");
    }
}

} // namespace
} // namespace tavo::test
