// Saves the keychain and the user defaults in the data directory given as its one argument, over
// and over, writing one byte to its standard output after each round, until it is killed. The
// crash tests run it and kill it with SIGKILL in the middle of a save.

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    platform::setDataDirectory(argv[1]);
    platform::Keychain::setSecretServiceUse(platform::Keychain::SecretServiceUse::Never); // The file is under test.
    auto& keychain = platform::Keychain::shared();
    auto& defaults = platform::UserDefaults::standard();
    for (unsigned long round = 0;; ++round) {
        const std::string token = "token-" + std::to_string(round);
        if (keychain.update("svc", "token", token) == platform::kKeychainItemNotFound)
            (void)keychain.add("svc", "token", token);
        defaults.setString(token, "token");
        (void)defaults.synchronize();
        const char done = '.';
        if (::write(STDOUT_FILENO, &done, 1) != 1)
            return 1;
    }
}
