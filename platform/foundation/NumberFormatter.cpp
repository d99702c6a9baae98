/*
 * Wraps an ICU number formatter that is opened once for a style and locale, adjusted by the
 * setters, and then used to turn doubles into UTF-8 text or text into exact decimal digits. ICU
 * works in UTF-16, so text is converted on the way in and out. If opening fails the handle stays
 * null, and the methods check for that: setters do nothing or return false, and conversions give
 * nullopt.
 */
#include "platform/foundation/NumberFormatter.h"

#include <unicode/unistr.h>
#include <unicode/unum.h>

#include <vector>

namespace platform {

namespace {

// The header stores the handle as a void pointer, so it needs no ICU headers; this restores the
// type for the calls below.
UNumberFormat* icuFormatter(void* formatter) { return static_cast<UNumberFormat*>(formatter); }

} // namespace

// unique_ptr calls this only for a non-null handle, so an invalid formatter closes nothing.
void NumberFormatter::Close::operator()(void* formatter) const { unum_close(icuFormatter(formatter)); }

NumberFormatter::NumberFormatter(Style style, std::string_view localeIdentifier)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::string locale(localeIdentifier);
    UNumberFormat* formatter
        = unum_open(style == Style::Currency ? UNUM_CURRENCY : UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status);
    if (U_FAILURE(status)) {
        if (formatter)
            unum_close(formatter);
        return;
    }
    m_formatter.reset(formatter);
}

NumberFormatter::~NumberFormatter() = default;
// Moving hands over the ICU handle and leaves the source null, so the source then reports itself
// invalid.
NumberFormatter::NumberFormatter(NumberFormatter&&) noexcept = default;
NumberFormatter& NumberFormatter::operator=(NumberFormatter&&) noexcept = default;

int NumberFormatter::minimumFractionDigits() const
{
    return m_formatter ? unum_getAttribute(icuFormatter(m_formatter.get()), UNUM_MIN_FRACTION_DIGITS) : 0;
}

void NumberFormatter::setMinimumFractionDigits(int digits)
{
    if (m_formatter)
        unum_setAttribute(icuFormatter(m_formatter.get()), UNUM_MIN_FRACTION_DIGITS, digits);
}

void NumberFormatter::setMaximumFractionDigits(int digits)
{
    if (m_formatter)
        unum_setAttribute(icuFormatter(m_formatter.get()), UNUM_MAX_FRACTION_DIGITS, digits);
}

void NumberFormatter::setRounding(Rounding rounding)
{
    // With no fraction digits, HalfEven turns 2.5 into 2 and 3.5 into 4, while Floor goes towards
    // negative infinity: 2.9 becomes 2 and -2.1 becomes -3.
    if (m_formatter)
        unum_setAttribute(icuFormatter(m_formatter.get()), UNUM_ROUNDING_MODE,
            rounding == Rounding::Floor ? UNUM_ROUND_FLOOR : UNUM_ROUND_HALFEVEN);
}

bool NumberFormatter::setCurrencyCode(std::string_view code)
{
    if (!m_formatter)
        return false;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(code.data(), static_cast<int32_t>(code.size())));
    UErrorCode status = U_ZERO_ERROR;
    // The length of -1 tells ICU to read up to the terminating NUL, hence the terminated buffer.
    unum_setTextAttribute(icuFormatter(m_formatter.get()), UNUM_CURRENCY_CODE, text.getTerminatedBuffer(), -1, &status);
    return U_SUCCESS(status);
}

bool NumberFormatter::setCurrencySymbol(std::string_view symbol)
{
    if (!m_formatter)
        return false;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(symbol.data(), static_cast<int32_t>(symbol.size())));
    UErrorCode status = U_ZERO_ERROR;
    // The length is passed explicitly, so an empty symbol goes in as zero units.
    unum_setSymbol(icuFormatter(m_formatter.get()), UNUM_CURRENCY_SYMBOL, text.getTerminatedBuffer(), text.length(), &status);
    return U_SUCCESS(status);
}

std::optional<std::string> NumberFormatter::format(double value) const
{
    if (!m_formatter)
        return std::nullopt;
    // Counted in UTF-16 units, enough for ordinary amounts. On overflow ICU returns the length it
    // needs, and the second attempt uses that plus one: 1e300 in en_US decimal style takes 301
    // digits and 100 separators, so the buffer grows to 402. A second overflow ends in nullopt.
    std::vector<UChar> buffer(128);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = unum_formatDouble(icuFormatter(m_formatter.get()), value, buffer.data(),
            static_cast<int32_t>(buffer.size()), nullptr, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
            buffer.resize(static_cast<std::size_t>(length) + 1);
            continue;
        }
        if (U_FAILURE(status) || length <= 0)
            return std::nullopt;
        std::string text;
        icu::UnicodeString(buffer.data(), length).toUTF8String(text);
        return text;
    }
    return std::nullopt;
}

std::optional<std::string> NumberFormatter::parseDecimal(std::string_view text) const
{
    if (!m_formatter || text.empty())
        return std::nullopt;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // On input the offset where parsing starts, on output where it stopped. It counts UTF-16
    // units, so it is compared with the converted input's length and not with the byte count of
    // the text. "12 apples" in en_US decimal style stops at 2 of 9 and is refused.
    int32_t position = 0;
    std::vector<char> decimal(64);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = unum_parseDecimal(icuFormatter(m_formatter.get()), input.getBuffer(), input.length(), &position,
        decimal.data(), static_cast<int32_t>(decimal.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
        decimal.resize(static_cast<std::size_t>(length) + 1);
        // Both must be reset before the retry: ICU functions return at once when handed a failed
        // status, and parsing would otherwise start from where the first call left the position.
        status = U_ZERO_ERROR;
        position = 0;
        length = unum_parseDecimal(icuFormatter(m_formatter.get()), input.getBuffer(), input.length(), &position,
            decimal.data(), static_cast<int32_t>(decimal.size()), &status);
    }
    // Text left over after the number means the whole text is no amount.
    if (U_FAILURE(status) || length <= 0 || position != input.length())
        return std::nullopt;
    // Built from the returned length, so it does not depend on a terminating NUL. The digits never
    // pass through a double, which keeps "2.50" from losing its last zero.
    return std::string(decimal.data(), static_cast<std::size_t>(length));
}

} // namespace platform
