// The rider's payment profiles at the sandbox, through the composed client over loopback HTTP:
// cards encrypted with the sandbox key and checked there as a card processor checks them, the
// add-card answer check reading every refusal, PayPal and Alipay accounts, card edits and
// deletions, and the credits and free rides the next ping carries.

#include "RiderIntegrationFixture.h"
#include "support/ForeignCardKey.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "rider/Models/Payment/RQCreditBalance.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/Promotions/RQTripBalance.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Networking/RQApiResponseError.h"
#include "platform/foundation/TimeZone.h"
#include "rider/Networking/RQBraintreeUtilities.h"
#include "rider/Networking/RQCardExpiryDate.h"
#include "rider/Networking/RQServiceRider.h"
#include "sandbox/DispatchService.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAddCardErrorKind;

// A card as the rider typed it.
struct TypedCard {
    // Test cases override single fields through designated initializers, so these defaults must
    // together be a card the sandbox accepts. The number passes the Luhn check: its doubled digits
    // give 8 + 7 × 2 = 22, the other eight give 8, and 30 divides by ten; ending in 2 instead
    // makes 31, the "bad Luhn" case. Designated initializers follow declaration order, so
    // reordering the fields breaks the cases that set several.
    std::string number { "4111111111111111" };
    std::string code { "123" };
    std::string month { "12" };
    std::string year { "2030" };
    std::string zip { "94103" };
    std::string country { "US" };
};

// How the encrypted number leaves the device in a case.
enum class NumberSent { AsEncrypted, WithTamperedMac, UnderAnotherKey };

// Tests share one pattern: send a command, wait until its answer has been processed, have a
// response-error handler classify the JSON, then compare the recorded alert titles and the shared
// rider's profiles. The rider and the sandbox keep their state within a test, so the order of
// commands matters.
class PaymentProfilesIntegrationTest : public RiderIntegrationFixture {
protected:
    void SetUp() override
    {
        RiderIntegrationFixture::SetUp();
        // Only the title is recorded; the message and the integer are dropped. Cases in which the
        // client words the alert itself can therefore check just that one alert appeared.
        rider::RQAlertControllerHooks::shared().showAlert
            = [this](const std::string& title, const std::string&, std::int32_t) { alertTitles.push_back(title); };
        // The tests read the shared rider straight away, one of them taking the front of its
        // profile list, so the first ping must have been processed before a test body starts. The
        // alert hook is already in place by then.
        startPinging();
    }

    // Sends the create-profile command with `parameters` and waits for the answer, which the
    // client has processed as a ping by then.
    std::shared_ptr<CommandOutcome> create(const Json& parameters, bool scanned = false)
    {
        auto outcome = std::make_shared<CommandOutcome>();
        rider::RQServiceRider::sharedInstance()->createCard(parameters, scanned, platform::Location { kHere }, kToken, {},
            succeededInto(outcome), failedInto(outcome));
        // A fatal assertion cannot be used in a function that returns a value, so a timeout is
        // only recorded here and the unfinished outcome still goes back to the caller.
        EXPECT_TRUE(waitFor(outcome));
        return outcome;
    }

