#include "rider/Models/RQUUID.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Uuid.h"
#include "rider/Models/RQDeviceIdentifierStore.h"
#include "rider/Models/RQLogSink.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace rider {

namespace {

// The identifier as this process worked it out; a shared instance, so each test starts over.
struct InstallIdentifier {
    std::once_flag once;
    std::optional<std::string> value;
    std::shared_ptr<RQDeviceIdentifierStore> store
        = std::make_shared<RQDeviceIdentifierStore>(kInstallIdentifierKeychainService,
            kInstallIdentifierKeychainAccount, [] { return RQUUID::generateUUID(); });
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Older versions wrote a check byte below 16 as a single digit, leaving 35 characters. Such an
// identifier gets its missing "0" back; any other text is kept as it is.
std::optional<std::string> repairedIdentifier(const std::string& uuid)
{
    if (uuid.size() != 35)
        return std::nullopt;
    if (RQUUIDCheckByte(uuid) != std::string("0") + uuid.back())
        return std::nullopt;
    std::string repaired = uuid;
    repaired.insert(repaired.size() - 1, "0");
    return repaired;
}

} // namespace

std::string RQUUIDCheckByte(std::string_view text)
{
    const std::size_t end = text.size() < 2 ? 0 : text.size() - 2;
    unsigned long sum = 0;
    unsigned long weight = 1;
    std::size_t position = 0;
    while (position < end) {
        if (text[position] == '-')
            ++position;
        if (position + 2 > text.size())
            break;
        const int high = hexDigit(text[position]);
        const int low = hexDigit(text[position + 1]);
        if (high >= 0 && low >= 0)
            sum += static_cast<unsigned long>(high * 16 + low) * weight;
        position += 2;
        weight = weight == 1 ? 3 : 1;
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02lX", sum % 256);
    return digits;
}

std::string RQUUID::generateUUID()
{
    std::string uuid = platform::uuidString();
    return uuid.substr(0, uuid.size() - 2) + RQUUIDCheckByte(uuid);
}

std::optional<std::string> RQUUID::UUID()
{
    auto identifier = platform::SharedInstances::get<InstallIdentifier>();
    std::call_once(identifier->once, [&identifier] {
        auto& store = *identifier->store;
        auto uuid = store.UUID();
        if (uuid) {
            if (auto repaired = repairedIdentifier(*uuid)) {
                if (store.storeUUID(*repaired, true) != 0)
                    RQLogLine("Unable to migrate ID");
                // The repaired form is right whether or not it reached the keychain; the next
                // start repairs the stored one again.
                store.setUUID(*repaired);
                uuid = std::move(repaired);
            }
        }
        identifier->value = std::move(uuid);
    });
    return identifier->value;
}

} // namespace rider
