#pragma once

// A session bus and a Secret Service of the test's own, in a private home and runtime directory,
// so that no test reaches the keyring of the person running it. Both daemons are children of
// the test and end with this object, which also puts DBUS_SESSION_BUS_ADDRESS back.
//
//   std::string why;
//   auto service = PrivateSecretService::start(/*withKeyring=*/true, why);
//   if (!service) GTEST_SKIP() << why;
//
// Built apart from the test executable (GLib's flags do not suit its precompiled header).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavo::test {

class PrivateSecretService {
public:
    // Starts the bus and points this process's DBUS_SESSION_BUS_ADDRESS at it; with
    // `withKeyring`, the keyring daemon on it too, unlocked. nullptr and why otherwise; `why`
    // contains "not installed" when the programs are missing.
    static std::unique_ptr<PrivateSecretService> start(bool withKeyring, std::string& why);
    ~PrivateSecretService();

    const std::string& address() const { return m_address; }

private:
    PrivateSecretService();
    std::vector<std::string> privateEnvironment() const;
    bool startBus(const std::string& program, std::string& why);
    bool startKeyring(const std::string& program, std::string& why);
    bool waitForName(const char* name) const;

    std::filesystem::path m_root;
    std::optional<std::string> m_previousAddress;
    std::string m_address;
    pid_t m_busPid { -1 };
    pid_t m_keyringPid { -1 };
};

} // namespace tavo::test
