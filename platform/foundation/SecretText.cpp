#include "platform/foundation/SecretText.h"

#include <openssl/crypto.h>

namespace platform {

namespace {

constexpr std::string_view kSecretTextBullets = "••••";

} // namespace

void wipeText(std::string& text)
{
    // The capacity, not the size: a text that was longer before keeps its old bytes past the end.
    if (text.capacity() > 0)
        OPENSSL_cleanse(text.data(), text.capacity());
    text.clear();
}

SecretText::SecretText(std::string_view text)
    : m_text(text)
{
}

SecretText::SecretText(const SecretText& other)
    : m_text(other.m_text)
{
}

SecretText::SecretText(SecretText&& other) noexcept
    : m_text(std::move(other.m_text))
{
    // A short text lives inside the string itself and is copied, not moved: wipe the source.
    wipeText(other.m_text);
}

SecretText& SecretText::operator=(const SecretText& other)
{
    if (this != &other) {
        wipeText(m_text);
        m_text = other.m_text;
    }
    return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept
{
    if (this != &other) {
        wipeText(m_text);
        m_text = std::move(other.m_text);
        wipeText(other.m_text);
    }
    return *this;
}

SecretText::~SecretText()
{
    wipeText(m_text);
}

std::string SecretText::masked() const
{
    return std::string(kSecretTextBullets);
}

std::string SecretText::maskedWithLastFour() const
{
    if (m_text.size() <= 4)
        return std::string(kSecretTextBullets);
    return std::string(kSecretTextBullets) + " " + m_text.substr(m_text.size() - 4);
}

void SecretText::clear()
{
    wipeText(m_text);
}

bool SecretText::operator==(const SecretText& other) const
{
    // Constant time over the length, so that a comparison tells nothing about where texts differ.
    return m_text.size() == other.m_text.size() && CRYPTO_memcmp(m_text.data(), other.m_text.data(), m_text.size()) == 0;
}

} // namespace platform
