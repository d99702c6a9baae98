#pragma once

// One past trip as the support service reports it: who drove, in what, from where to where, what it
// cost and how it was paid. The trips page gives short records (one per element of its "trips");
// the receipt of one trip is read into a second record whose values are merged into the short one,
// which is then complete. Nothing of a receipt is stored on the device. Main thread only.
//
//   auto receipt = platform::JSONAdapter::modelOfClass<RQTripReceipt>(element);
//   if (!receipt)
//       return; // No JSON object, or a value of another kind than its property holds.
//   (*receipt)->mergeNonNilValuesForKeysFromModel(*details); // Keeps the record's own status.
//   (*receipt)->setFullReceiptDataAdded(true);
//
// Every property is read from its JSON key path (JSONKeyPathsByPropertyKey); "status" and "date"
// from keys of the same name. A receipt with a null surge flag reads as no surge, and one with a
// status the client does not know reads with no status (-1): both stay in the history.

#include "rider/Models/RQTrip.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ValueTransformer;
} // namespace platform

namespace rider {

enum class RQTripReceiptStatus : std::int64_t {
    None = -1, // null, or a text the client does not know
    Completed = 0, // "completed"; also when the key is missing
    Canceled = 1, // "canceled", by the rider
    FareSplit = 2, // "fare_split": completed, its fare split
    DriverCanceled = 3, // "driver_canceled"
};

// One line of the charge breakdown, each text none when the line lacks it.
struct RQTripReceiptChargeLine {
    std::optional<std::string> name; // The label of the line.
    std::optional<std::string> amount; // The formatted amount.
    // Primary charges only: the rate per unit (none or "0" for a fixed charge), its unit, and how
    // many units were charged as a decimal text.
    std::optional<std::string> variableRate;
    std::optional<std::string> inputType;
    std::optional<std::string> inputAmount;

    // Whether the line is charged by the unit: a rate that is present and not "0".
    bool hasVariableRate() const;
    bool operator==(const RQTripReceiptChargeLine&) const = default;
};

class RQTripReceipt final : public platform::ModelBase<RQTripReceipt, RQTrip> {
public:
    RQTripReceipt();
    ~RQTripReceipt() override;

    static const platform::ModelClass& staticModelClass();

    // Property to JSON key path, for the 29 properties read from a key of another name.
    static const std::map<std::string, std::string>& JSONKeyPathsByPropertyKey();
    // "completed" 0, "canceled" 1, "fare_split" 2, "driver_canceled" 3; null and unknown texts -1.
    static std::shared_ptr<platform::ValueTransformer> statusJSONTransformer();
    // "yyyy-MM-dd'T'HH:mm:ssZZZZZ" (en_US_POSIX); a text that does not match gives no date.
    static std::shared_ptr<platform::ValueTransformer> dateJSONTransformer();
    // "H:MM:SS" to seconds; any text without exactly three parts gives none.
    static std::shared_ptr<platform::ValueTransformer> tripDurationJSONTransformer();
    // Every "&bull;" becomes "•".
    static std::shared_ptr<platform::ValueTransformer> creditCardNameJSONTransformer();
    // A card icon token ("visa", "amex", "diners_club") to the brand name the card pictures are
    // found by ("Visa", "American Express", "Diners Club"); a token of no known brand to its first
    // "_" part capitalised.
    static std::shared_ptr<platform::ValueTransformer> creditCardTypeJSONTransformer();
    // Null reads as false: a receipt without a surge flag is no surge trip.
    static std::shared_ptr<platform::ValueTransformer> isSurgeTripJSONTransformer();

    // Copies every value `details` has, except its status, into this record; flags always.
    void mergeNonNilValuesForKeysFromModel(const RQTripReceipt& details);

    bool fullReceiptDataAdded() const { return m_fullReceiptDataAdded; }
    void setFullReceiptDataAdded(bool);

