#pragma once

// The rates to show for a product while it surges: each rate of the surge's fare rate where the
// surge gives one, else the product's normal rate. Answers the seven questions the rate cards ask
// (distance unit, speed threshold, per minute, base, per distance unit, minimum, safe-rides fee);
// the base fare as a number and the price summary's lines are the normal fare rate's business and
// are not answered. Immutable once made. Main thread only.
//
//   auto proxy = RQFareRateProxy::proxyWithBaseFare(product->fareRate(), surge->fareRate());
//   show(proxy->perMinute(), proxy->minimum());

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQFareRate;

class RQFareRateProxy final {
public:
    // Either fare rate may be none; with neither, every answer is none (the distance unit,
    // kilometres).
    static std::shared_ptr<const RQFareRateProxy> proxyWithBaseFare(
        std::shared_ptr<RQFareRate> baseFareRate, std::shared_ptr<RQFareRate> surgeFareRate);

    RQFareRateProxy(std::shared_ptr<RQFareRate> baseFareRate, std::shared_ptr<RQFareRate> surgeFareRate);
    ~RQFareRateProxy();

    const std::shared_ptr<RQFareRate>& baseFareRate() const { return m_baseFareRate; }
    const std::shared_ptr<RQFareRate>& surgeFareRate() const { return m_surgeFareRate; }

    // The surge fare rate's unit when there is a surge fare rate at all, else the base's.
    std::int64_t distanceUnit() const;
    std::optional<double> speedThreshold() const;
    std::optional<std::string> perMinute() const;
    std::optional<std::string> base() const;
    std::optional<std::string> perDistanceUnit() const;
    std::optional<std::string> minimum() const;
    std::optional<std::string> safeRidesFee() const;

    // A fare rate holding the seven answers (nothing else), for code that reads fare rates.
    std::shared_ptr<RQFareRate> fareRate() const;

private:
    std::shared_ptr<RQFareRate> m_baseFareRate;
    std::shared_ptr<RQFareRate> m_surgeFareRate;
};

} // namespace rider