    // Builds the parameters for a new card. Number, code, month and year are encrypted one by one,
    // while postal code, country and use travel as plain text. `sent` affects the number alone, so
    // in the tampered and wrong-key cases the other three encrypted fields stay readable to the
    // sandbox and the refusal can only come from the number.
    Json encryptedCard(const TypedCard& card, NumberSent sent = NumberSent::AsEncrypted)
    {
        rider::RQBraintreeUtilities utilities;
        // Encryption with the foreign key succeeds on the device, and the mismatch shows only when
        // the sandbox tries to open the value. The expected refusal is the same as for a tampered
        // HMAC, ServerCode90001.
        auto number = sent == NumberSent::UnderAnotherKey
            ? rider::RQBraintreeUtilities::makeForTesting(publicKeyTheSandboxDoesNotHold()).encrypt(card.number)
            : utilities.encrypt(card.number);
        auto code = utilities.encrypt(card.code);
        auto month = utilities.encrypt(card.month);
        auto year = utilities.encrypt(card.year);
        EXPECT_TRUE(number && code && month && year);
        std::string numberText = number.valueOr("");
        if (sent == NumberSent::WithTamperedMac) {
            // One character of the HMAC, the last part, changed.
            auto at = numberText.rfind('$') + 2;
            // Replacing 'A' with 'B' and anything else with 'A' guarantees a different character
            // whatever the encryption produced. The length and the '$' separators stay as they
            // were, so the value still has its usual shape and just the HMAC comparison can fail.
            numberText[at] = numberText[at] == 'A' ? 'B' : 'A';
        }
        return { { "card_number", numberText }, { "card_code", code.valueOr("") },
            { "card_expiration_month", month.valueOr("") }, { "card_expiration_year", year.valueOr("") },
            { "billing_zip", card.zip }, { "billing_country_iso2", card.country }, { "use_case", "personal" } };
    }

    // Lists the last digits in the order of the rider's profiles. Profiles that are not credit
    // cards fail the cast and are skipped, an absent list counts as empty, and a card without
    // digits adds an empty string, so it still shows in a comparison.
    static std::vector<std::string> lastDigitsOfProfiles()
    {
        std::vector<std::string> digits;
        for (const auto& profile : rider::RQSharedRider()->paymentProfiles().value_or(rider::RQRider::PaymentProfiles {})) {
            if (auto card = std::dynamic_pointer_cast<rider::RQCreditCardPaymentProfile>(profile))
                digits.push_back(card->lastDigits().value_or(""));
        }
        return digits;
    }

    std::vector<std::string> alertTitles;
};

