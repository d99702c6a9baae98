#pragma once

// Text that must never be shown, logged or stored: a card number, a security code, an expiry, a
// one-time code, an authorization code. It has no stream operator and no conversion to text; the
// screens show `masked()` ("••••") or `maskedWithLastFour()` ("•••• 1234"), and the one place that
// must send the text (the card-field encryption, a request body) asks for `reveal()`. Its bytes are
// wiped when it is cleared, replaced or destroyed. Any thread, one owner at a time.
//
//   platform::SecretText number(typed);
//   label->setText(number.maskedWithLastFour());
//   body["card_number"] = encryptor.encrypt(number.reveal());

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class SecretText final {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text);
    SecretText(const SecretText& other);
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(const SecretText& other);
    SecretText& operator=(SecretText&& other) noexcept;
    ~SecretText();

    bool empty() const { return m_text.empty(); }
    std::size_t size() const { return m_text.size(); }

    // The text itself, for the one place that must send it; never for a log or a label.
    const std::string& reveal() const { return m_text; }

    // "••••", whatever the length: for security codes and expiries.
    std::string masked() const;
    // "•••• " and the last four characters of a text longer than four, else "••••": for a card
    // number, whose last four digits the rider is shown everywhere.
    std::string maskedWithLastFour() const;

    // Wipes the bytes and empties the text.
    void clear();

    bool operator==(const SecretText& other) const;

private:
    std::string m_text;
};

// Overwrites every byte `text` holds (its whole capacity) so that the compiler cannot leave them
// in memory, then empties it. For the plaintext buffers the secret passes through.
void wipeText(std::string& text);

} // namespace platform
