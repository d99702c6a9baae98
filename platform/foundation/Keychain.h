#pragma once

// Secrets the application keeps between runs (tokens, the install identifier): generic password
// items, each a string of bytes under a service and an account. Every change is written at once,
// atomically, to "<data directory>/keychain.json" with mode 0600, the bytes as Base64. A file that
// cannot be read as a keychain is moved aside and the keychain starts empty. Thread-safe.
//
//   auto& keychain = platform::Keychain::shared();
//   if (keychain.add("com.example.rider", "install-id", id) == platform::kKeychainDuplicateItem)
//       keychain.update("com.example.rider", "install-id", id);
//   auto [status, data] = keychain.copy("com.example.rider", "install-id");
//
// Item data never goes to the log.

#include "platform/foundation/Object.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Status codes of keychain operations.
inline constexpr int kKeychainSuccess = 0;
inline constexpr int kKeychainDuplicateItem = -25299;
inline constexpr int kKeychainItemNotFound = -25300;
// The change could not be saved; the keychain is as it was before the call.
inline constexpr int kKeychainIOError = -36;

struct KeychainResult {
    int status { kKeychainItemNotFound };
    std::optional<std::string> data; // The item's bytes when status is kKeychainSuccess.
};

class Keychain final : public Object {
public:
    // The process's keychain (a shared instance), read from the data directory in force at its
    // first use.
    static Keychain& shared();

    Keychain();
    ~Keychain() override;

    // kKeychainDuplicateItem when the item exists.
    int add(std::string_view service, std::string_view account, std::string_view data);
    KeychainResult copy(std::string_view service, std::string_view account) const;
    // kKeychainItemNotFound when the item does not exist.
    int update(std::string_view service, std::string_view account, std::string_view data);
    int remove(std::string_view service, std::string_view account);

private:
    using Items = std::map<std::pair<std::string, std::string>, std::string>;

    // Reads the file on first use. Called with m_mutex held.
    void loadLocked() const;
    // Writes `items` in place of the file; on success they become the keychain's items.
    int commitLocked(Items items);

    // Guards every member below. Held during writes too, so that a status always tells what is on
    // disk; keychain changes are rare and small.
    mutable std::mutex m_mutex;
    mutable bool m_loaded { false };
    mutable std::filesystem::path m_path;
    mutable Items m_items; // (service, account) -> bytes.
    // False when a damaged file could not be moved aside: writing would destroy it.
    mutable bool m_writable { true };
};

} // namespace platform
