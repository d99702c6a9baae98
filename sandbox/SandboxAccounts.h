#pragma once

// The sandbox's riders' passwords: an account is an e-mail address with the digest of its
// password, which "Login" must bring. Sign-up adds an account; a rider who signed up can then sign
// in with the same password for the rest of the sandbox's run. Only digests are kept, and only in
// memory: no password reaches a file or a log.
//
//   SandboxAccounts accounts;
//   accounts.add("bo@example.com", "secret");
//   accounts.check("bo@example.com", loginPasswordDigest("secret")); // Check::Accepted
//
// Not thread-safe: the dispatch service guards it with its mutex.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::sandbox {

// The digest that stands for a password in "Login": the lower-case hexadecimal MD5 of each UTF-16
// code unit's own UTF-8 bytes (a lone surrogate as U+FFFD), joined in order, and the lower-case
// hexadecimal MD5 of that text. Text that is not UTF-8 counts each bad byte as U+FFFD.
std::string loginPasswordDigest(std::string_view password);

class SandboxAccounts {
public:
    enum class Check { Accepted, UnknownAccount, WrongPassword };

    // The shortest password the service takes.
    static constexpr std::size_t kMinimumPasswordLength = 5;

    // Adds the account, or gives an existing one a new password. False, and nothing changes, for
    // an empty e-mail address or a password shorter than the minimum. E-mail addresses are
    // compared without regard to case.
    bool add(const std::string& email, std::string_view password);
    // Whether `digest` (as "Login" carries it) is the password of the account of `email`.
    Check check(const std::string& email, std::string_view digest) const;
    bool contains(const std::string& email) const;
    // Moves the account of `from` to the address `to` (its password stays); false when `from` has
    // no account or `to` belongs to another.
    bool rename(const std::string& from, const std::string& to);
    // The address as it was added; none for an unknown account.
    std::optional<std::string> emailAsAdded(const std::string& email) const;
    std::size_t size() const { return m_accounts.size(); }

private:
    struct Account {
        std::string email;
        std::string digest;
    };
    std::map<std::string, Account> m_accounts; // By lower-case e-mail.
};

} // namespace tavo::sandbox
