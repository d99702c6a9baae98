/*
 * Turns the trip dictionary of a ping answer into one model and answers questions about who is in
 * the vehicle and where the rider gets on and off. A parse runs between beginUpdates and
 * endUpdates and works in a fixed order: parties and places first, then the legs built on them,
 * then the current leg picked from those legs. The queries walk the legs in order and match each
 * action by type and party uuid, mostly against the account user's uuid, which a parse leaves
 * alone. The place getters choose between these legs and the places stored in the base, as the
 * configuration says.
 */
#include "rider/Models/RQTripRider.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/TimePoint.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQModelLists.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQDisplayEntity.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Models/RQValueMapping.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Trip/RQFeedbackType.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace rider {

namespace {

// The pool matching states by the keys of "extraStates", in the order they are tried.
constexpr std::pair<const char*, std::uint32_t> kPoolMatchStates[] = {
    { "FerrolaMatching", kRQRidePoolMatchStateMatching },
    { "FerrolaMatched", kRQRidePoolMatchStateMatched },
    { "FerrolaNotMatched", kRQRidePoolMatchStateNotMatched },
};

// For elements inside a list or map, which the callers check themselves; the key path then carries
// the position or key, such as "legs.1".
void reportNotADictionary(const std::string& callerClass, const platform::Json& value, const std::string& keyPath)
{
    RQReportTypeValidationError(callerClass, platform::jsonClassName(value), "NSDictionary", keyPath);
}

// The dictionary under `key` with each value parsed by `parse` into a new model; none when the
// dictionary is absent or gives no model. A value that is no dictionary cannot be parsed and is
// left out.
template <class M, class Parse>
std::optional<std::map<std::string, std::shared_ptr<M>>> parsedMap(
    const platform::Json* trip, const char* key, const std::string& callerClass, Parse parse)
{
    const platform::Json* entries = validatedDictionary(trip, key, callerClass);
    if (!entries || entries->empty())
        return std::nullopt;
    std::map<std::string, std::shared_ptr<M>> models;
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        // A null value is reported here as well, whereas a null element of "legs" passes without a
        // report.
        if (!it.value().is_object()) {
            reportNotADictionary(callerClass, it.value(), std::string(key) + "." + it.key());
            continue;
        }
        auto model = std::make_shared<M>();
        parse(*model, it.value());
        models.emplace(it.key(), std::move(model));
    }
    // Reached when each entry was left out. The result is then the same as for an absent
    // dictionary, so callers never get an empty map.
    if (models.empty())
        return std::nullopt;
    return models;
}

// Makes a new location on each call and gives null for a missing place, so a place left out of an
// answer is cleared rather than kept.
std::shared_ptr<RQLocation> parsedLocation(const platform::Json* trip, const char* key, const std::string& callerClass)
{
    const platform::Json* place = validatedDictionary(trip, key, callerClass);
    if (!place)
        return nullptr;
    auto location = std::make_shared<RQLocation>();
    location->updateWithPingResponse(place, /*convertToMapKit=*/true);
    return location;
}

// "10 min" for 600 seconds: the minutes rounded by the format, never below one; none for no time.
std::optional<std::string> minutesText(const std::optional<platform::Json>& seconds)
{
    // The whole seconds only decide whether there is a time to show: zero and negative numbers
    // give no text. The minutes come from the double below.
    const auto whole = seconds ? platform::jsonInt64(*seconds) : std::nullopt;
    if (!whole || *whole < 1)
        return std::nullopt;
    // Single precision, as the screens always counted; a time beyond it is shown as the largest.
    const double exact = platform::jsonDouble(*seconds).value_or(0);
    // The cap comes before the cast because a double beyond the float range has no defined
    // conversion. It also bounds the text: 1e30 / 60 has 29 digits, which fits the buffer.
    float minutes = static_cast<float>(std::min(exact, 1e30)) / 60.0f;
    // 30 seconds give 0.5 and are raised to 1. The negated test also turns a value that is not a
    // number into 1.
    if (!(minutes > 1.0f))
        minutes = 1.0f;
    char number[64];
    // Under the usual rounding of exact halves to even, 150 seconds (2.5) print as "2" and 210
    // seconds (3.5) as "4".
    std::snprintf(number, sizeof number, "%.0f", static_cast<double>(minutes));
    return std::string(number) + " " + RQSharedLocalizationRider()->localizationForStringKey("min");
}