    const std::optional<std::string>& riderName() const { return m_riderName; }
    const std::optional<std::string>& driverName() const { return m_driverName; }
    const std::optional<std::string>& vehicleImageURL() const { return m_vehicleImageURL; }
    const std::optional<std::string>& driverImageURL() const { return m_driverImageURL; }
    const std::optional<std::string>& pickupAddress() const { return m_pickupAddress; }
    const std::optional<std::string>& dropoffAddress() const { return m_dropoffAddress; }
    // The rating the rider gave, as sent (0 to 5 stars expected).
    const std::optional<double>& rating() const { return m_rating; }
    // The rating as whole stars from 0 to 5: none counts 0, a value outside the range its nearest end.
    int ratingStars() const;
    const std::optional<std::string>& smallMapImageURLString() const { return m_smallMapImageURLString; }
    const std::optional<std::string>& largeMapImageURLString() const { return m_largeMapImageURLString; }
    const std::optional<std::string>& territoryId() const { return m_territoryId; }
    const std::optional<std::string>& vehicleMake() const { return m_vehicleMake; }
    const std::optional<std::string>& vehicleModel() const { return m_vehicleModel; }
    RQTripReceiptStatus status() const { return static_cast<RQTripReceiptStatus>(m_status); }
    // Canceled by the rider or by the driver.
    bool isCanceled() const;
    const std::optional<double>& tripDuration() const { return m_tripDuration; }
    const std::optional<std::string>& distanceText() const { return m_distanceText; }
    const std::optional<std::string>& distance() const { return m_distance; }
    // The product's name.
    const std::optional<std::string>& vehicleType() const { return m_vehicleType; }
    bool isSurgeTrip() const { return m_isSurgeTrip; }
    // The surge line: "name" and "amount"; none when the trip had no surge.
    const std::optional<platform::Json>& surgeInfo() const { return m_surgeInfo; }
    const std::optional<platform::Json>& chargeModifiers() const { return m_chargeModifiers; }
    const std::optional<platform::Json>& primaryCharges() const { return m_primaryCharges; }
    const std::optional<std::string>& fareTotal() const { return m_fareTotal; }
    const std::optional<std::string>& fareTotalString() const { return m_fareTotalString; }
    const std::optional<std::string>& fareSubtotal() const { return m_fareSubtotal; }
    const std::optional<std::string>& fareSubtotalString() const { return m_fareSubtotalString; }
    const std::optional<std::string>& amountCharged() const { return m_amountCharged; }
    const std::optional<platform::Json>& splitDeductions() const { return m_splitDeductions; }
    const std::optional<std::string>& creditCardName() const { return m_creditCardName; }
    const std::optional<std::string>& creditCardType() const { return m_creditCardType; }

    // The lines of the lists above; an element that is no JSON object is left out, a value that
    // is no text reads as none.
    std::vector<RQTripReceiptChargeLine> primaryChargeLines() const;
    std::vector<RQTripReceiptChargeLine> chargeModifierLines() const;
    std::vector<RQTripReceiptChargeLine> splitDeductionLines() const;
    // The surge line; none without surge information.
    std::optional<RQTripReceiptChargeLine> surgeLine() const;
    // What the trip would have cost without surge: the sum of the primary charges' amounts,
    // written as they are (currency sign, its side and the decimal separator of the first amount).
    // None when there are no primary charges or an amount cannot be read as money of the same
    // currency as the first.
    std::optional<std::string> normalFareText() const;

private:
    std::optional<std::string> m_riderName;
    std::optional<std::string> m_driverName;
    std::optional<std::string> m_vehicleImageURL;
    std::optional<std::string> m_driverImageURL;
    std::optional<std::string> m_pickupAddress;
    std::optional<std::string> m_dropoffAddress;
    std::optional<double> m_rating;
    std::optional<std::string> m_smallMapImageURLString;
    std::optional<std::string> m_largeMapImageURLString;
    std::optional<std::string> m_territoryId;
    std::optional<std::string> m_vehicleMake;
    std::optional<std::string> m_vehicleModel;
    std::int64_t m_status { 0 };
    std::optional<double> m_tripDuration;
    std::optional<std::string> m_distanceText;
    std::optional<std::string> m_distance;
    std::optional<std::string> m_vehicleType;
    bool m_isSurgeTrip { false };
    std::optional<platform::Json> m_surgeInfo;
    bool m_fullReceiptDataAdded { false };
    std::optional<platform::Json> m_chargeModifiers;
    std::optional<platform::Json> m_primaryCharges;
    std::optional<std::string> m_fareTotal;
    std::optional<std::string> m_fareTotalString;
    std::optional<std::string> m_fareSubtotal;
    std::optional<std::string> m_fareSubtotalString;
    std::optional<std::string> m_amountCharged;
    std::optional<platform::Json> m_splitDeductions;
    std::optional<std::string> m_creditCardName;
    std::optional<std::string> m_creditCardType;
};

// Reads a formatted amount of money ("$12.50", "12,50 €", "¥1,200", "-$3.00"): the number with the
// text before and after it. None when the text holds no number. Exposed for the breakdown rows.
struct RQMoneyText {
    std::string prefix; // Currency sign and spaces before the number (a minus is in `value`).
    std::string suffix; // After it.
    double value { 0 };
    int fractionDigits { 0 };
    char decimalSeparator { '.' };
    char groupingSeparator { ',' };
};
std::optional<RQMoneyText> RQParseMoneyText(std::string_view text);
// `value` written like `like`: its prefix, suffix, separators and number of fraction digits.
std::string RQFormatMoneyLike(const RQMoneyText& like, double value);

} // namespace rider