TEST_F(PaymentProfilesIntegrationTest, TheSandboxDecryptsAndChecksEveryCardFieldAndTheClientReadsItsRefusals)
{
    struct Case {
        const char* name;
        TypedCard card;
        NumberSent sent;
        RQAddCardErrorKind kind;
        const char* alertTitle; // The sandbox's title, or nullptr for the client's own texts.
    };
    // The cases run in order against one rider. The second is a duplicate only because the first
    // was added. The number ending in 4444 is refused in seven cases before the last one adds it,
    // which would fail as a duplicate if any of those refusals had stored the card.
    const Case cases[] = {
        { "good card", {}, NumberSent::AsEncrypted, RQAddCardErrorKind::None, nullptr },
        { "the same card again", {}, NumberSent::AsEncrypted, RQAddCardErrorKind::ServerCode90002, "Card already added" },
        { "bad Luhn", { .number = "4111111111111112" }, NumberSent::AsEncrypted, RQAddCardErrorKind::General,
            "Invalid card number" },
        // November, which has ended everywhere on earth by the first of January.
        { "past expiry: last November", { .month = "11", .year = "2025" }, NumberSent::AsEncrypted,
            RQAddCardErrorKind::General, "Card expired" },
        { "month 13", { .number = "5555555555554444", .month = "13" }, NumberSent::AsEncrypted,
            RQAddCardErrorKind::General, "Invalid expiry date" },
        { "month 0", { .number = "5555555555554444", .month = "00" }, NumberSent::AsEncrypted,
            RQAddCardErrorKind::General, "Invalid expiry date" },
        { "short security code", { .number = "5555555555554444", .code = "12" }, NumberSent::AsEncrypted,
            RQAddCardErrorKind::General, "Invalid security code" },
        { "refused postal code", { .number = "5555555555554444", .zip = "1234" }, NumberSent::AsEncrypted,
            RQAddCardErrorKind::BillingPostalCode, nullptr },
        { "tampered HMAC", { .number = "5555555555554444" }, NumberSent::WithTamperedMac,
            RQAddCardErrorKind::ServerCode90001, "Card not added" },
        { "wrong key", { .number = "5555555555554444" }, NumberSent::UnderAnotherKey, RQAddCardErrorKind::ServerCode90001,
            "Card not added" },
        { "this month, a postal code of eight characters", { .number = "5555555555554444", .month = "01", .year = "2026",
            .zip = "SW1A 1AA", .country = "GB" }, NumberSent::AsEncrypted, RQAddCardErrorKind::None, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Titles pile up over the whole test, so without clearing them the exact comparisons below
        // would also see alerts from earlier cases.
        alertTitles.clear();
        auto outcome = create(encryptedCard(c.card, c.sent));
        // A refused card counts as a succeeded command too: the refusal is inside the answer's
        // JSON, and the failure callback is not how it arrives. Stopping here also protects the
        // dereference on the next line.
        ASSERT_TRUE(outcome->succeeded && outcome->json);
        EXPECT_EQ(rider::RQHandleAddCardResponseError(*outcome->json), c.kind);
        if (c.kind == RQAddCardErrorKind::None) {
            EXPECT_TRUE(alertTitles.empty());
            // A newly added card is expected at the end of the list. For a number of 16 digits the
            // substring starts at index 12, so 4111111111111111 gives "1111".
            EXPECT_EQ(lastDigitsOfProfiles().back(), c.card.number.substr(c.card.number.size() - 4));
        } else if (c.alertTitle) {
            EXPECT_EQ(alertTitles, std::vector<std::string> { c.alertTitle });
        } else {
            EXPECT_EQ(alertTitles.size(), 1u);
        }
    }
    // "4242" is the card the rider had from the start. Of the eleven cases just the first and the
    // last add a card, so the nine refusals must have left nothing behind.
    EXPECT_EQ(lastDigitsOfProfiles(), (std::vector<std::string> { "4242", "1111", "4444" }));

    // The service kept the last four digits, never the number or the code.
    for (const auto& message : received()) {
        if (message.messageType != "ApiCommand")
            continue;
        EXPECT_EQ(message.body.find("4111111111111111"), std::string::npos);
    }
    // Asking the service directly gives the raw text of a ping answer, so the search covers
    // everything the service would send and not just what the client's models keep.
    const std::string ping = sandbox.service().handle(
        Json { { "messageType", "PingClient" }, { "token", kToken } }.dump(), std::nullopt).dump();
    EXPECT_EQ(ping.find("4111111111111111"), std::string::npos);
    // Finding the last four digits proves that this ping does list the card; without that, the
    // search for the full number above would also pass on an answer with no cards in it.
    EXPECT_NE(ping.find("\"cardNumber\":\"1111\""), std::string::npos);
}

// On the last evening of a year in New York it is the new year already in UTC: the form takes a
// card that expires that December, and so does the service, which is not told the rider's zone.
TEST_F(PaymentProfilesIntegrationTest, ACardTheFormTakesInTheRidersTimeZoneTheServiceTakesToo)
{
    platform::TimeZone::setCurrentForTesting("America/New_York");
    // Midnight UTC on 1 January 2026 is 1767225600; adding 16,200 seconds gives 04:30. New York is
    // five hours behind in winter, which puts it at 23:30 the evening before.
    clock().setSecondsSince1970(1767241800); // 2026-01-01 04:30 UTC, 23:30 on 31 December in New York.
    // The form goes by the rider's zone, where December 2025 still has half an hour to run. By UTC
    // alone the card would have expired, so the service has to allow for zones behind UTC to
    // accept it below.
    ASSERT_TRUE(rider::RQIsCardExpiryDateValid(12, 2025));
    auto taken = create(encryptedCard({ .number = "5555555555554444", .month = "12", .year = "2025" }));
    EXPECT_EQ(rider::RQHandleAddCardResponseError(*taken->json), RQAddCardErrorKind::None);
    EXPECT_TRUE(alertTitles.empty());

    // November has ended everywhere: both refuse it.
    EXPECT_FALSE(rider::RQIsCardExpiryDateValid(11, 2025));
    auto refused = create(encryptedCard({ .number = "4242424242424242", .month = "11", .year = "2025" }));
    EXPECT_EQ(rider::RQHandleAddCardResponseError(*refused->json), RQAddCardErrorKind::General);
    // The titles were not cleared after the accepted card, so this exact match also shows that the
    // whole test raised a single alert.
    EXPECT_EQ(alertTitles, std::vector<std::string> { "Card expired" });
    platform::TimeZone::setCurrentForTesting(std::nullopt);
}

TEST_F(PaymentProfilesIntegrationTest, AnAmericanExpressCardWantsFourDigitsAndIsOfferedTheIssuersPoints)
{
    // Three digits are enough for the other cards in these tests, so the refusal below comes from
    // the card being an American Express one. Only the code changes before the second attempt.
    TypedCard amex { .number = "378282246310005", .code = "123" };
    auto refused = create(encryptedCard(amex));
    EXPECT_EQ(rider::RQHandleAddCardResponseError(*refused->json), RQAddCardErrorKind::General);
    EXPECT_EQ(alertTitles, std::vector<std::string> { "Invalid security code" });

    amex.code = "1234";
    // The second argument marks the card as scanned; the refused attempt above left it at its
    // default of false.
    auto added = create(encryptedCard(amex), true);
    EXPECT_EQ(rider::RQHandleAddCardResponseError(*added->json), RQAddCardErrorKind::None);
    // The device's wallet profile may follow the service's profiles: the card is found by its uuid.
    auto profile = rider::RQSharedRider()->paymentProfileForUUID((*added->json)["apiResponse"]["data"]["uuid"].get<std::string>());
    // The cast succeeds only if the client built the American Express type from the service's
    // answer, and that type is the one asked for a rewards profile below.
    auto card = std::dynamic_pointer_cast<rider::RQAmexPaymentProfile>(profile);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->lastDigits(), "0005");
    ASSERT_TRUE(card->rewardsProfile());
    EXPECT_EQ(card->rewardsProfile()->eligibilityType(), rider::kRQRewardsEligibilityBurnAndEarn);
    // A scanned card says so.
    EXPECT_NE(received("ApiCommand").back().body.find("\"cardscan\":true"), std::string::npos);
}

