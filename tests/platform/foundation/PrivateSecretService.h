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

    // Takes the Secret Service's name on the bus (started without the keyring) for a service that
    // never answers, as a hung daemon would not. False when the name could not be taken.
    bool startServiceThatNeverAnswers();

    // Locks the keyring's login collection, as a desktop does after a time: storing in it then
    // needs the person to unlock it. False when the keyring refused.
    bool lockKeyring() const;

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
    // The never-answering service: its connection, and the main context on which its calls wait
    // and which nobody runs. Opaque here, to keep GLib out of the tests' headers.
    void* m_silentConnection { nullptr };
    void* m_silentContext { nullptr };
};

} // namespace tavo::test
