#pragma once

// The rates of one product as the service writes them for display: base fare, per minute, per
// distance unit, minimum, safe-rides fee, the distance unit, the speed at which the rate cards
// divide the prices, the base fare as a number and the price summary's lines. A product's vehicle
// view and a surge each parse a fresh one from their fare dictionary. The money values stay texts:
// the client shows them as the service wrote them and never computes with them. Main thread only.

#include "rider/Models/RQModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQFareRateLineItem;

inline constexpr std::int64_t kRQFareRateDistanceUnitMiles = 0;
inline constexpr std::int64_t kRQFareRateDistanceUnitKilometers = 1;

class RQFareRate final : public platform::ModelBase<RQFareRate, RQModel> {
public:
    using LineItems = std::vector<std::shared_ptr<RQFareRateLineItem>>;

    RQFareRate();
    ~RQFareRate() override;

    static const platform::ModelClass& staticModelClass();

    // Replaces every field from `fare`: a missing key, a null or a value of another kind (which is
    // reported) leaves the field absent, so a key dropped from a later answer clears it. The
    // distance unit is miles only for "mile" in any case, else kilometres.
    void updateWithPingResponse(const platform::Json* fare) override;

    std::int64_t distanceUnit() const { return m_distanceUnit; }
    void setDistanceUnit(std::int64_t);
    // Metres per second.
    const std::optional<double>& speedThreshold() const { return m_speedThreshold; }
    void setSpeedThreshold(std::optional<double>);
    const std::optional<std::string>& perMinute() const { return m_perMinute; }
    void setPerMinute(std::optional<std::string>);
    const std::optional<std::string>& base() const { return m_base; }
    void setBase(std::optional<std::string>);
    const std::optional<double>& baseValue() const { return m_baseValue; }
    void setBaseValue(std::optional<double>);
    const std::optional<std::string>& perDistanceUnit() const { return m_perDistanceUnit; }
    void setPerDistanceUnit(std::optional<std::string>);
    const std::optional<std::string>& minimum() const { return m_minimum; }
    void setMinimum(std::optional<std::string>);
    const std::optional<std::string>& safeRidesFee() const { return m_safeRidesFee; }
    void setSafeRidesFee(std::optional<std::string>);
    // None when the fare has no "lineItems"; empty for an empty list.
    const std::optional<LineItems>& receiptLineItems() const { return m_receiptLineItems; }
    void setReceiptLineItems(std::optional<LineItems>);

private:
    std::int64_t m_distanceUnit { kRQFareRateDistanceUnitKilometers };
    std::optional<double> m_speedThreshold;
    std::optional<std::string> m_perMinute;
    std::optional<std::string> m_base;
    std::optional<double> m_baseValue;
    std::optional<std::string> m_perDistanceUnit;
    std::optional<std::string> m_minimum;
    std::optional<std::string> m_safeRidesFee;
    std::optional<LineItems> m_receiptLineItems;
};

} // namespace rider
