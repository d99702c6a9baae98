/*
 * Fills a driver from the trip's data: the person's part first, then the name, company and
 * location. The developer setting can then replace the company values. The location is parsed into
 * an object of its own, from which coordinate() answers the map.
 */
#include "rider/Models/RQDriver.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQLocation.h"

namespace rider {

RQDriver::RQDriver() = default;
RQDriver::~RQDriver() = default;

const platform::ModelClass& RQDriver::staticModelClass()
{
    static const auto cls = classBuilder("RQDriver")
                                .property("name", &RQDriver::m_name)
                                .property("location", &RQDriver::m_location)
                                .property("displayCompany", &RQDriver::m_displayCompany)
                                .property("partnerCompany", &RQDriver::m_partnerCompany)
                                .build();
    return *cls;
}

std::shared_ptr<platform::ValueTransformer> RQDriver::driverStatusJSONTransformer()
{
    // JSON null has an entry of its own, so an explicit null status maps to kRQDriverStatusNone
    // like a missing one.
    static const auto transformer = platform::ValueTransformer::valueMapping({
        { platform::Json(nullptr), kRQDriverStatusNone },
        { "Accepted", kRQDriverStatusAccepted },
        { "Arrived", kRQDriverStatusArrived },
        { "DrivingClient", kRQDriverStatusDrivingClient },
    });
    return transformer;
}

// Instance-level hook over the static mapping, so code that holds only an RQPerson gets the
// driver's status numbers.
std::shared_ptr<platform::ValueTransformer> RQDriver::statusJSONTransformer() const
{
    return driverStatusJSONTransformer();
}

void RQDriver::setName(std::optional<std::string> v) { setProperty(m_name, std::move(v)); }
void RQDriver::setLocation(std::shared_ptr<RQLocation> v) { setProperty(m_location, std::move(v)); }
void RQDriver::setDisplayCompany(bool v) { setProperty(m_displayCompany, v); }
void RQDriver::setPartnerCompany(std::optional<std::string> v) { setProperty(m_partnerCompany, std::move(v)); }

platform::Coordinate2D RQDriver::coordinate() const
{
    // 0, 0 is also a real point on the map, so a caller that must tell "no location" apart has to
    // check location().
    return m_location ? m_location->locationCoordinate2D() : platform::Coordinate2D { 0, 0 };
}

void RQDriver::updateWithPingResponse(const platform::Json* driver)
{
    beginUpdates();
    RQPerson::updateWithPingResponse(driver);
    // The fallback is an empty text, so a missing name is stored as "" and not as none; the same
    // holds for partnerCompany below.
    setName(validatedString(driver, "name", className(), ""));
    setDisplayCompany(validatedBool(driver, "displayCompany", className(), false).value_or(false));
    setPartnerCompany(validatedString(driver, "partnerCompany", className(), ""));
    // Has to follow the two setters above, which would otherwise put the service's values back
    // over the developer's.
    if (RQDeveloperOverrides()->fakeDriverCompany()) {
        setDisplayCompany(true);
        setPartnerCompany(kRQFakeDriverCompanyName);
    }
    if (const platform::Json* location = validatedDictionary(driver, "location", className())) {
        // A new object for each parse: whoever still holds the earlier location keeps its old
        // values. It is filled before setLocation(), so the driver never holds a half-read one.
        auto parsed = std::make_shared<RQLocation>();
        parsed->updateWithPingResponse(location, /*convertToMapKit=*/true);
        setLocation(std::move(parsed));
    }
    // The trip announces its driver; the driver itself posts nothing.
    endUpdates();
}

} // namespace rider
