/*
 * Checks sign-up data in two stages. validateSignUpDetails() looks at whichever fields are present
 * and gathers the complaints, while judgeSignUp() decides on the whole message and builds the new
 * rider, including a first payment profile. Both ask the caller's emailTaken whether an address is
 * in use, and neither stores the account: the caller gets the result back. isUploadedPicture()
 * separately tells whether base64 text holds a PNG.
 */
#include "sandbox/SandboxSignUp.h"

#include "sandbox/CardFieldCipher.h"
#include "sandbox/PaymentService.h"

#include "platform/foundation/Digest.h"

#include <algorithm>
#include <cctype>

namespace tavo::sandbox {

namespace {

using platform::Json;

std::optional<std::string> textOf(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::size_t digitCount(const std::string& text)
{
    // The count skips spaces, plus signs and brackets, so "+1 (555) 010" has 7 digits.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }));
}

Json refusal(int status, Json data)
{
    return Json { { "data", std::move(data) }, { "error", { { "statusCode", status } } } };
}

// The sign-up's payment entries as the payment service takes them on POST "/payment_profiles".
std::optional<Json> paymentParameters(const Json& message)
{
    // A token wins over card fields sent with it; missing token data goes on as an empty string.
    if (auto tokenType = textOf(message, "tokenType")) {
        Json parameters = { { "token_type", *tokenType }, { "token_data", textOf(message, "tokenData").value_or("") } };
        return parameters;
    }
    // None means a sign-up without payment, which judgeSignUp() accepts.
    if (!message.contains("cardNumber"))
        return std::nullopt;
    Json parameters = Json::object();
    for (auto [from, to] : { std::pair { "cardNumber", "card_number" }, std::pair { "cardCode", "card_code" },
             std::pair { "cardExpirationMonth", "card_expiration_month" },
             std::pair { "cardExpirationYear", "card_expiration_year" }, std::pair { "billingZip", "billing_zip" },
             std::pair { "billingCountryIso2", "billing_country_iso2" }, std::pair { "useCase", "use_case" } }) {
        // Fields that are absent or not strings are left out, which leaves the verdict on them to
        // createPaymentProfile.
        if (auto value = textOf(message, from))
            parameters[to] = *value;
    }
    return parameters;
}

} // namespace

// Absent fields draw no complaint, so a form can be checked while half filled in. All complaints
// are collected before the 406, so one answer can name the e-mail, the mobile number and the
// password together.
AccountValidation validateSignUpDetails(
    const Json& parameters, const std::function<bool(const std::string& email)>& emailTaken, const std::string& baseUrl)
{
    AccountValidation result;
    Json fields = Json::object();
    const auto email = textOf(parameters, "email");
    // A taken address is reported under "username" and a malformed one under "email"; the first
    // test wins when both apply.
    if (email && emailTaken(*email))
        fields["username"] = "An account with this e-mail address already exists.";
    else if (email && email->find('@') == std::string::npos)
        fields["email"] = "Enter a valid e-mail address.";
    if (auto mobile = textOf(parameters, "mobile"); mobile && digitCount(*mobile) < 6)
        fields["mobile"] = "Enter a valid mobile number.";
    if (auto password = textOf(parameters, "password"); password && password->size() < 5)
        fields["password"] = "Choose a password of at least 5 characters.";
    if (!fields.empty()) {
        result.data = std::move(fields);
        result.errorStatus = 406;
        return result;
    }
    // rfind with position 0 matches only at the start, so this tests for the prefix "invited"
    // without searching the rest.
    if (email && email->rfind("invited", 0) == 0) {
        result.data = { { "promotion_code", "FRIEND10" }, { "promotion_value_string", "$10 off" },
            { "inviter", { { "first_name", "Mia" }, { "picture_url", baseUrl + "/images/people/mia.png" } } } };
    }
    return result;
}

// Has three outcomes: errorDescription for a missing or taken e-mail address, apiResponse for a
// later refusal, and rider with the optional password on success. The prototype is a copy, so a
// refused sign-up leaves the caller's rider unchanged.
SignUpJudgement judgeSignUp(const Json& message, const std::function<bool(const std::string& email)>& emailTaken,
    Rider prototype, std::int64_t nowMs, int& profilesAdded)
{
    SignUpJudgement judgement;
    const auto email = textOf(message, "email");
    if (!email || email->empty()) {
        judgement.errorDescription = "Enter your e-mail address.";
        return judgement;
    }
    if (emailTaken(*email)) {
        judgement.errorDescription = "That e-mail address is already registered.";
        return judgement;
    }
    if (email->find("+ratelimit") != std::string::npos) {
        judgement.apiResponse = refusal(420, Json::object());
        return judgement;
    }

    Rider& rider = prototype;
    rider.email = *email;
    for (auto [key, member] : { std::pair { "firstName", &Rider::firstName }, std::pair { "lastName", &Rider::lastName },
             std::pair { "mobile", &Rider::mobile } }) {
        // A name or number missing from the message keeps the prototype's value.
        if (auto value = textOf(message, key))
            rider.*member = *value;
    }

    if (auto parameters = paymentParameters(message)) {
        if (auto number = textOf(*parameters, "card_number")) {
            // A number that cannot be decrypted is not refused here but goes on to
            // createPaymentProfile.
            if (auto plain = decryptCardField(*number); plain && *plain == kSandboxDeclinedSignUpCard) {
                judgement.apiResponse = refusal(406,
                    { { "title", "Card not accepted" }, { "subhead", "This card cannot open a new account." },
                        { "errorCode", kPaymentErrorDuplicateCard } });
                return judgement;
            }
        }
        // Drops profiles that came with the prototype, so the new account starts with only its
        // own.
        rider.paymentProfiles = Json::array();
        auto answer = createPaymentProfile(rider, *parameters, nowMs, profilesAdded);
        if (answer.errorStatus) {
            judgement.apiResponse = refusal(*answer.errorStatus, std::move(answer.data));
            return judgement;
        }
        // Makes the new profile the selected one; without a "uuid" in the answer the prototype's
        // selection stays.
        if (auto uuid = textOf(answer.data, "uuid"))
            rider.selectedPaymentProfile = *uuid;
    }
    judgement.password = textOf(message, "password");
    judgement.rider = std::move(rider);
    return judgement;
}

// Compares only the 8 signature bytes at the start, so a file cut off after them still passes.
// Text that does not decode, or decodes to fewer than 8 bytes, gives false.
bool isUploadedPicture(const std::string& base64)
{
    static constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
    auto bytes = platform::base64Decode(base64);
    return bytes && bytes->size() >= kPngSignature.size() && std::string_view(*bytes).substr(0, kPngSignature.size()) == kPngSignature;
}

} // namespace tavo::sandbox
