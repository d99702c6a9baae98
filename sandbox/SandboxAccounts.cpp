/*
 * Keeps the accounts in one map whose key is the lowered e-mail address, so each method folds the
 * address before looking it up, while the spelling that was given stays inside the account. add
 * and loginPasswordDigest both read a password through codePoints, so the length rule and the
 * digest agree on what one character is. check compares digests, not passwords, so its caller
 * brings one already computed.
 */
#include "sandbox/SandboxAccounts.h"

#include "platform/foundation/Digest.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace tavo::sandbox {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code points of `text`; a byte that starts no valid UTF-8 sequence counts as U+FFFD.
std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> points;
    // A good sequence advances `i` by its whole length, a bad one by a single byte, so decoding
    // resumes at the very next byte. C0 80 decodes to 0, below the smallest two-byte value 0x80,
    // so C0 becomes U+FFFD; 80 then starts no sequence and becomes a second U+FFFD.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t point = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        // The bounds test must precede the loop: a sequence cut off by the end of the text would
        // otherwise read past it.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not characters.
        if (valid) {
            const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
            valid = point >= smallest && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF);
        }
        if (!valid) {
            points.push_back(kReplacement);
            ++i;
            continue;
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

std::string utf8(char32_t point)
{
    std::string out;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    return out;
}

std::string lowered(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, hence the cast for bytes from
    // 0x80 up.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::size_t characterCount(std::string_view text)
{
    return codePoints(text).size();
}

} // namespace

std::string loginPasswordDigest(std::string_view password)
{
    std::string pieces;
    for (char32_t point : codePoints(password)) {
        // Each unit adds 32 hexadecimal digits, so five ASCII letters make 160 before the final
        // digest, and a single emoji adds 64.
        if (point < 0x10000) {
            pieces += platform::md5Hex(utf8(point));
            continue;
        }
        // A character outside the basic plane is two UTF-16 units, neither a character alone.
        pieces += platform::md5Hex(utf8(kReplacement));
        pieces += platform::md5Hex(utf8(kReplacement));
    }
    return platform::md5Hex(pieces);
}

bool SandboxAccounts::rename(const std::string& from, const std::string& to)
{
    auto it = m_accounts.find(lowered(from));
    // An address that differs from the old one only in case lowers to the same key; it is the
    // account's own, not another's, and is let through.
    if (it == m_accounts.end() || to.empty() || (lowered(from) != lowered(to) && m_accounts.contains(lowered(to))))
        return false;
    // The account is moved out and its entry erased before the new one is written. When both
    // addresses share a key, as with Bo@ and bo@, erasing last would delete the renamed account.
    Account account = std::move(it->second);
    m_accounts.erase(it);
    account.email = to;
    m_accounts[lowered(to)] = std::move(account);
    return true;
}

bool SandboxAccounts::add(const std::string& email, std::string_view password)
{
    if (email.empty() || characterCount(password) < kMinimumPasswordLength)
        return false;
    // An existing account is replaced whole, so emailAsAdded then gives the newest spelling.
    m_accounts[lowered(email)] = Account { email, loginPasswordDigest(password) };
    return true;
}

SandboxAccounts::Check SandboxAccounts::check(const std::string& email, std::string_view digest) const
{
    auto account = m_accounts.find(lowered(email));
    if (account == m_accounts.end())
        return Check::UnknownAccount;
    return account->second.digest == digest ? Check::Accepted : Check::WrongPassword;
}

bool SandboxAccounts::contains(const std::string& email) const
{
    return m_accounts.contains(lowered(email));
}

std::optional<std::string> SandboxAccounts::emailAsAdded(const std::string& email) const
{
    auto account = m_accounts.find(lowered(email));
    if (account == m_accounts.end())
        return std::nullopt;
    return account->second.email;
}

} // namespace tavo::sandbox
