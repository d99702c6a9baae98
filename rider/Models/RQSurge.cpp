#include "rider/Models/RQSurge.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

#include <unicode/unum.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <memory>

namespace rider {

namespace {

// The one formatter every surge writes its multiplier with, made on first use in the locale of
// that moment. A shared instance, so each test starts with none.
class MultiplierFormatter {
public:
    MultiplierFormatter()
        : m_formatter(nullptr, &unum_close)
    {
        UErrorCode status = U_ZERO_ERROR;
        const std::string locale = platform::Locale::current().identifier();
        m_formatter.reset(unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status));
        if (U_FAILURE(status)) {
            m_formatter.reset();
            return;
        }
        unum_setAttribute(m_formatter.get(), UNUM_MIN_FRACTION_DIGITS, 1);
        unum_setAttribute(m_formatter.get(), UNUM_MAX_FRACTION_DIGITS, 5);
    }

    std::optional<std::string> format(double value) const
    {
        if (!m_formatter || !std::isfinite(value))
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        std::array<UChar, 128> buffer {};
        const int32_t length
            = unum_formatDouble(m_formatter.get(), value, buffer.data(), buffer.size(), nullptr, &status);
        if (U_FAILURE(status) || length <= 0)
            return std::nullopt;
        std::string text;
        icu::UnicodeString(buffer.data(), length).toUTF8String(text);
        return text;
    }

private:
    std::unique_ptr<UNumberFormat, decltype(&unum_close)> m_formatter;
};

} // namespace

RQSurge::RQSurge() = default;
RQSurge::~RQSurge() = default;

const platform::ModelClass& RQSurge::staticModelClass()
{
    static const auto cls = classBuilder("RQSurge").property("multiplier", &RQSurge::m_multiplier).build();
    return *cls;
}

void RQSurge::setMultiplier(std::optional<double> v) { setProperty(m_multiplier, v); }

void RQSurge::updateWithPingResponse(const platform::Json* surge)
{
    RQModel::updateWithPingResponse(surge);
    setMultiplier(validatedDouble(surge, "multiplier", className(), std::nullopt));
}

std::optional<std::string> RQSurge::multiplierString() const
{
    if (!m_multiplier)
        return std::nullopt;
    return platform::SharedInstances::get<MultiplierFormatter>()->format(*m_multiplier);
}

} // namespace rider