// Without a uuid nothing matches. Otherwise an unset account user would equal a party that has no
// uuid of its own.
bool isAction(const RQLeg& leg, std::uint64_t type, const std::optional<std::string>& uuid)
{
    const auto& action = leg.action();
    return uuid && action && action->type() == type && action->displayEntity()
        && action->displayEntity()->uuid() == uuid;
}

// An action counts only for the legs after its own. With legs pickup A, pickup B, dropoff B,
// dropoff A, the second leg has A in the vehicle, the third A and B, the fourth A again. One
// earlier dropoff is enough to count a party as out, even if a second pickup follows it.
bool isInVehicle(const RQTripRider& trip, const RQLeg* leg, const std::optional<std::string>& uuid)
{
    return trip.hasActionTypeOccuredBeforeLeg(kRQLegActionTypePickup, leg, uuid)
        && !trip.hasActionTypeOccuredBeforeLeg(kRQLegActionTypeDropoff, leg, uuid);
}

} // namespace

RQTripRider::RQTripRider() = default;
RQTripRider::~RQTripRider() = default;

// Built once, on the first call. Each member declared by the class is paired here with a property
// name that is separate text, so renaming a member leaves its property name as it was.
const platform::ModelClass& RQTripRider::staticModelClass()
{
    static const auto cls = classBuilder("RQTripRider")
                                .property("accountUserUuid", &RQTripRider::m_accountUserUuid)
                                .property("fareString", &RQTripRider::m_fareString)
                                .property("fareBilledToCardString", &RQTripRider::m_fareBilledToCardString)
                                .property("fareSummaryPromoTagline", &RQTripRider::m_fareSummaryPromoTagline)
                                .property("ETAString", &RQTripRider::m_ETAString)
                                .property("ETAToDestination", &RQTripRider::m_ETAToDestination)
                                .property("ETAToDestinationString", &RQTripRider::m_ETAToDestinationString)
                                .property("routeToDestination", &RQTripRider::m_routeToDestination)
                                .property("driver", &RQTripRider::m_driver)
                                .property("cancelDialog", &RQTripRider::m_cancelDialog)
                                .property("paymentInfo", &RQTripRider::m_paymentInfo)
                                .property("zeroTolerance", &RQTripRider::m_zeroTolerance)
                                .property("shareURLString", &RQTripRider::m_shareURLString)
                                .property("canShareETA", &RQTripRider::m_canShareETA)
                                .property("canSplitFare", &RQTripRider::m_canSplitFare)
                                .property("legs", &RQTripRider::m_legs)
                                .property("currentLeg", &RQTripRider::m_currentLeg)
                                .property("currentLegStatus", &RQTripRider::m_currentLegStatus)
                                .property("ridePoolMatchState", &RQTripRider::m_ridePoolMatchState)
                                .property("promoString", &RQTripRider::m_promoString)
                                .property("entities", &RQTripRider::m_entities)
                                .property("locations", &RQTripRider::m_locations)
                                .property("currentLegIndex", &RQTripRider::m_currentLegIndex)
                                .build();
    return *cls;
}

std::shared_ptr<RQTripRider> RQTripRider::sharedInstance()
{
    platform::assertMainThread();
    return platform::SharedInstances::get<RQTripRider>();
}

// A caller that still holds the shared pointer keeps the old object alive, so it should fetch the
// instance again afterwards.
void RQTripRider::destroySharedInstance()
{
    platform::SharedInstances::destroy<RQTripRider>();
}

// The null entry gives a missing status a number too, so the parse needs no separate case for it.
std::shared_ptr<platform::ValueTransformer> RQTripRider::currentLegStatusJSONTransformer()
{
    static const auto transformer = platform::ValueTransformer::valueMapping({
        { platform::Json(nullptr), kRQLegStatusNone },
        { "EnRoute", kRQLegStatusEnRoute },
        { "Arrived", kRQLegStatusArrived },
    });
    return transformer;
}

