/*
 * Parses a surge multiplier from JSON and writes it as text for the current locale. The parsed
 * number is stored as it came; rounding and locale matter only when multiplierString asks the
 * shared formatter for text.
 */
#include "rider/Models/RQSurge.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

#include <cmath>

namespace rider {

namespace {

// The one formatter every surge writes its multiplier with, made on first use in the locale of
// that moment. A shared instance, so each test starts with none.
class MultiplierFormatter {
public:
    // The locale is read once, here. A later change of locale does not reach this formatter until
    // the shared instance is made anew.
    MultiplierFormatter()
        : m_formatter(platform::NumberFormatter::Style::Decimal, platform::Locale::current().identifier())
    {
        m_formatter.setMinimumFractionDigits(1);
        m_formatter.setMaximumFractionDigits(5);
    }

    std::optional<std::string> format(double value) const
    {
        // NaN and infinity give no text, so callers see the same result as for a surge without a
        // multiplier.
        if (!std::isfinite(value))
            return std::nullopt;
        return m_formatter.format(value);
    }

private:
    platform::NumberFormatter m_formatter;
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
    // A missing or mistyped multiplier clears the old one, unlike the session hash, which stays.
    setMultiplier(validatedDouble(surge, "multiplier", className(), std::nullopt));
}

std::optional<std::string> RQSurge::multiplierString() const
{
    if (!m_multiplier)
        return std::nullopt;
    return platform::SharedInstances::get<MultiplierFormatter>()->format(*m_multiplier);
}

} // namespace rider