TEST_F(PaymentProfilesIntegrationTest, PayPalAndAlipayAccountsAreAddedWithTheirTokens)
{
    struct Case {
        Json parameters;
        RQAddCardErrorKind kind;
        const char* cardType;
    };
    // A null card type marks a refusal. A PayPal token needs the sandbox prefix and something
    // after it, so the bare prefix is refused just like a token without it. Alipay's token data is
    // itself JSON text inside a string, hence the case that cannot be parsed.
    const Case cases[] = {
        { { { "token_type", "paypal" }, { "token_data", "sandbox-paypal-7f3a" }, { "paypal_correlation_id", "c-1" } },
            RQAddCardErrorKind::None, "PayPal" },
        { { { "token_type", "paypal" }, { "token_data", "live-code" } }, RQAddCardErrorKind::General, nullptr },
        { { { "token_type", "paypal" }, { "token_data", "sandbox-paypal-" } }, RQAddCardErrorKind::General, nullptr },
        { { { "token_type", "alipay" }, { "token_data", R"({"alipay_id":"ann@example.com","alipay_mobile":"13800000000"})" } },
            RQAddCardErrorKind::None, "Alipay" },
        { { { "token_type", "alipay" }, { "token_data", "not json" } }, RQAddCardErrorKind::General, nullptr },
        { { { "token_type", "bitcoin" }, { "token_data", "x" } }, RQAddCardErrorKind::General, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters.dump());
        alertTitles.clear();
        // Sizes are taken anew for each case because accepted accounts stay with the rider: the
        // PayPal account added first is part of `before` in the cases that follow.
        const auto before = rider::RQSharedRider()->paymentProfiles()->size();
        const auto& inactive = rider::RQSharedRider()->inactivePaymentProfiles();
        // The inactive list is optional, and its absence counts as zero. The size is copied before
        // the command goes out, since processing the answer changes the rider's lists.
        const auto inactiveBefore = inactive ? inactive->size() : 0;
        auto outcome = create(c.parameters);
        EXPECT_EQ(rider::RQHandleAddCardResponseError(*outcome->json), c.kind);
        const auto& profiles = *rider::RQSharedRider()->paymentProfiles();
        if (c.cardType && std::string(c.cardType) == "Alipay") {
            // Held inactive until the account holder confirms it.
            EXPECT_EQ(profiles.size(), before);
            ASSERT_TRUE(rider::RQSharedRider()->inactivePaymentProfiles());
            EXPECT_EQ(rider::RQSharedRider()->inactivePaymentProfiles()->size(), inactiveBefore + 1);
            EXPECT_EQ((*outcome->json)["apiResponse"]["data"]["cardType"], c.cardType);
        } else if (c.cardType) {
            // A PayPal account joins the active list at once, unlike the Alipay account above,
            // which leaves that list's size unchanged.
            ASSERT_EQ(profiles.size(), before + 1);
            EXPECT_EQ((*outcome->json)["apiResponse"]["data"]["cardType"], c.cardType);
        } else {
            EXPECT_EQ(profiles.size(), before);
            EXPECT_EQ(alertTitles.size(), 1u);
        }
    }
}