// The setters all go through setProperty instead of assigning the member, and the parse uses them
// too, so that its changes belong to the update around it.
void RQTripRider::setAccountUserUuid(std::optional<std::string> v) { setProperty(m_accountUserUuid, std::move(v)); }
void RQTripRider::setFareString(std::optional<std::string> v) { setProperty(m_fareString, std::move(v)); }
void RQTripRider::setFareBilledToCardString(std::optional<std::string> v) { setProperty(m_fareBilledToCardString, std::move(v)); }
void RQTripRider::setFareSummaryPromoTagline(std::optional<std::string> v) { setProperty(m_fareSummaryPromoTagline, std::move(v)); }
void RQTripRider::setETAString(std::optional<std::string> v) { setProperty(m_ETAString, std::move(v)); }
void RQTripRider::setETAToDestination(std::optional<platform::Json> v) { setProperty(m_ETAToDestination, std::move(v)); }
void RQTripRider::setETAToDestinationString(std::optional<std::string> v) { setProperty(m_ETAToDestinationString, std::move(v)); }
void RQTripRider::setRouteToDestination(std::optional<std::string> v) { setProperty(m_routeToDestination, std::move(v)); }
void RQTripRider::setDriver(std::shared_ptr<RQDriver> v) { setProperty(m_driver, std::move(v)); }
void RQTripRider::setCancelDialog(std::optional<std::string> v) { setProperty(m_cancelDialog, std::move(v)); }
void RQTripRider::setPaymentInfo(std::shared_ptr<RQPaymentInfo> v) { setProperty(m_paymentInfo, std::move(v)); }
void RQTripRider::setZeroTolerance(bool v) { setProperty(m_zeroTolerance, v); }
void RQTripRider::setShareURLString(std::optional<std::string> v) { setProperty(m_shareURLString, std::move(v)); }
void RQTripRider::setCanShareETA(bool v) { setProperty(m_canShareETA, v); }
void RQTripRider::setCanSplitFare(bool v) { setProperty(m_canSplitFare, v); }
void RQTripRider::setLegs(std::optional<Legs> v) { setProperty(m_legs, std::move(v)); }
void RQTripRider::setCurrentLeg(std::shared_ptr<RQLeg> v) { setProperty(m_currentLeg, std::move(v)); }
void RQTripRider::setCurrentLegStatus(std::uint32_t v) { setProperty(m_currentLegStatus, v); }
void RQTripRider::setRidePoolMatchState(std::uint32_t v) { setProperty(m_ridePoolMatchState, v); }
void RQTripRider::setPromoString(std::optional<std::string> v) { setProperty(m_promoString, std::move(v)); }
void RQTripRider::setEntities(std::optional<RQDisplayEntityMap> v) { setProperty(m_entities, std::move(v)); }
void RQTripRider::setLocations(std::optional<RQLocationMap> v) { setProperty(m_locations, std::move(v)); }
void RQTripRider::setCurrentLegIndex(std::optional<std::int64_t> v) { setProperty(m_currentLegIndex, v); }

// Builds new legs for each answer. The result is none, never an empty list, when there are no
// elements. The entities and locations must already be those of the same answer, because each leg
// is given them on construction.
std::optional<RQTripRider::Legs> RQTripRider::legsForPingResponse(const platform::Json* trip) const
{
    const platform::Json* elements = validatedArray(trip, "legs", className());
    if (!elements || elements->empty())
        return std::nullopt;
    Legs legs;
    legs.reserve(elements->size());
    for (std::size_t i = 0; i < elements->size(); ++i) {
        const platform::Json& element = (*elements)[i];
        // An element that cannot be read still takes its place, as an empty leg: the current leg
        // is named by its position.
        if (!element.is_object() && !element.is_null())
            reportNotADictionary(className(), element, "legs." + std::to_string(i));
        // Of three elements where the second is a text, three legs come out and "legs.1" is
        // reported; a current index of 2 still names the third.
        auto leg = std::make_shared<RQLeg>(m_entities, m_locations);
        leg->updateWithPingResponse(element.is_object() ? &element : nullptr);
        legs.push_back(std::move(leg));
    }
    return legs;
}

