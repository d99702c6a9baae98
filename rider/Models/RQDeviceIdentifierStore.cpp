/*
 * Reads a device identifier from the keychain, or makes and stores one, and then answers from
 * memory. UUID() does all of this under the lock, so two threads cannot each create an identifier;
 * the generator must therefore not call back into the same store.
 */
#include "rider/Models/RQDeviceIdentifierStore.h"

#include "platform/foundation/Keychain.h"

#include <utility>

namespace rider {

RQDeviceIdentifierStore::RQDeviceIdentifierStore(
    std::string service, std::string account, Generator generateUUID)
    : m_service(std::move(service))
    , m_account(std::move(account))
    , m_generateUUID(std::move(generateUUID))
{
}

RQDeviceIdentifierStore::~RQDeviceIdentifierStore() = default;

std::optional<std::string> RQDeviceIdentifierStore::UUID()
{
    std::lock_guard lock(m_mutex);
    if (m_uuid)
        return m_uuid;
    auto stored = platform::Keychain::shared().copy(m_service, m_account);
    if (stored.status == platform::kKeychainSuccess && stored.data) {
        m_uuid = std::move(stored.data);
        return m_uuid;
    }
    // Another failure does not prove that the item is absent, so no new identifier is made.
    // Nothing is held either, and the next call reads the keychain again.
    if (stored.status != platform::kKeychainItemNotFound)
        return std::nullopt;
    // Held only once it is stored: an identifier that did not reach the keychain would change at
    // the next start, which is worse than sending none.
    std::string fresh = m_generateUUID();
    if (platform::Keychain::shared().add(m_service, m_account, fresh) != platform::kKeychainSuccess)
        return std::nullopt;
    m_uuid = std::move(fresh);
    return m_uuid;
}

// Leaves the held identifier alone; UUID() keeps returning it until setUUID() is called.
int RQDeviceIdentifierStore::storeUUID(const std::string& uuid, bool alreadyExists)
{
    auto& keychain = platform::Keychain::shared();
    return alreadyExists ? keychain.update(m_service, m_account, uuid)
                         : keychain.add(m_service, m_account, uuid);
}

void RQDeviceIdentifierStore::setUUID(std::string uuid)
{
    std::lock_guard lock(m_mutex);
    m_uuid = std::move(uuid);
}

} // namespace rider
