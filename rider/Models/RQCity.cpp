/*
 * Holds the city's products, country, currency and name as the last ping gave them. A parse goes
 * through the property setters inside one update batch, so observers hear of the changes together.
 * Products are created through the application's hook, which keeps this base free of the rider's
 * own classes. The shared instance also comes from a hook, because the base cannot serve as one
 * itself.
 */
#include "rider/Models/RQCity.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQSingleton.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Models/RQVehicleView.h"

namespace rider {

RQCity::RQCity() = default;

std::shared_ptr<RQCity> RQCity::sharedInstance()
{
    platform::assertMainThread();
    if (const auto& hook = RQApplicationHooks::shared().sharedCity) {
        // A hook that returns null ends in the same exception as a missing hook, so callers never
        // receive a null city.
        if (auto city = hook())
            return city;
    }
    RQRaiseAbstractSingletonException("RQCity", "sharedInstance");
}

void RQCity::destroySharedInstance()
{
    RQRaiseAbstractSingletonException("RQCity", "destroySharedInstance");
}

const platform::ModelClass& RQCity::staticModelClass()
{
    static const auto cls = classBuilder("RQCity")
                                .property("vehicleViews", &RQCity::m_vehicleViews)
                                .property("countryISO2", &RQCity::m_countryISO2)
                                .property("currencyCode", &RQCity::m_currencyCode)
                                .property("cityName", &RQCity::m_cityName)
                                .build();
    return *cls;
}

void RQCity::setVehicleViews(std::optional<VehicleViews> v)
{
    setProperty(m_vehicleViews, std::move(v));
}
void RQCity::setCountryISO2(std::optional<std::string> v)
{
    setProperty(m_countryISO2, std::move(v));
}
void RQCity::setCurrencyCode(std::optional<std::string> v)
{
    setProperty(m_currencyCode, std::move(v));
}
void RQCity::setCityName(std::optional<std::string> v)
{
    setProperty(m_cityName, std::move(v));
}

// Empties the products, currency and name but leaves countryISO2 at its last value. The products
// become none here, whereas a ping without products leaves an empty map.
void RQCity::clear()
{
    platform::assertMainThread();
    setVehicleViews(std::nullopt);
    setCurrencyCode(std::nullopt);
    setCityName(std::nullopt);
}

void RQCity::updateWithPingResponse(const platform::Json* city)
{
    // Opens the batch before the base class parses, so that its changes and those of the setters
    // below are closed by the same endUpdates().
    beginUpdates();
    RQModel::updateWithPingResponse(city);

    // Built apart and set whole at the end, so a product missing from this ping disappears and
    // observers never see a half-filled map.
    VehicleViews vehicleViews;
    if (const platform::Json* entries = validatedDictionary(city, "vehicleViews", className())) {
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            // A product that is not a dictionary cannot be parsed: it is not offered, and the
            // service hears of it as of any other value of the wrong type.
            if (!it.value().is_object()) {
                RQReportTypeValidationError(className(), platform::jsonClassName(it.value()), "NSDictionary",
                    "vehicleViews." + it.key());
                continue;
            }
            // Each ping makes new product objects, so one held from an earlier ping is not
            // refreshed here. The vehicle view hook must be set before a ping with products
            // arrives, or this call throws.
            auto vehicleView = RQVehicleViewRiderCreate();
            vehicleView->updateWithPingResponse(&it.value());
            vehicleViews.emplace(it.key(), std::move(vehicleView));
        }
    }
    setVehicleViews(std::move(vehicleViews));

    // Country codes are ASCII; other bytes stay as they are.
    auto countryISO2 = validatedString(city, "countryIso2", className(), std::nullopt);
    // Stored in upper case, so "in" from the server becomes "IN" and comparisons need only one
    // form. A missing code becomes none.
    setCountryISO2(countryISO2 ? std::optional(platform::asciiUppercase(*countryISO2)) : std::nullopt);
    setCurrencyCode(validatedString(city, "currencyCode", className(), std::nullopt));
    setCityName(validatedString(city, "cityName", className(), std::nullopt));

    // Closes the batch and announces the changed names under kCityPropChangedKey. The notification
    // carries no sender, so observers cannot filter on the city object.
    endUpdates(
        standardChangeBlock(kCityPropChangedNotification, kCityPropChangedKey, NotificationSender::None));
}

} // namespace rider