void RQTripRider::parseDriverVehicleAndProduct(
    const platform::Json* trip, const std::optional<std::string>& previousTripId)
{
    // An answer may leave out the driver, vehicle or product of the trip under way, which then
    // stay; but they never outlive their trip: an answer without a trip, or one that names
    // another trip, drops them first.
    const bool otherTrip = previousTripId && !previousTripId->empty() && previousTripId != tripId();
    // An earlier id "A" followed by "B", or by an answer without a text id, counts as another
    // trip. An earlier empty id does not, as there was no trip to leave behind.
    if (!trip || !trip->is_object() || otherTrip) {
        setDriver(nullptr);
        setVehicle(nullptr);
        setVehicleView(nullptr);
    }
    // Each part is replaced by a new object when its dictionary is present, never updated in
    // place, so nothing of the earlier driver, vehicle or product is mixed into the new one.
    if (const platform::Json* driver = validatedDictionary(trip, "driver", className())) {
        auto parsed = std::make_shared<RQDriver>();
        parsed->updateWithPingResponse(driver);
        setDriver(std::move(parsed));
    }
    if (const platform::Json* vehicle = validatedDictionary(trip, "vehicle", className())) {
        auto parsed = std::make_shared<RQVehicle>();
        parsed->updateWithPingResponse(vehicle);
        setVehicle(std::move(parsed));
    }
    if (const platform::Json* vehicleView = validatedDictionary(trip, "vehicleView", className())) {
        auto parsed = RQVehicleViewRiderCreate();
        parsed->updateWithPingResponse(vehicleView);
        setVehicleView(std::move(parsed));
    }
}

