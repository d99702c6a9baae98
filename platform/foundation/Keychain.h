#pragma once

// Secrets the application keeps between runs (tokens, the install identifier): generic password
// items, each a string of bytes under a service and an account. Thread-safe.
//
//   auto& keychain = platform::Keychain::shared();
//   if (keychain.add("com.example.rider", "install-id", id) == platform::kKeychainDuplicateItem)
//       keychain.update("com.example.rider", "install-id", id);
//   auto [status, data] = keychain.copy("com.example.rider", "install-id");
//
// Where items live is decided once, at first use:
//   - the desktop's Secret Service, when the session has one (see SecretService::connect) and
//     the policy allows it; items that an earlier run left in the file are moved there, each one
//     written, read back and compared before it leaves the file;
//   - otherwise "<data directory>/keychain.json", mode 0600, rewritten atomically at every
//     change, one record per item with its own checksum (see KeychainFile.h). Damage costs at
//     most the items it touches: it is logged, the damaged file is kept aside under a dated name,
//     and the intact items are written back. A damaged item is never returned changed.
// Item data never goes to the log.

#include "platform/foundation/Object.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
    enum class Store { File, SecretService };
    // Whether keychains opened from now on may use the Secret Service. The program leaves it on;
    // tests turn it off (the fixture does) so that they never touch a real user's keyring, and on
    // again only against a private one.
    enum class SecretServiceUse { Never, WhenAvailable };
    static void setSecretServiceUse(SecretServiceUse);
    // How long the Secret Service may take to answer, at connection and at every call.
    static constexpr std::chrono::milliseconds kSecretServiceTimeout { 2000 };
    // A shorter wait, so that tests of a service that never answers stay quick; zero restores
    // kSecretServiceTimeout.
    static void setSecretServiceTimeoutForTesting(std::chrono::milliseconds);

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

    // Where this keychain keeps its items (decided at first use, which this call may be).
    Store store() const;

private:
    struct Impl; // The chosen store, its lock and, for the file, the items as on disk.
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
