#pragma once

// The desktop's Secret Service (the freedesktop.org secrets API on the session bus), reached
// through libsecret, as a store of keychain items: a secret of bytes under a service and an
// account. Used by the keychain; any thread. Every call waits at most the time-out given at
// connection, so that a hung daemon or an unlock prompt nobody answers never blocks the caller.
//
//   if (auto service = platform::SecretService::connect(500ms))
//       (*service)->store("Tavo", "TavoUserAccount", token);

#include "platform/foundation/Result.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class SecretService final {
public:
    // A connection when the session has a bus (DBUS_SESSION_BUS_ADDRESS, or the bus socket in
    // XDG_RUNTIME_DIR) on which the Secret Service is running and answers within `timeout`;
    // kPlatformErrorUnavailable, saying why, otherwise.
    static Result<std::unique_ptr<SecretService>> connect(std::chrono::milliseconds timeout);
    ~SecretService();

    // The item's secret; nullopt when there is no such item.
    Result<std::optional<std::string>> lookup(std::string_view service, std::string_view account) const;
    // Adds the item, or replaces its secret.
    Result<void> store(std::string_view service, std::string_view account, std::string_view secret) const;
    // True when an item was removed, false when there was none.
    Result<bool> clear(std::string_view service, std::string_view account) const;

private:
    struct Impl; // Holds the libsecret schema and the time-out.
    explicit SecretService(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
