/*
 * Turns a fare dictionary into a set of rates and price lines for display. Parsing reads one key
 * after another through the validated readers and hands each result, present or none, to the
 * matching setter, so a second parse leaves nothing behind from the first. The setters store
 * through setProperty, and the class table registers the same members by name. The price lines
 * come last: they are built as new objects in a local list, which then replaces the old list in
 * one step.
 */
#include "rider/Models/Request/RQFareRate.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQFareRateLineItem.h"
#include "rider/Models/RQTypeValidationReporter.h"

namespace rider {

namespace {

// The whole word must match: "mile", "Mile" and "MILE" count, while "miles" and "mi" do not and so
// end up as kilometres in updateWithPingResponse.
bool isMile(const std::string& unit)
{
    return platform::equalIgnoringAsciiCase(unit, "mile");
}

} // namespace

RQFareRate::RQFareRate() = default;
RQFareRate::~RQFareRate() = default;

const platform::ModelClass& RQFareRate::staticModelClass()
{
    // Built on the first call and reused after that. The names here are not always the JSON keys:
    // speedThreshold is read from "speedThresholdMps" and receiptLineItems from "lineItems".
    static const auto cls = classBuilder("RQFareRate")
                                .property("distanceUnit", &RQFareRate::m_distanceUnit)
                                .property("speedThreshold", &RQFareRate::m_speedThreshold)
                                .property("perMinute", &RQFareRate::m_perMinute)
                                .property("base", &RQFareRate::m_base)
                                .property("baseValue", &RQFareRate::m_baseValue)
                                .property("perDistanceUnit", &RQFareRate::m_perDistanceUnit)
                                .property("minimum", &RQFareRate::m_minimum)
                                .property("safeRidesFee", &RQFareRate::m_safeRidesFee)
                                .property("receiptLineItems", &RQFareRate::m_receiptLineItems)
                                .build();
    return *cls;
}

void RQFareRate::setDistanceUnit(std::int64_t v) { setProperty(m_distanceUnit, v); }
void RQFareRate::setSpeedThreshold(std::optional<double> v) { setProperty(m_speedThreshold, v); }
void RQFareRate::setPerMinute(std::optional<std::string> v) { setProperty(m_perMinute, std::move(v)); }
void RQFareRate::setBase(std::optional<std::string> v) { setProperty(m_base, std::move(v)); }
void RQFareRate::setBaseValue(std::optional<double> v) { setProperty(m_baseValue, v); }
void RQFareRate::setPerDistanceUnit(std::optional<std::string> v) { setProperty(m_perDistanceUnit, std::move(v)); }
void RQFareRate::setMinimum(std::optional<std::string> v) { setProperty(m_minimum, std::move(v)); }
void RQFareRate::setSafeRidesFee(std::optional<std::string> v) { setProperty(m_safeRidesFee, std::move(v)); }
void RQFareRate::setReceiptLineItems(std::optional<LineItems> v) { setProperty(m_receiptLineItems, std::move(v)); }

void RQFareRate::updateWithPingResponse(const platform::Json* fare)
{
    RQModel::updateWithPingResponse(fare);

    // The unit is none when it could not be read, so it is tested before it is dereferenced; that
    // case falls to kilometres, which is also the member's initial value.
    auto unit = validatedString(fare, "distanceUnit", className(), std::nullopt);
    setDistanceUnit(unit && isMile(*unit) ? kRQFareRateDistanceUnitMiles : kRQFareRateDistanceUnitKilometers);
    setSpeedThreshold(validatedDouble(fare, "speedThresholdMps", className(), std::nullopt));
    setPerMinute(validatedString(fare, "perMinute", className(), std::nullopt));
    setBase(validatedString(fare, "base", className(), std::nullopt));
    setBaseValue(validatedDouble(fare, "baseValue", className(), std::nullopt));
    setPerDistanceUnit(validatedString(fare, "perDistanceUnit", className(), std::nullopt));
    setMinimum(validatedString(fare, "minimum", className(), std::nullopt));
    setSafeRidesFee(validatedString(fare, "safeRidesFee", className(), std::nullopt));

    // Stays none unless "lineItems" is an array. The emplace below makes the list present before
    // any element is read, so an empty array, or one whose elements are all left out, gives an
    // empty list and not none.
    std::optional<LineItems> lineItems;
    if (const platform::Json* elements = validatedArray(fare, "lineItems", className())) {
        lineItems.emplace();
        lineItems->reserve(elements->size());
        for (std::size_t i = 0; i < elements->size(); ++i) {
            const platform::Json& element = (*elements)[i];
            // A line that is not a dictionary has neither text nor amount: listing it would put a
            // blank line of 0 into the payment summary, so it is left out and reported.
            if (!element.is_object()) {
                // The reported key carries the position in the service's array, not among the
                // lines kept: a bad third element is named "lineItems.2" even if the first was
                // left out too.
                RQReportTypeValidationError(className(), platform::jsonClassName(element), "NSDictionary",
                    "lineItems." + std::to_string(i));
                continue;
            }
            auto item = std::make_shared<RQFareRateLineItem>();
            item->updateWithPingResponse(&element);
            lineItems->push_back(std::move(item));
        }
    }
    // Set outside the array check, so a fare without the list also clears the lines of an earlier
    // parse.
    setReceiptLineItems(std::move(lineItems));
}

} // namespace rider
