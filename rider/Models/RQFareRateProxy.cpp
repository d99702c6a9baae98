/*
 * Answers each fare question from two fare rates held side by side, trying the surge's first and
 * falling back to the base's. Six of the answers go through surgeOrBase, which decides rate by
 * rate, so one proxy can mix values from both. The distance unit goes by which fare rate is
 * present, and fareRate() gathers all the answers into a new RQFareRate.
 */
#include "rider/Models/RQFareRateProxy.h"

#include "rider/Models/Request/RQFareRate.h"

namespace rider {

namespace {

// The surge's value of a rate when it has one, else the base's.
template <class T>
std::optional<T> surgeOrBase(const std::shared_ptr<RQFareRate>& surge, const std::shared_ptr<RQFareRate>& base,
    const std::optional<T>& (RQFareRate::*rate)() const)
{
    // Whether a value is present decides, not how large it is: a surge speed threshold of 0 still
    // wins over a base threshold of 12.
    if (surge && ((*surge).*rate)())
        return ((*surge).*rate)();
    if (base)
        return ((*base).*rate)();
    return std::nullopt;
}

} // namespace

std::shared_ptr<const RQFareRateProxy> RQFareRateProxy::proxyWithBaseFare(
    std::shared_ptr<RQFareRate> baseFareRate, std::shared_ptr<RQFareRate> surgeFareRate)
{
    return std::make_shared<const RQFareRateProxy>(std::move(baseFareRate), std::move(surgeFareRate));
}

RQFareRateProxy::RQFareRateProxy(std::shared_ptr<RQFareRate> baseFareRate, std::shared_ptr<RQFareRate> surgeFareRate)
    : m_baseFareRate(std::move(baseFareRate))
    , m_surgeFareRate(std::move(surgeFareRate))
{
}

RQFareRateProxy::~RQFareRateProxy() = default;

std::int64_t RQFareRateProxy::distanceUnit() const
{
    // The unit is a plain integer that cannot be none, so the presence of the surge fare rate
    // decides here.
    if (m_surgeFareRate)
        return m_surgeFareRate->distanceUnit();
    if (m_baseFareRate)
        return m_baseFareRate->distanceUnit();
    return kRQFareRateDistanceUnitKilometers;
}

std::optional<double> RQFareRateProxy::speedThreshold() const
{
    return surgeOrBase(m_surgeFareRate, m_baseFareRate, &RQFareRate::speedThreshold);
}
std::optional<std::string> RQFareRateProxy::perMinute() const
{
    return surgeOrBase(m_surgeFareRate, m_baseFareRate, &RQFareRate::perMinute);
}
std::optional<std::string> RQFareRateProxy::base() const
{
    return surgeOrBase(m_surgeFareRate, m_baseFareRate, &RQFareRate::base);
}
std::optional<std::string> RQFareRateProxy::perDistanceUnit() const
{
    return surgeOrBase(m_surgeFareRate, m_baseFareRate, &RQFareRate::perDistanceUnit);
}
std::optional<std::string> RQFareRateProxy::minimum() const
{
    return surgeOrBase(m_surgeFareRate, m_baseFareRate, &RQFareRate::minimum);
}
std::optional<std::string> RQFareRateProxy::safeRidesFee() const
{
    return surgeOrBase(m_surgeFareRate, m_baseFareRate, &RQFareRate::safeRidesFee);
}

std::shared_ptr<RQFareRate> RQFareRateProxy::fareRate() const
{
    // Built anew on each call from the getters' copies, so a caller may change the result without
    // touching the two source rates.
    auto rate = std::make_shared<RQFareRate>();
    rate->setDistanceUnit(distanceUnit());
    rate->setSpeedThreshold(speedThreshold());
    rate->setPerMinute(perMinute());
    rate->setBase(base());
    rate->setPerDistanceUnit(perDistanceUnit());
    rate->setMinimum(minimum());
    rate->setSafeRidesFee(safeRidesFee());
    return rate;
}

} // namespace rider
