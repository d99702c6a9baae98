/*
 * Parses the scheduled surge drops of a ping into a list of small models, each holding the id of
 * one product. The list model checks that its key holds an array, leaves building the entries to
 * RQModelsFromDictionaries, and then swaps the new list in for the old one.
 */
#include "rider/Models/Request/RQScheduledNotifications.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQModelLists.h"

namespace rider {

RQSurgeDropScheduledNotification::RQSurgeDropScheduledNotification() = default;
RQSurgeDropScheduledNotification::~RQSurgeDropScheduledNotification() = default;

const platform::ModelClass& RQSurgeDropScheduledNotification::staticModelClass()
{
    static const auto cls = classBuilder("RQSurgeDropScheduledNotification")
                                .property("vehicleViewID", &RQSurgeDropScheduledNotification::m_vehicleViewID)
                                .build();
    return *cls;
}

void RQSurgeDropScheduledNotification::setVehicleViewID(std::optional<std::int64_t> v)
{
    setProperty(m_vehicleViewID, v);
}

void RQSurgeDropScheduledNotification::updateWithPingResponse(const platform::Json* notification)
{
    RQModel::updateWithPingResponse(notification);
    // Nothing here rejects an entry whose id is none, so readers must allow for one; comparing
    // such an id with a number is simply false.
    setVehicleViewID(validatedInt64(notification, "vehicleViewId", className(), std::nullopt));
}

RQScheduledNotifications::RQScheduledNotifications() = default;
RQScheduledNotifications::~RQScheduledNotifications() = default;

const platform::ModelClass& RQScheduledNotifications::staticModelClass()
{
    static const auto cls
        = classBuilder("RQScheduledNotifications")
              .property("surgeDropNotifications", &RQScheduledNotifications::m_surgeDropNotifications)
              .build();
    return *cls;
}

void RQScheduledNotifications::setSurgeDropNotifications(SurgeDropNotifications v)
{
    setProperty(m_surgeDropNotifications, std::move(v));
}

void RQScheduledNotifications::updateWithPingResponse(const platform::Json* scheduledNotifications)
{
    RQModel::updateWithPingResponse(scheduledNotifications);
    // Starts empty and is set below whether or not "SurgeDrop" was read, so a ping without the
    // list clears the drops of the ping before it.
    SurgeDropNotifications notifications;
    if (const platform::Json* surgeDrop = validatedArray(scheduledNotifications, "SurgeDrop", className()))
        notifications = RQModelsFromDictionaries<RQSurgeDropScheduledNotification>(
            *surgeDrop, className(), "SurgeDrop");
    setSurgeDropNotifications(std::move(notifications));
}

} // namespace rider
