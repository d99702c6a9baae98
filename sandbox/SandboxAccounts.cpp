#include "sandbox/SandboxAccounts.h"

namespace tavo::sandbox {

void SandboxAccounts::add(const std::string& email, const std::string& password)
{
    m_passwords[email] = password;
}

bool SandboxAccounts::check(const std::string& email, const std::string& password) const
{
    const auto* kept = this->password(email);
    return kept && *kept == password;
}

bool SandboxAccounts::contains(const std::string& email) const
{
    return m_passwords.count(email) != 0;
}

const std::string* SandboxAccounts::password(const std::string& email) const
{
    auto it = m_passwords.find(email);
    return it == m_passwords.end() ? nullptr : &it->second;
}

void SandboxAccounts::clear()
{
    m_passwords.clear();
}

} // namespace tavo::sandbox
