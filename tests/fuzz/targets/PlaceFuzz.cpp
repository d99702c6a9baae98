#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQReverseGeocode.h"
#include "rider/Models/StringAdditions.h"

#include <cmath>
#include <memory>
#include <string>

namespace tavo::fuzz {

namespace {

// The application's configuration, set to the shifted system of mainland China so that the map's
// shift runs on every coordinate in China.
class FuzzPlaceAppConfig final : public platform::ModelBase<FuzzPlaceAppConfig, rider::RQAppConfig> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("FuzzPlaceAppConfig").build();
        return *cls;
    }
};

std::string describe(const platform::Json& a, const platform::Json& b)
{
    return "\n  " + platform::jsonCompact(a) + "\n  " + platform::jsonCompact(b);
}

void checkAddress(const rider::RQAddress& address)
{
    const auto formatted = address.formatted();
    const auto shortFormatted = address.shortFormatted();
    // A long text always gives a short one, unless the service gave an empty short text itself.
    if (formatted && !formatted->empty() && !address.shortGeocodFormatted()
        && !address.shortFormattedString())
        FUZZ_CHECK(
            shortFormatted && !shortFormatted->empty(), "an address with a long text has no short one");
    // Every part is found by the keyword search.
    for (const auto& part : { address.route(), address.city(), address.postalCode() }) {
        if (part && !part->empty() && rider::RQIsValidUTF8(*part))
            FUZZ_CHECK(
                address.containsKeyworkSubstring(*part), "a part of the address is not found: " + *part);
    }

    // The ping form reads back as the same address.
    const platform::Json sent = address.pingFormattedAddress();
    rider::RQAddress received;
    received.updateWithPingResponse(&sent);
    const platform::Json again = received.pingFormattedAddress();
    FUZZ_CHECK(sent == again, "the ping form of an address does not read back" + describe(sent, again));

    // So does the archive, as far as it goes.
    const platform::Json archive = address.archivedValue();
    auto restored = std::dynamic_pointer_cast<rider::RQAddress>(platform::Model::unarchive(archive));
    FUZZ_CHECK(restored && restored->archivedValue() == archive, "an address archive does not read back");
}

} // namespace

int fuzzPlace(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto config = std::make_shared<FuzzPlaceAppConfig>();
    config->setCoordinateSystem("GCJ02");
    rider::RQAppConfig::setSharedInstanceProvider([config] { return config; });

    auto place = platform::parseJson(asText(data, size));
    if (!place)
        return 0;

    for (bool convertToMapKit : { false, true }) {
        auto location = std::make_shared<rider::RQLocation>();
        location->updateWithPingResponse(&*place, convertToMapKit);
        (void)location->displayName();
        (void)location->isLocalized();
        if (location->address())
            checkAddress(*location->address());

        // What the ping carries is a place again, at the same spot when no shift moved it.
        const platform::Json sent = location->pingFormattedLocation();
        auto received = std::make_shared<rider::RQLocation>();
        received->updateWithPingResponse(&sent);
        const auto coordinate = location->locationCoordinate2D();
        const bool finite = std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude);
        if (finite && !rider::RQShouldShiftCoordinate(coordinate))
            FUZZ_CHECK(received->isEqual(*location),
                "a place moved through the ping format" + describe(*place, sent));
        FUZZ_CHECK(
            received->nickname() == location->nickname(), "a nickname changed through the ping format");

        auto restored = std::dynamic_pointer_cast<rider::RQLocation>(
            platform::Model::unarchive(location->archivedValue()));
        FUZZ_CHECK(restored && restored->isEqual(*location) && restored->nickname() == location->nickname(),
            "a place archive does not read back");

        location->makeAppropriateForDispatch();
    }

    auto geocode = std::make_shared<rider::RQReverseGeocode>();
    geocode->updateWithPingResponse(&*place);
    auto location = std::make_shared<rider::RQLocation>();
    location->updateWithReverseGeocode(*geocode);
    if (geocode->address())
        checkAddress(*geocode->address());
    return 0;
}

} // namespace tavo::fuzz