// Null is a valid argument and means that there is no trip: the fields then take their fallbacks,
// apart from the feedback types, which stay, and the account user's uuid. The base parses first,
// so where both set a property, the value set here stands.
void RQTripRider::updateWithPingResponse(const platform::Json* trip)
{
    beginUpdates();
    RQTrip::updateWithPingResponse(trip);
    const std::string& cls = className();

    // Must come before the legs, which would otherwise be built with the parties and places of the
    // previous answer.
    setEntities(parsedMap<RQDisplayEntity>(trip, "entities", cls,
        [](RQDisplayEntity& entity, const platform::Json& value) { entity.updateWithPingResponse(&value); }));
    setLocations(parsedMap<RQLocation>(trip, "locations", cls,
        [](RQLocation& location, const platform::Json& value) { location.updateWithPingResponse(&value, true); }));
    setLegs(legsForPingResponse(trip));

    setCurrentLegIndex(validatedInt64(trip, "currentLegIndex", cls, std::nullopt));
    std::shared_ptr<RQLeg> currentLeg;
    // The sign is tested before the cast to unsigned. With three legs, an index of 3 or -1 gives
    // no current leg, yet m_currentLegIndex keeps the number received, so its other users need
    // their own range check.
    if (m_currentLegIndex && m_legs && *m_currentLegIndex >= 0
        && static_cast<std::uint64_t>(*m_currentLegIndex) < m_legs->size())
        currentLeg = (*m_legs)[static_cast<std::size_t>(*m_currentLegIndex)];
    setCurrentLeg(std::move(currentLeg));
    setCurrentLegStatus(static_cast<std::uint32_t>(
        RQMappedNumber(*currentLegStatusJSONTransformer(), validatedString(trip, "currentLegStatus", cls, std::nullopt))));

    // Without a list (absent or mistyped) the earlier feedback types stay.
    if (const platform::Json* feedbackTypes = validatedArray(trip, "feedbackTypes", cls)) {
        // Unlike an absent list, an empty one clears the earlier feedback types.
        auto parsed = RQModelsFromDictionaries<RQFeedbackType>(*feedbackTypes, cls, "feedbackTypes");
        setFeedbackTypes(parsed.empty() ? std::nullopt : std::optional(std::move(parsed)));
    }

    // The fallback is an empty text and not none, so a reader of the ETA has to check that it
    // holds a number before calculating with it.
    setETA(validatedType(trip, JsonType::Number, "eta", cls, platform::Json("")));
    setETAString(validatedString(trip, "etaString", cls, ""));
    setFareString(validatedString(trip, "fareString", cls, ""));
    setFareBilledToCardString(validatedString(trip, "fareBilledToCardString", cls, ""));
    setFareSummaryPromoTagline(validatedString(trip, "fareSummaryPromoTagline", cls, std::nullopt));
    setCancelDialog(validatedString(trip, "cancelDialog", cls, ""));

    setETAToDestination(validatedType(trip, JsonType::Number, "etaToDestination", cls, platform::Json("")));
    // Derived from the value just stored, so the text and the seconds cannot come from different
    // answers.
    setETAToDestinationString(minutesText(m_ETAToDestination));
    setRouteToDestination(validatedString(trip, "routeToDestination", cls, std::nullopt));

    // Read before setTripId replaces it. Afterwards both ids would be equal, and a change of trip
    // would keep the last driver and vehicle.
    const auto previousTripId = tripId();
    const platform::Json* identifier = trip && trip->is_object() ? platform::jsonFind(*trip, "id") : nullptr;
    // Only a text is accepted as id. A number or a missing id becomes the empty text, which
    // parseDriverVehicleAndProduct treats as another trip when the earlier id was not empty.
    setTripId(identifier && identifier->is_string() ? identifier->get<std::string>() : std::string());
    parseDriverVehicleAndProduct(trip, previousTripId);

    // The answer counts in milliseconds: 1500000000000 becomes 1500000000 seconds. A missing time,
    // or one that gives no time point, is stored as a default Date.
    const auto dropoffMilliseconds = validatedDouble(trip, "dropoffEpoch", cls, std::nullopt);
    const auto dropoff = dropoffMilliseconds ? platform::timePointFromSecondsSince1970(*dropoffMilliseconds / 1000.0)
                                             : std::nullopt;
    setDate(dropoff.value_or(Date {}));

    // These are the stored places, set whether or not trip legs are in use; the getters below may
    // answer with the end of a leg instead.
    setPickupLocation(parsedLocation(trip, "pickupLocation", cls));
    setDestinationLocation(parsedLocation(trip, "destination", cls));
    setDropoffLocation(parsedLocation(trip, "dropoffLocation", cls));

    // The payment reader gets the whole trip, not a dictionary under a key, so the check that the
    // trip is an object has to be made here.
    setPaymentInfo(trip && trip->is_object() ? RQPaymentInfo::paymentInfoWithJSONDictionary(trip) : nullptr);

    // With the override on, the answer's own value is not read, and the flag is set even without a
    // trip.
    setZeroTolerance(RQDeveloperOverrides()->fakeIsZeroToleranceRide()
        || validatedBool(trip, "isZeroTolerance", cls, std::nullopt).value_or(false));
    setVehicleViewId(validatedType(trip, JsonType::Number, "vehicleViewId", cls, std::nullopt));
    setShareURLString(validatedString(trip, "shareUrl", cls, std::nullopt));
    // The last argument is the fallback: both permissions hold unless the answer denies them,
    // while an empty result still counts as a refusal. Before the first parse the members are
    // false.
    setCanShareETA(validatedBool(trip, "canShareETA", cls, true).value_or(false));
    setCanSplitFare(validatedBool(trip, "canSplitFare", cls, true).value_or(false));

    // Both start from nothing on each parse, so an answer without pool states clears the earlier
    // promo text and matching state.
    std::optional<std::string> promo;
    std::uint32_t matchState = kRQRidePoolMatchStateNone;
    if (const platform::Json* states = validatedDictionary(trip, "extraStates", cls); states && !states->empty()) {
        // The first key present decides. If both "FerrolaMatching" and "FerrolaMatched" are there,
        // the state is matching and the promo text comes from that entry alone. The presence of
        // the key sets the state, even if its entry has no promo text.
        for (const auto& [key, state] : kPoolMatchStates) {
            if (const platform::Json* value = platform::jsonFind(*states, key)) {
                promo = validatedString(value, "promoString", cls, std::nullopt);
                matchState = state;
                break;
            }
        }
    }
    setPromoString(std::move(promo));
    setRidePoolMatchState(matchState);

    // Comes last, so that observers find the legs, current leg, driver and texts of the same
    // answer.
    endUpdates([](RQModel& model, const RQChangeMap& changes) {
        postChangeNotification(
            model, kTripPropChangedNotification, kTripPropChangedKey, NotificationSender::Model, changes);
    });
}

