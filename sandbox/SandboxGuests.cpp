/*
 * Recognises ride requests made without signing in and shapes what they get back. The functions
 * share no state: one tells a guest's message, one derives a key for the guest from its device
 * ids, one looks for an account that already has the guest's e-mail, and one rewrites the answer.
 * Fields of the wrong JSON type are treated as missing.
 */
#include "sandbox/SandboxGuests.h"

#include "platform/foundation/Digest.h"

namespace tavo::sandbox {

namespace {

const platform::Json* objectAt(const platform::Json& object, const char* key)
{
    const platform::Json* value = object.is_object() ? platform::jsonFind(object, key) : nullptr;
    return value && value->is_object() ? value : nullptr;
}

} // namespace

bool isGuestMessage(const platform::Json& message)
{
    if (!message.is_object())
        return false;
    const platform::Json* type = platform::jsonFind(message, "messageType");
    // Either sign is enough, but "isRideNow" must be the boolean true; the text "true" or the
    // number 1 does not count.
    if (type && type->is_string() && *type == "PickupRideNow")
        return true;
    const platform::Json* rideNow = platform::jsonFind(message, "isRideNow");
    return rideNow && rideNow->is_boolean() && rideNow->get<bool>();
}

std::string guestKeyOf(const platform::Json& message)
{
    const platform::Json* devices = message.is_object() ? platform::jsonFind(message, "deviceIds") : nullptr;
    if (!devices || devices->is_null())
        return "guest";
    // The key depends on the exact serialized ids, so any change in them makes a different guest.
    // Messages without ids all share the key "guest".
    return "guest-" + platform::md5Hex(devices->dump()).substr(0, 16);
}

std::optional<platform::Json> existingAccountOfRideRequest(
    const platform::Json& message, const std::function<bool(const std::string& email)>& accountExists)
{
    // Each step yields null when its parent is missing or not an object, so a break anywhere in
    // the path ends in "no conflict".
    const platform::Json* extra = objectAt(message, "extraPaymentData");
    const platform::Json* bundle = extra ? objectAt(*extra, "paymentBundle") : nullptr;
    const platform::Json* client = bundle ? objectAt(*bundle, "client") : nullptr;
    const platform::Json* emails = client ? platform::jsonFind(*client, "emails") : nullptr;
    if (!emails || !emails->is_array() || emails->empty() || !emails->front().is_string())
        return std::nullopt;
    const std::string email = emails->front().get<std::string>();
    if (email.empty() || !accountExists(email))
        return std::nullopt;
    return platform::Json {
        { "existingUserLoginRequired", true },
        { "conflictingIdentifier", email },
        { "conflictingType", "email" },
    };
}

void adaptAnswerForGuest(platform::Json& answer)
{
    if (!answer.is_object())
        return;
    if (auto client = answer.find("client"); client != answer.end() && client->is_object())
        client->erase("token");
    // operator[] adds a null "appConfig" when there is none, which the next test turns into an
    // object; existing settings are kept.
    auto& config = answer["appConfig"];
    if (!config.is_object())
        config = platform::Json::object();
    config["enableRideNowVerification"] = true;
}

} // namespace tavo::sandbox