TEST_F(PaymentProfilesIntegrationTest, ACardIsEditedWithEncryptedFieldsCheckedAsOnCreation)
{
    auto added = create(encryptedCard({}));
    const std::string uuid = (*added->json)["apiResponse"]["data"]["uuid"];
    rider::RQBraintreeUtilities utilities;
    auto field = [&](const std::string& text) { return utilities.encrypt(text).valueOr(""); };
    struct Case {
        const char* name;
        Json values;
        rider::RQApiResponseErrorKind kind;
    };
    // An edit sends only the fields that change. The first case must stay the only accepted one,
    // because the checks after the loop expect its values to have survived the five refusals. The
    // tampered code is a real encrypted value cut to its first 40 characters.
    const Case cases[] = {
        { "new code and expiry, business", { { "card_code", field("987") }, { "card_expiration_month", field("03") },
            { "card_expiration_year", field("2032") }, { "use_case", "business" }, { "billing_country_iso2", "US" },
            { "billing_zip", "10001" } }, rider::RQApiResponseErrorKind::None },
        { "past expiry", { { "card_expiration_month", field("11") }, { "card_expiration_year", field("2025") } },
            rider::RQApiResponseErrorKind::NotAcceptable },
        { "month 0", { { "card_expiration_month", field("0") }, { "card_expiration_year", field("2030") } },
            rider::RQApiResponseErrorKind::NotAcceptable },
        { "tampered code", { { "card_code", field("987").substr(0, 40) } }, rider::RQApiResponseErrorKind::NotAcceptable },
        { "refused postal code", { { "billing_country_iso2", "US" }, { "billing_zip", "ABCDE" } },
            rider::RQApiResponseErrorKind::NotAcceptable },
        { "unknown use", { { "use_case", "family" } }, rider::RQApiResponseErrorKind::NotAcceptable },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = std::make_shared<CommandOutcome>();
        rider::RQServiceRider::sharedInstance()->updateCardForUUID(uuid, c.values, platform::Location { kHere }, kToken, {},
            succeededInto(outcome), failedInto(outcome));
        ASSERT_TRUE(waitFor(outcome));
        EXPECT_EQ(rider::RQHandleApiResponseError(*outcome->json, false), c.kind);
    }
    // Only the first edit took: the ping the answers carried shows it.
    auto card = std::dynamic_pointer_cast<rider::RQCreditCardPaymentProfile>(
        rider::RQSharedRider()->paymentProfileForUUID(Json(uuid)));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->useCase(), rider::kRQPaymentUseCaseBusiness);
    EXPECT_EQ(card->billingZip(), "10001");
    ASSERT_TRUE(card->expirationDate());
    // Mid-March 2032.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(card->expirationDate()->time_since_epoch()).count(), 1962964800);
}

