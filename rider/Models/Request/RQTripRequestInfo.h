#pragma once

// The one ride request the rider is putting together on the request screen: the product, the
// accepted surge fare and confirmation message, pickup and destination, the payment choice and a
// promotion code. The request screen owns one for its whole life and fills it as the rider goes
// from looking to confirming; at the moment of the request its JSON dictionary is the body of
// "Pickup" (or "PickupRideNow" for a guest).
//
//   auto request = std::make_shared<RQTripRequestInfo>();   // with an empty payment choice
//   request->setPickupLocation(pin);
//   request->setVehicleViewID(vehicleView->identifier());
//   platform::Json body = request->JSONDictionary();         // the sender adds "messageType"
//
// The record checks nothing and raises nothing: every field may be absent at any time, and an
// absent field is left out of the body (an empty text or a zero is sent). The location search and
// the date of the last request stay on the device. The body names the payment profile by its uuid
// only; the request logs hide the wallet's payment bundle. Main thread only.

#include "rider/Models/RQModel.h"

#include "platform/foundation/Forward.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQLocation;
class RQPaymentInfo;

class RQTripRequestInfo final : public platform::ModelBase<RQTripRequestInfo, RQModel> {
public:
    using Date = std::chrono::system_clock::time_point;
    // FIXME: the location search service of the pickup; held as its base until that class exists.
    using LocationSearch = platform::Object;

    // The empty record: a new empty payment choice, every other field absent.
    RQTripRequestInfo();
    ~RQTripRequestInfo() override;

    static const platform::ModelClass& staticModelClass();

    // Property name to JSON key; none keeps the property out of the body. The payment choice is not
    // named: its entries are merged into the top level of the body.
    static std::map<std::string, std::optional<std::string>> JSONKeyPathsByPropertyKey();
    // Both give locationJSONTransformer().
    static std::shared_ptr<platform::ValueTransformer> pickupLocationJSONTransformer();
    static std::shared_ptr<platform::ValueTransformer> destinationLocationJSONTransformer();
    // Record to JSON: a location's ping form (coordinates in WGS-84). JSON to record: none, for a
    // record is never read back from JSON.
    static std::shared_ptr<platform::ValueTransformer> locationJSONTransformer();

    // The values that go into the body, by property name: the properties that have a value, with
    // the payment choice replaced by the top-level entries of its own JSON dictionary.
    platform::PropertyDictionary dictionaryValue() const override;
    // The body of "Pickup" and "PickupRideNow".
    platform::Json JSONDictionary() const;

    // None: the body carries no payment entries at all.
    const std::shared_ptr<RQPaymentInfo>& paymentInfo() const { return m_paymentInfo; }
    void setPaymentInfo(std::shared_ptr<RQPaymentInfo>);
    const std::shared_ptr<RQLocation>& pickupLocation() const { return m_pickupLocation; }
    void setPickupLocation(std::shared_ptr<RQLocation>);
    const std::shared_ptr<RQLocation>& destinationLocation() const { return m_destinationLocation; }
    void setDestinationLocation(std::shared_ptr<RQLocation>);
    // The chosen product's vehicle view id.
    const std::optional<std::int64_t>& vehicleViewID() const { return m_vehicleViewID; }
    void setVehicleViewID(std::optional<std::int64_t>);
    // The fare id of an accepted surge price.
    const std::optional<std::int64_t>& fareID() const { return m_fareID; }
    void setFareID(std::optional<std::int64_t>);
    // The id of the confirmation message the rider accepted on the way to the confirm screen.
    const std::optional<std::string>& confirmWebViewID() const { return m_confirmWebViewID; }
    void setConfirmWebViewID(std::optional<std::string>);
    // Kept with the pickup it found; never sent. No model property: observers do not hear it, a copy
    // shares it.
    const std::shared_ptr<LocationSearch>& locationSearch() const { return m_locationSearch; }
    void setLocationSearch(std::shared_ptr<LocationSearch>);
    // A promotion code the service accepted for this request.
    const std::optional<std::string>& promotionCode() const { return m_promotionCode; }
    void setPromotionCode(std::optional<std::string>);
    // When the rider last requested with this record; never sent.
    const std::optional<Date>& lastRequestDate() const { return m_lastRequestDate; }
    void setLastRequestDate(std::optional<Date>);

protected:
    // platform::Model: the location search, which is no model, goes with a copy too.
    void copyFieldsOutsideTable(platform::Model& copy) const override;

private:
    std::shared_ptr<RQPaymentInfo> m_paymentInfo;
    std::shared_ptr<RQLocation> m_pickupLocation;
    std::shared_ptr<RQLocation> m_destinationLocation;
    std::optional<std::int64_t> m_vehicleViewID;
    std::optional<std::int64_t> m_fareID;
    std::optional<std::string> m_confirmWebViewID;
    std::shared_ptr<LocationSearch> m_locationSearch;
    std::optional<std::string> m_promotionCode;
    std::optional<Date> m_lastRequestDate;
};

} // namespace rider
