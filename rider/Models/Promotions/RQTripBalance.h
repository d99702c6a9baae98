#pragma once

// One allowance of rides that the service grants the rider (the screens call them free rides),
// parsed from an element of the ping client's "tripBalances". Dates stay texts as sent. Main
// thread only.
//
//   if (auto balance = RQTripBalance::modelWithJSONDictionary(&element))
//       total += balance->trips();

#include "rider/Models/RQModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQTripBalance final : public platform::ModelBase<RQTripBalance, RQModel> {
public:
    RQTripBalance();
    ~RQTripBalance() override;
    static const platform::ModelClass& staticModelClass();

    // Property name to JSON key: each property under its own name, but `trips` under "count".
    static const std::map<std::string, std::string>& JSONKeyPathsByPropertyKey();
    // A balance read from `dictionary`: texts under "label", "detail", "amount", "currency",
    // "startsAt" and "endsAt", an integer under "count"; missing or null values give none (0 for
    // the count). None for none, and none after a line in the request log when `dictionary` is no
    // object or a value has another kind.
    static std::shared_ptr<RQTripBalance> modelWithJSONDictionary(const platform::Json* dictionary);
    // The balance under the same keys, an unset text as JSON null.
    platform::Json JSONDictionary() const;

    const std::optional<std::string>& label() const { return m_label; }
    void setLabel(std::optional<std::string>);
    const std::optional<std::string>& detail() const { return m_detail; }
    void setDetail(std::optional<std::string>);
    const std::optional<std::string>& amount() const { return m_amount; }
    void setAmount(std::optional<std::string>);
    const std::optional<std::string>& currency() const { return m_currency; }
    void setCurrency(std::optional<std::string>);
    const std::optional<std::string>& startsAt() const { return m_startsAt; }
    void setStartsAt(std::optional<std::string>);
    // "yyyy-MM-dd HH:mm:ssZZZZ".
    const std::optional<std::string>& endsAt() const { return m_endsAt; }
    void setEndsAt(std::optional<std::string>);
    // The number of prepaid trips.
    std::int64_t trips() const { return m_trips; }
    void setTrips(std::int64_t);

private:
    std::optional<std::string> m_label;
    std::optional<std::string> m_detail;
    std::optional<std::string> m_amount;
    std::optional<std::string> m_currency;
    std::optional<std::string> m_startsAt;
    std::optional<std::string> m_endsAt;
    std::int64_t m_trips { 0 };
};

} // namespace rider