// The feedback types and the uuid need their own calls: a parse without a list keeps the former,
// and no parse touches the latter. The outer update holds these two changes together with those of
// the parse.
void RQTripRider::clear()
{
    beginUpdates();
    updateWithPingResponse(nullptr);
    setFeedbackTypes(std::nullopt);
    setAccountUserUuid(std::nullopt);
    endUpdates();
}

bool RQTripRider::hasActionTypeOccuredBeforeLeg(
    std::uint64_t type, const RQLeg* leg, const std::optional<std::string>& uuid) const
{
    if (!m_legs)
        return false;
    for (const auto& earlier : *m_legs) {
        // Tested before the action, so the leg's own action does not count. Legs are compared by
        // address and each parse makes new ones, so a leg kept from an earlier answer is not found
        // and the whole list counts as before it.
        if (earlier.get() == leg)
            return false;
        if (earlier && isAction(*earlier, type, uuid))
            return true;
    }
    return false;
}

// The null test matters: a null leg would match no parsed leg, and the answer would describe the
// end of the trip.
bool RQTripRider::isAccountUserInVehicleForLeg(const RQLeg* leg) const
{
    return leg && isInVehicle(*this, leg, m_accountUserUuid);
}

bool RQTripRider::isOtherRiderInVehicleForLeg(const RQLeg* leg) const
{
    if (!leg || !m_legs)
        return false;
    // A set, because a party usually appears on both a pickup and a dropoff leg and needs only one
    // check. Parties of later legs are gathered too; isInVehicle rules them out. With no account
    // user set, every party with a uuid counts as other.
    std::set<std::string> others;
    for (const auto& each : *m_legs) {
        const auto& action = each ? each->action() : nullptr;
        if (!action || !action->displayEntity() || !action->displayEntity()->uuid())
            continue;
        if (action->displayEntity()->uuid() != m_accountUserUuid)
            others.insert(*action->displayEntity()->uuid());
    }
    return std::any_of(others.begin(), others.end(),
        [&](const std::string& uuid) { return isInVehicle(*this, leg, uuid); });
}

// The first matching dropoff decides, and its leg's end is the place, as the action is done where
// the leg ends. There is no fallback to a stored place here.
std::shared_ptr<RQLocation> RQTripRider::accountUserDropoffLocation() const
{
    if (m_legs) {
        for (const auto& leg : *m_legs) {
            if (leg && isAction(*leg, kRQLegActionTypeDropoff, m_accountUserUuid))
                return leg->endLocation();
        }
    }
    return nullptr;
}

std::shared_ptr<RQLocation> RQTripRider::pickupLocation() const
{
    // Unlike the dropoff, a missing pickup leg falls back to the stored place. A pickup leg that
    // is found but has no end location still gives null.
    if (RQSharedAppConfigRider()->shouldUseTripLegs() && m_legs) {
        for (const auto& leg : *m_legs) {
            if (leg && isAction(*leg, kRQLegActionTypePickup, m_accountUserUuid))
                return leg->endLocation();
        }
    }
    return RQTrip::pickupLocation();
}

std::shared_ptr<RQLocation> RQTripRider::dropoffLocation() const
{
    return RQSharedAppConfigRider()->shouldUseTripLegs() ? accountUserDropoffLocation() : RQTrip::dropoffLocation();
}

// With trip legs in use this is the same place as dropoffLocation(); the two differ only in the
// stored place they read otherwise.
std::shared_ptr<RQLocation> RQTripRider::destinationLocation() const
{
    return RQSharedAppConfigRider()->shouldUseTripLegs() ? accountUserDropoffLocation()
                                                         : RQTrip::destinationLocation();
}

// Copies the pointers, not the legs, so the result shares them with legs(). With four legs, index
// 1 gives the last three, and index 4 or -1 gives an empty list.
RQTripRider::Legs RQTripRider::remainingLegs() const
{
    const std::int64_t index = m_currentLegIndex.value_or(0);
    if (!m_legs || index < 0 || static_cast<std::uint64_t>(index) >= m_legs->size())
        return {};
    return Legs(m_legs->begin() + index, m_legs->end());
}

} // namespace rider
