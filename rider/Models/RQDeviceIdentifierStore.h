#pragma once

// A device identifier kept in the keychain: one generic password item holding the identifier as
// UTF-8 text, read once and then held in memory. A new identifier is made (by the generator the
// owner gives) and stored the first time none is found. Thread-safe.
//
//   RQDeviceIdentifierStore store("tavo-device-identifier", "install-id", [] { return newId(); });
//   if (auto id = store.UUID()) ...           // none when the keychain cannot be read or written
//
// Keychain statuses are those of platform::Keychain (kKeychainSuccess is 0).

#include "platform/foundation/Object.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace rider {

class RQDeviceIdentifierStore : public platform::Object {
public:
    using Generator = std::function<std::string()>;

    RQDeviceIdentifierStore(std::string service, std::string account, Generator generateUUID);
    ~RQDeviceIdentifierStore() override;

    // The identifier held in memory, else the one stored in the item; when no item exists, a new
    // identifier from the generator is stored, held and returned. None when the keychain cannot
    // be read or the new identifier cannot be written.
    std::optional<std::string> UUID();
    // Writes `uuid` into the item: updates the existing item when `alreadyExists`, adds one
    // otherwise. The keychain's status: 0 for success.
    int storeUUID(const std::string& uuid, bool alreadyExists);
    // What UUID() returns from now on; the item is not touched.
    void setUUID(std::string uuid);

private:
    const std::string m_service;
    const std::string m_account;
    const Generator m_generateUUID;
    std::mutex m_mutex; // Guards m_uuid.
    std::optional<std::string> m_uuid;
};

} // namespace rider