TEST_F(PaymentProfilesIntegrationTest, DeletingRefusesTheOnlyProfileAndTheOneThatPaysForTheRideUnderWay)
{
    // Deletes one profile, waits for the answer and returns how the client classifies it, so each
    // expectation below is one step. As in `create`, a timeout is recorded without ending the
    // test.
    auto remove = [&](const std::string& uuid) {
        auto outcome = std::make_shared<CommandOutcome>();
        rider::RQServiceRider::sharedInstance()->deleteCardForUUID(uuid, platform::Location { kHere }, kToken, {},
            succeededInto(outcome), failedInto(outcome));
        EXPECT_TRUE(waitFor(outcome));
        return rider::RQHandleApiResponseError(*outcome->json, true);
    };
    const std::string first = *rider::RQSharedRider()->paymentProfiles()->front()->uuid();
    // The rider's starting card is the only one the service holds here, so it cannot be deleted
    // even though no ride is under way.
    EXPECT_EQ(remove(first), rider::RQApiResponseErrorKind::NotAcceptable);
    EXPECT_EQ(alertTitles, std::vector<std::string> { "Payment method not deleted" });

    auto added = create(encryptedCard({}));
    const std::string second = (*added->json)["apiResponse"]["data"]["uuid"];
    // The service's two cards (the device's wallet profile aside).
    const auto& listed = *rider::RQSharedRider()->paymentProfiles();
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                  [](const auto& p) { return !std::dynamic_pointer_cast<rider::RQApplePayPaymentProfile>(p); }),
        2);
    // The first pays for a ride under way.
    auto ride = requestRide();
    ASSERT_TRUE(waitFor(ride) && ride->succeeded);
    // With a second card on file, being the only profile no longer explains the refusal; the ride
    // does. This is why the second card is added before the ride is requested.
    EXPECT_EQ(remove(first), rider::RQApiResponseErrorKind::NotAcceptable);
    // An unknown uuid is classified as General, which sets it apart from a known profile that may
    // not be deleted.
    EXPECT_EQ(remove("pp-nobody"), rider::RQApiResponseErrorKind::General);
    // Must come after the refusals: once the second card is gone, the first is the only one again,
    // and the ride would no longer be the sole reason for keeping it.
    EXPECT_EQ(remove(second), rider::RQApiResponseErrorKind::None);
    EXPECT_EQ(lastDigitsOfProfiles(), std::vector<std::string> { "4242" });
}

TEST_F(PaymentProfilesIntegrationTest, TheNextPingCarriesTheCreditsAndFreeRidesGiven)
{
    // Both lists start out absent, so what appears later can only come from the credits set below.
    EXPECT_FALSE(rider::RQSharedRider()->creditBalances());
    EXPECT_FALSE(rider::RQSharedRider()->tripBalances());
    ASSERT_TRUE(sandbox.setCredits(kToken, 1250, 2));
    // The client learns of the change from a ping answer, so reading the rider before one has been
    // processed would still show the old state.
    nextPingProcessed();
    auto credits = rider::RQSharedRider()->creditBalances();
    ASSERT_TRUE(credits && credits->size() == 1);
    // The sandbox takes the credit in cents: 1250 becomes "$12.50".
    EXPECT_EQ(credits->front()->balanceAmount(), "$12.50");
    auto freeRides = rider::RQSharedRider()->tripBalances();
    ASSERT_TRUE(freeRides && freeRides->size() == 1);
    EXPECT_EQ(freeRides->front()->trips(), 2);

    ASSERT_TRUE(sandbox.setCredits(kToken, 0, 0));
    nextPingProcessed();
    // A zero balance removes the lists altogether instead of leaving an entry worth nothing, so
    // code that reads them must handle their absence.
    EXPECT_FALSE(rider::RQSharedRider()->creditBalances());
    EXPECT_FALSE(rider::RQSharedRider()->tripBalances());
}

} // namespace
} // namespace tavo::test
