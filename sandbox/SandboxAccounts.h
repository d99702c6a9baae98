#pragma once

// The sandbox's store of riders' passwords: a rider who signs up with a password can sign in with
// it later in the same run. Passwords live in memory only, for the sandbox's run, and are never
// written to a log or an answer. The owner (the dispatch service) guards it with its mutex.
//
//   accounts.add("lena@example.com", "hunter22");
//   accounts.check("lena@example.com", "hunter22");   // true

#include <map>
#include <string>

namespace tavo::sandbox {

class SandboxAccounts final {
public:
    // Keeps (or replaces) the password of the account with that e-mail.
    void add(const std::string& email, const std::string& password);
    // Whether the account exists and `password` is its password.
    bool check(const std::string& email, const std::string& password) const;
    // Whether an account with that e-mail has a password here.
    bool contains(const std::string& email) const;
    // The password as kept, for the sign-in check of a digest; empty when there is none.
    const std::string* password(const std::string& email) const;
    void clear();

private:
    std::map<std::string, std::string> m_passwords; // By e-mail.
};

} // namespace tavo::sandbox
