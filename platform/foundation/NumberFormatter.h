#pragma once

// Numbers as text through ICU, in one locale: "1,234.5", "€12", "12 345,00 ₽". The caller sets the
// digits, the rounding and, for money, the currency; what it leaves alone is the locale's.
//
//   platform::NumberFormatter price(platform::NumberFormatter::Style::Currency, "fr_FR");
//   price.setCurrencyCode("EUR");
//   price.setMaximumFractionDigits(0);
//   price.format(12.3);                                // "12 €"
//
// Not thread-safe: each formatter belongs to one thread at a time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class NumberFormatter {
public:
    enum class Style { Decimal, Currency };
    enum class Rounding { HalfEven, Floor };

    // A formatter that formats nothing (see isValid) when ICU cannot make one for the locale.
    NumberFormatter(Style, std::string_view localeIdentifier);
    ~NumberFormatter();
    NumberFormatter(NumberFormatter&&) noexcept;
    NumberFormatter& operator=(NumberFormatter&&) noexcept;

    bool isValid() const { return m_formatter != nullptr; }

    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int);
    void setMaximumFractionDigits(int);
    void setRounding(Rounding);
    // An ISO 4217 code ("EUR"); false when ICU refuses it.
    bool setCurrencyCode(std::string_view);
    // The text written for the currency in place of the locale's ("" writes the amount alone);
    // false when ICU refuses it.
    bool setCurrencySymbol(std::string_view);

    // The number's text; nullopt for an invalid formatter or when ICU fails. Infinity and NaN are
    // formatted as ICU writes them.
    std::optional<std::string> format(double) const;
    // The number a whole text denotes in this formatter's style ("$2.50" for a currency formatter
    // in en_US), as exact decimal text ("2.50"; a huge or tiny number with an exponent, "1E+30");
    // nullopt when it does not parse.
    std::optional<std::string> parseDecimal(std::string_view text) const;

private:
    struct Close {
        void operator()(void*) const;
    };
    std::unique_ptr<void, Close> m_formatter; // The ICU UNumberFormat.
};

} // namespace platform
