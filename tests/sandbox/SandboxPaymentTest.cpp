// The sandbox's payment side on its own: the card-field decryption refusing whatever is not a
// field encrypted under its key, the control endpoint that gives credits and free rides, and the
// ping carrying them. (Cards encrypted by the client are checked in the integration tests.)

#include "sandbox/CardFieldCipher.h"
#include "sandbox/PaymentService.h"
#include "sandbox/SandboxFixture.h"

#include "platform/foundation/Digest.h"

namespace tavo::sandbox::test {

namespace {

using SandboxPaymentTest = SandboxFixture;

TEST_F(SandboxPaymentTest, DecryptionRefusesWhateverIsNoFieldUnderItsKey)
{
    // A field is this marker followed by three parts, each after a dollar sign. The marker has to
    // match exactly: the same shape under "ios_2_2_3" is malformed.
    const std::string marker = "$bt4|ios_2_2_4";
    // These 32 bytes serve as both the second and the third part, since their length fits either.
    const std::string block = platform::base64Encode(std::string(32, 'x'));
    const std::string wrapped = platform::base64Encode(std::string(256, '\x01'));
    struct Case {
        std::string field;
        long code;
    };
    // The last case is the well-formed field, and it gets as far as the key. Most of the others
    // spoil one thing in it, such as a part missing, added, empty, overlong or not base64, so the
    // error code tells a failure of shape from a failure of key.
    const Case cases[] = {
        { "", kCardFieldMalformed },
        { "4111111111111111", kCardFieldMalformed },
        { marker, kCardFieldMalformed },
        { marker + "$a$b", kCardFieldMalformed },
        { marker + "$a$b$c$d", kCardFieldMalformed },
        { "$bt4|ios_2_2_3$" + wrapped + "$" + block + "$" + block, kCardFieldMalformed },
        { marker + "$" + wrapped + "$" + block + "$!!!!", kCardFieldMalformed },
        { marker + "$" + wrapped + "$" + platform::base64Encode("short") + "$" + block, kCardFieldMalformed },
        { marker + "$" + wrapped + "$" + block + "$" + platform::base64Encode("16 bytes is no mac"), kCardFieldMalformed },
        { marker + "$$" + block + "$" + block, kCardFieldMalformed },
        { marker + "$" + std::string(5000, 'A') + "$" + block + "$" + block, kCardFieldMalformed },
        // The right shape, but no key of the sandbox's opens it.
        { marker + "$" + wrapped + "$" + block + "$" + block, kCardFieldWrongKey },
    };
    for (const auto& c : cases) {
        // One field is over 5000 characters long, so the trace shows only its beginning.
        SCOPED_TRACE(c.field.substr(0, 80));
        auto plain = decryptCardField(c.field);
        // The error may be read only when there is no value, hence the stop here.
        ASSERT_FALSE(plain);
        EXPECT_TRUE(plain.error().is(kCardFieldErrorDomain, c.code)) << plain.error();
    }
}

TEST_F(SandboxPaymentTest, NumbersPassTheLuhnCheckOnlyWhenTheirCheckDigitFits)
{
    // From the right, every second digit is doubled and the sum must divide by ten. For
    // 4111111111111111 the doubled digits give 8 + 7 * 2 = 22 and the others 8, so 30 passes; a
    // final 2 makes it 31. The empty string and the spaced number are refused although their
    // digits alone would add up.
    const std::pair<const char*, bool> cases[] = {
        { "4111111111111111", true },
        { "4111111111111112", false },
        { "378282246310005", true },
        { "5555555555554444", true },
        { "0", true },
        { "", false },
        { "4111 1111 1111 1111", false },
    };
    for (const auto& [number, passes] : cases)
        EXPECT_EQ(paymentNumberPassesLuhn(number), passes) << number;
}

TEST_F(SandboxPaymentTest, TheControlEndpointGivesCreditsAndFreeRidesThatTheNextPingCarries)
{
    Json client = send(message("PingClient"))["client"];
    EXPECT_EQ(client["creditBalances"], Json::array());
    EXPECT_EQ(client["tripBalances"], Json::array());

    struct Case {
        std::string query;
        int status;
    };
    // Only the first case changes anything. The refused ones follow it so that the ping after the
    // loop, still showing $12.50 and 2 rides, proves that they left the balances alone.
    const Case cases[] = {
        { "?token=" + std::string(kToken) + "&amount=12.50&free_rides=2", 200 },
        { "?token=nobody&amount=1", 404 },
        { "?token=" + std::string(kToken) + "&amount=-1", 400 },
        { "?token=" + std::string(kToken) + "&amount=1.234", 400 },
        { "?token=" + std::string(kToken) + "&amount=ten", 400 },
        { "?token=" + std::string(kToken) + "&free_rides=-3", 400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto result = m_client->Post("/sandbox/credits" + c.query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
    }
    client = send(message("PingClient"))["client"];
    EXPECT_EQ(client["creditBalances"], Json::parse(R"([{"amountString":"$12.50","displayName":"USD"}])"));
    // Stops before the first element is read from what could be an empty array.
    ASSERT_EQ(client["tripBalances"].size(), 1u);
    EXPECT_EQ(client["tripBalances"][0]["count"], 2);
    EXPECT_EQ(client["tripBalances"][0]["label"], "2 free rides");

    // Only what is given changes.
    ASSERT_EQ(m_client->Post("/sandbox/credits?token=" + std::string(kToken) + "&free_rides=0")->status, 200);
    client = send(message("PingClient"))["client"];
    EXPECT_EQ(client["creditBalances"][0]["amountString"], "$12.50");
    // Zero free rides empties the list instead of leaving an entry with a count of 0.
    EXPECT_EQ(client["tripBalances"], Json::array());
}

} // namespace

} // namespace tavo::sandbox::test
