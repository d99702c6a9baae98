/*
 * Composes the answer to a ping from a Rider and a ContentContext: configuration, client, city,
 * nearby cars and, where there is a ride, the trip under way or the one to be rated. Places of
 * cars and driver are not stored but computed, from the rider's tick and from the ride's
 * countdowns, so location, path and arrival time agree within one answer. Building an answer
 * leaves the rider unchanged. stepRide moves a ride on by one interval and redirectTrip gives it a
 * new goal; the next answer shows the result.
 */
#include "sandbox/PingContent.h"

#include "sandbox/MapContent.h"
#include "platform/location/Location.h"

#include "sandbox/PaymentService.h"
#include "sandbox/SandboxProfile.h"
#include "sandbox/SandboxTripBalances.h"
#include "sandbox/SurgeService.h"
#include "sandbox/TripPaymentService.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace tavo::sandbox {

namespace {

using platform::Json;

// The seconds one answer's paths and countdowns cover: the default interval, whatever the
// configuration says, so a ride plays out the same way at any ping interval.
constexpr int kPingIntervalSeconds = static_cast<int>(kDefaultPingIntervalMs / 1000);
// The span over which driverAt spreads the approach: with 240 seconds left the driver is at
// driverStart, with 120 halfway, with 0 at the pickup. A ride that began with a longer countdown
// would keep the driver standing at the start until 240 is reached.
constexpr int kDriverComingSeconds = 240;
constexpr int kTripSeconds = 600;

// Everything the client would otherwise decide from the configuration stays fixed: no legs, no
// on-device routing, the ping geocoder, the classic address overlay.
// The products' taglines and a pooled ride's status strip show, so that every banner can be seen.
Json appConfig(const ContentContext& context)
{
    // The derived settings go in first and context.riderConfig is laid over them, so an entry
    // given there under the same key wins.
    Json rider = Json::object();
    if (const char* style = sliderStyleName(context.sliderStyle))
        rider["sliderStyle"] = style;
    if (context.paytmOffered)
        rider["enablePayTM"] = true;
    if (context.riderConfig && context.riderConfig->is_object())
        rider.update(*context.riderConfig);
    Json config {
        { "geocoder", "geocod" },
        { "pingUpdateIntervalMs", context.pingIntervalMs },
        { "useTripLegs", false },
        { "useNewAddressEntry", false },
        { "vehicleViewTaglineEnabled", true },
        { "tripStatusViewEnabled", true },
        { "fareQuoteMessageViewEnabled", false },
        { "rider", rider },
    };
    // WGS84 is left unsaid; the key appears only for another system.
    if (context.coordinateSystem != "WGS84")
        config["coordinateSystem"] = context.coordinateSystem;
    // The account and support screens' switches stand at the configuration's top level: a rider entry of one
    // of them is moved there.
    for (const char* key : { "disableFacebookLinkAndUnlink", "disableSpovanLinkAndUnlink", "enableChangePassword",
             "enableNewSupportScreen" }) {
        // The value is copied to the top level before the erase, because `it` points into the
        // rider object and is dead afterwards. A key that is not there is skipped, so no switch is
        // invented.
        if (auto it = config["rider"].find(key); it != config["rider"].end()) {
            config[key] = *it;
            config["rider"].erase(it);
        }
    }
    return config;
}

Coordinate lerp(Coordinate a, Coordinate b, double t)
{
    // The clamp keeps a mover between its end points: a countdown that asks for a moment before
    // the start gives `a`, and one past the end gives `b`.
    t = std::clamp(t, 0.0, 1.0);
    return { a.latitude + (b.latitude - a.latitude) * t, a.longitude + (b.longitude - a.longitude) * t };
}

// The compass course from `a` to `b`: 0 is north, 90 east. That is why atan2 gets the eastward
// part first. A degree of longitude shrinks with the cosine of the latitude, so at 60 degrees
// north equal steps in both directions give about 26.6, not 45. Due west comes out as -90, which
// adding 360 turns into 270.
double courseFrom(Coordinate a, Coordinate b)
{
    double dy = b.latitude - a.latitude;
    double dx = (b.longitude - a.longitude) * std::cos(a.latitude * std::numbers::pi / 180);
    double degrees = std::atan2(dx, dy) * 180 / std::numbers::pi;
    return std::round(std::fmod(degrees + 360, 360) * 10) / 10;
}

// `epoch` is in milliseconds, like ContentContext's nowMs from which recentPath derives it.
Json pathPoint(Coordinate at, double course, std::int64_t epoch)
{
    return { { "latitude", at.latitude }, { "longitude", at.longitude }, { "course", course }, { "epoch", epoch } };
}

// The four points of the seconds before `nowMs` of something moving by `position(second)`.
template <class Position>
Json recentPath(Position position, std::int64_t nowMs)
{
    Json path = Json::array();
    // Each point carries the course of the step that led to it; position(0) gives no point and
    // serves only for the first course. With an interval of four seconds the points are
    // position(1) to position(4), stamped from nowMs - 4000 to nowMs - 1000. Something that stands
    // still gets course 0, since no direction can be taken from two equal places.
    for (int second = 0; second < kPingIntervalSeconds; ++second) {
        Coordinate here = position(second + 1);
        Coordinate before = position(second);
        double course = (here.latitude == before.latitude && here.longitude == before.longitude)
            ? 0.0
            : courseFrom(before, here);
        path.push_back(pathPoint(here, course, nowMs - (kPingIntervalSeconds - second) * 1000));
    }
    return path;
}

// Gives "1 MINUTE" and "5 MINUTES", or "5 MIN" in the short form, which has no plural.
std::string minutesText(int minutes, bool shortForm)
{
    if (shortForm)
        return std::to_string(minutes) + " MIN";
    return std::to_string(minutes) + (minutes == 1 ? " MINUTE" : " MINUTES");
}

std::string productSlug(const Product& product)
{
    std::string slug;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold. "tavoXL" becomes "tavoxl", the stem of the product's image
    // names.
    for (char c : product.name)
        slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return slug;
}

Json image(const ContentContext& context, const std::string& name, int width, int height)
{
    return { { "width", width }, { "height", height }, { "url", context.baseUrl + "/images/vehicles/" + name } };
}

// The speed threshold and the fee are added only where the product has them, so the client does
// not see a zero or an empty text as a real value.
Json fare(const Product& product)
{
    Json fare { { "type", product.fareType }, { "base", product.base }, { "perMinute", product.perMinute },
        { "perDistanceUnit", product.perDistanceUnit }, { "minimum", product.minimum }, { "distanceUnit", "mile" } };
    if (product.speedThresholdMps > 0)
        fare["speedThresholdMps"] = product.speedThresholdMps;
    if (!product.safeRidesFee.empty())
        fare["safeRidesFee"] = product.safeRidesFee;
    return fare;
}

// One product as the client shows it. The same view goes into the city's list and into the trip of
// a ride with that product, so both describe the car alike. Optional members are left out rather
// than sent empty.
Json vehicleView(const Product& product, const ContentContext& context)
{
    const std::string slug = productSlug(product);
    Json view {
        { "id", product.id },
        { "uuid", "vv-" + std::to_string(product.id) },
        { "description", product.name },
        { "capacity", product.capacity },
        { "mapImages", Json::array({ image(context, slug + "-map@2x.png", 64, 64) }) },
        { "monoImages", Json::array({ image(context, slug + "-mono@2x.png", 112, 56) }) },
        { "destinationEntry", product.destinationEntry },
        { "setPickupLocationString", "SET PICKUP LOCATION" },
        { "requestPickupButtonString", "REQUEST " + product.name },
        { "requestingString", "REQUESTING " + product.name + "..." },
        { "noneAvailableString", "NO " + product.name + " CARS AVAILABLE" },
        { "pickupEtaString", "PICKUP TIME IS APPROXIMATELY {string}" },
        { "allowFareEstimate", true },
        { "allowCredits", true },
        { "permittedPaymentMethods", product.permittedPaymentMethods },
        { "isCashOnly", false },
        { "fare", fare(product) },
        { "maxFareSplits", product.maxFareSplit },
    };
    if (product.parentId)
        view["parentId"] = *product.parentId;
    if (!product.groupId.empty()) {
        view["groupId"] = product.groupId;
        view["groupDisplayName"] = product.groupDisplayName;
    }
    if (!product.taglineTitle.empty())
        view["tagline"] = { { "title", product.taglineTitle }, { "detail", product.taglineDetail } };
    if (!product.fareMessage.empty())
        view["fareMessage"] = product.fareMessage;
    // A multiplier of exactly 1.0 is the normal price and sends no surge.
    if (product.surgeMultiplier > 1.0)
        view["surge"] = surgeOfProduct(product);
    // Only the first permitted method is named in the texts, so the order of the list matters; an
    // empty list adds neither the error nor the button.
    if (!product.permittedPaymentMethods.empty()) {
        view["permittedPaymentMethodsError"] = product.name + " rides are paid with " + product.permittedPaymentMethods.front() + ".";
        view["addPermittedPaymentMethodButtonTitle"] = "ADD " + product.permittedPaymentMethods.front();
    }
    return view;
}

Json city(const ContentContext& context)
{
    Json views = Json::object();
    // Holds pointers to the products inside the context's map, which does not change while this
    // runs.
    std::vector<const Product*> listed;
    for (const auto& [id, product] : context.products) {
        views[std::to_string(id)] = vehicleView(product, context);
        listed.push_back(&product);
    }
    // The default product leads, as the service lists it; the others by their place.
    std::stable_sort(listed.begin(), listed.end(), [](const Product* a, const Product* b) {
        // Pairs compare by their first part, and false comes before true, so product 8 leads
        // whatever its position is. The default products come out as 8, 11, 9, 3, 12, 14. Without
        // a product 8 the lowest position leads.
        return std::make_pair(a->id != 8, a->position) < std::make_pair(b->id != 8, b->position);
    });
    // The first entry also becomes "defaultVehicleViewId"; with no products at all that is null
    // and the list is empty.
    Json order = Json::array();
    for (const Product* product : listed)
        order.push_back(product->id);
    const bool mainlandChina = context.coordinateSystem == "GCJ02";
    return {
        { "cityName", mainlandChina ? "Beijing" : "Sandbox" },
        { "countryIso2", mainlandChina ? "CN" : "US" },
        { "currencyCode", "USD" },
        { "defaultVehicleViewId", order.empty() ? Json(nullptr) : order.front() },
        { "vehicleViewsOrder", order },
        { "vehicleViews", views },
    };
}

// Cars of each product drive small circles around the rider, a step further at every ping. While
// the rider has a driver the service shows no other cars.
Json nearbyVehicles(const Rider& rider, const ContentContext& context)
{
    // A rider whose request is still being dispatched has no driver yet and goes on seeing the
    // cars.
    const bool hasDriver = rider.state == RideState::Accepted || rider.state == RideState::Arrived
        || rider.state == RideState::OnTrip;
    Json nearby = Json::object();
    int productIndex = 0;
    for (const auto& [id, product] : context.products) {
        Json entry = Json::object();
        Json paths = Json::object();
        // A product without cars gets the message and no arrival time. While the rider has a
        // driver the times stay and only the cars disappear.
        if (product.vehicleCount <= 0) {
            entry["sorryMsg"] = "NO " + product.name + " CARS AVAILABLE";
        } else {
            entry["minEta"] = product.etaMinutes;
            entry["etaString"] = minutesText(product.etaMinutes, false);
            entry["etaStringShort"] = minutesText(product.etaMinutes, true);
            for (int v = 0; v < product.vehicleCount && !hasDriver; ++v) {
                // Radii are in degrees: 0.002 for the first car, about 220 metres north to south,
                // then 0.0028 and 0.0036. The phase differs by product and by car, so they do not
                // all start at the same bearing from the rider.
                const double radius = 0.002 + 0.0008 * v;
                const double phase = (productIndex * 7 + v * 2.3);
                auto position = [&](int second) {
                    // The angle grows by 0.01 for each second of the ride's own time, tick times
                    // interval plus `second`. The last place of one tick is thus the starting
                    // place of the next: at four seconds, 5 * 4 + 4 equals 6 * 4 + 0. The cars
                    // move on without a jump, provided the tick rises by one from answer to
                    // answer.
                    double angle = phase + (static_cast<double>(rider.tick) * kPingIntervalSeconds + second) * 0.01;
                    return Coordinate { rider.anchor.latitude + radius * std::cos(angle),
                        rider.anchor.longitude + radius * std::sin(angle) };
                };
                // Built from the product and the car's place in the loop, so the same car keeps
                // its name from ping to ping.
                paths["car-" + std::to_string(id) + "-" + std::to_string(v + 1)]
                    = recentPath(position, context.nowMs);
            }
        }
        // Set for every product, as an empty object when no cars are shown.
        entry["vehiclePaths"] = paths;
        nearby[std::to_string(id)] = entry;
        ++productIndex;
    }
    return nearby;
}

// The rider as the client knows them. Members that always belong to the answer stand in the first
// list, with null for a missing picture; those added below appear only when the rider has
// something to put there. pingAnswer may still add "tripPendingRating" to the result.
Json clientObject(const Rider& rider)
{
    // The referral code takes the last four characters of the uuid. The size test guards the
    // subtraction, which would wrap around for a shorter uuid; such a uuid is taken whole.
    Json client {
        { "id", riderNumericId(rider) },
        { "uuid", rider.uuid },
        { "token", rider.token },
        { "status", clientStatusFor(rider.state) },
        { "firstName", rider.firstName },
        { "lastName", rider.lastName },
        { "email", rider.email },
        { "mobile", rider.mobile },
        { "mobileDigits", mobileDigitsOf(rider.mobile) },
        { "mobileCountryIso2", rider.mobileCountryIso2 },
        { "rating", 4.9 },
        { "pictureUrl", rider.pictureUrl ? Json(*rider.pictureUrl) : Json(nullptr) },
        { "isRideNowRider", rider.rideNow },
        { "isApplePayAuthenticated", rider.walletOnly },
        { "hasConfirmedMobile", rider.hasConfirmedMobile },
        { "paymentProfiles", rider.paymentProfiles },
        { "lastSelectedPaymentProfileUUID", rider.selectedPaymentProfile },
        { "creditBalances", creditBalancesJson(rider) },
        { "tripBalances", riderTripBalancesJson(rider) },
        { "referralCode", "ann" + rider.uuid.substr(rider.uuid.size() > 4 ? rider.uuid.size() - 4 : 0) },
        { "isAdmin", rider.admin },
    };
    if (rider.hasToOptInSMSNotifications)
        client["hasToOptInSmsNotifications"] = *rider.hasToOptInSMSNotifications;
    if (!rider.inactivePaymentProfiles.empty())
        client["inactivePaymentProfiles"] = rider.inactivePaymentProfiles;
    if (!rider.expenseInfo.is_null())
        client["lastExpenseInfo"] = rider.expenseInfo;
    if (auto identities = linkedIdentitiesJson(rider); !identities.empty())
        client["thirdPartyIdentities"] = std::move(identities);
    if (!rider.lastEstimatedTrip.is_null())
        client["lastEstimatedTrip"] = rider.lastEstimatedTrip;
    if (!rider.activeExperiments.empty())
        client["activeExperiments"] = rider.activeExperiments;
    return client;
}

// Where the driver is at each state of the ride: coming from a kilometre north of the pickup,
// waiting there, then on the way to the dropoff.
Coordinate driverStart(const Ride& ride)
{
    // 0.009 degrees of latitude is about a kilometre anywhere on the globe, so the pickup's
    // longitude need not be corrected.
    return { ride.pickup.latitude + 0.009, ride.pickup.longitude };
}

// The place on a straight line, worked out from the time left. `secondsAhead` shifts the moment: 0
// is now, negative values look back. With 120 of 240 seconds left the driver is halfway; four
// seconds earlier the share is 1 - 124 / 240, a little less.
Coordinate driverAt(const Ride& ride, RideState state, double secondsAhead)
{
    switch (state) {
    case RideState::Accepted:
        return lerp(driverStart(ride), ride.pickup,
            1.0 - (ride.etaSeconds - secondsAhead) / static_cast<double>(kDriverComingSeconds));
    case RideState::OnTrip:
        // `tripFrom` is set once a trip has been redirected; until then the line starts at the
        // pickup. The lower bound of 1 keeps a ride with no trip time from dividing by zero.
        return lerp(ride.tripFrom.value_or(ride.pickup), ride.dropoff,
            1.0 - (ride.secondsToDestination - secondsAhead) / static_cast<double>(std::max(1, ride.tripSeconds)));
    case RideState::Rating:
        return ride.dropoff;
    // Covers the waiting driver: having arrived, the car stands at the pickup.
    default:
        return ride.pickup;
    }
}

Json driver(const Ride& ride, RideState state, const ContentContext& context)
{
    Coordinate at = driverAt(ride, state, 0);
    // Any state but the first two reads "DrivingClient", and that includes the rating, where
    // pendingRating asks for the same driver.
    const char* status = state == RideState::Accepted ? "Accepted"
        : state == RideState::Arrived                 ? "Arrived"
                                                      : "DrivingClient";
    return {
        { "uuid", "drv-" + ride.id },
        { "status", status },
        { "firstName", "Dan" },
        { "name", "Dan" },
        { "mobile", "+15550199" },
        { "rating", 4.9 },
        { "pictureUrl", context.baseUrl + "/images/people/driver.png" },
        { "location", { { "latitude", at.latitude }, { "longitude", at.longitude } } },
    };
}

Json vehicle(const Ride& ride, RideState state, const ContentContext& context)
{
    Json path = Json::array();
    // Only a moving car has a path; at the pickup and after the dropoff it stays empty. Shifting
    // `second` back by the interval turns 0 to 4 into -4 to 0, so the path ends at the place that
    // driver() reports. Right at the start of a stretch the earlier moments are clamped to its
    // first point.
    if (state == RideState::Accepted || state == RideState::OnTrip) {
        // The path's last point is the driver's location; the earlier ones lead up to it.
        path = recentPath(
            [&](int second) { return driverAt(ride, state, second - kPingIntervalSeconds); }, context.nowMs);
    }
    return {
        { "uuid", "veh-" + ride.id },
        { "vehicleViewId", ride.productId },
        { "make", "Toyota" },
        { "model", "Prius" },
        { "vehicleType", { { "make", "Toyota" }, { "model", "Prius" } } },
        { "licensePlate", "SBX 4821" },
        { "exteriorColor", "Silver" },
        { "vehiclePath", path },
        { "pictureImages",
            Json::array({ { { "width", 240 }, { "height", 120 },
                { "url", context.baseUrl + "/images/vehicles/toyota-prius@2x.png" } } }) },
    };
}

// The part that a trip under way and a trip to be rated have in common. Sharing and splitting
// start out as false, and trip() sets them again once there is a driver.
Json tripBase(const Ride& ride, const ContentContext& context)
{
    auto product = context.products.find(ride.productId);
    Json trip {
        { "id", ride.id },
        { "vehicleViewId", ride.productId },
        { "pickupLocation", ride.pickupLocation },
        { "destination", ride.destination },
        { "canShareETA", false },
        { "canSplitFare", false },
    };
    // The product may be absent from the context; the trip then names only its id and has no view.
    if (product != context.products.end())
        trip["vehicleView"] = vehicleView(product->second, context);
    if (ride.fareId)
        trip["fareId"] = *ride.fareId;
    return trip;
}

// A pooled ride matched with its partner: the rider is picked up first, then the partner, who
// is dropped off before the rider. The legs run on with the ride.
void addPoolStates(Json& trip, const Rider& rider)
{
    // Needs a rider with a ride; trip() calls this only for one that has a partner.
    const Ride& ride = *rider.ride;
    trip["extraStates"] = { { "FerrolaMatched", { { "promoString", ride.poolPromo } } } };
    trip["entities"] = {
        { "e-rider", { { "uuid", rider.uuid }, { "title", rider.firstName } } },
        { "e-partner", { { "uuid", "pool-partner-" + ride.id }, { "title", ride.poolPartner } } },
    };
    // Each leg names its person by the key used in "entities", so the two have to change together.
    trip["legs"] = Json::array({
        { { "actions", Json::array({ { { "type", "Pickup" }, { "entityRef", "e-rider" } } }) } },
        { { "actions", Json::array({ { { "type", "Pickup" }, { "entityRef", "e-partner" } } }) } },
        { { "actions", Json::array({ { { "type", "Dropoff" }, { "entityRef", "e-partner" } } }) } },
        { { "actions", Json::array({ { { "type", "Dropoff" }, { "entityRef", "e-rider" } } }) } },
    });
    // The first leg is the rider's own pickup. Once the trip runs that leg is done, and the
    // partner's pickup, index 1, is the current one.
    trip["currentLegIndex"] = rider.state == RideState::OnTrip ? 1 : 0;
}

// The ride must be set, which pingAnswer checks before calling.
Json trip(const Rider& rider, const ContentContext& context)
{
    const Ride& ride = *rider.ride;
    Json trip = tripBase(ride, context);
    addTripPaymentChoice(rider, trip);
    // There is no driver or car yet, so the answer ends here, before anything that would describe
    // them.
    if (rider.state == RideState::Dispatching) {
        auto product = context.products.find(ride.productId);
        trip["etaString"]
            = "REQUESTING " + (product != context.products.end() ? product->second.name : std::string("CAR")) + "...";
        trip["cancelDialog"] = "Are you sure you want to cancel your request?";
        return trip;
    }
    trip["driver"] = driver(ride, rider.state, context);
    trip["vehicle"] = vehicle(ride, rider.state, context);
    trip["canShareETA"] = true;
    // The fare can be split from the driver's arrival on, not while the car is still coming.
    trip["canSplitFare"] = rider.state != RideState::Accepted;
    trip["cancelDialog"] = "Cancelling after the driver is on the way may cost you $5.";
    if (ride.shared)
        trip["shareUrl"] = context.baseUrl + "/share/" + ride.id;
    if (!ride.poolPartner.empty())
        addPoolStates(trip, rider);
    if (rider.state == RideState::Accepted) {
        // Rounds up to whole minutes and never below one: 61 seconds give 2, 60 give 1, and 0
        // still reads "1 MINUTE". The exact seconds go into "eta".
        const int minutes = std::max(1, (ride.etaSeconds + 59) / 60);
        trip["eta"] = ride.etaSeconds;
        trip["etaString"] = minutesText(minutes, false);
    } else if (rider.state == RideState::Arrived) {
        trip["eta"] = 0;
        trip["etaString"] = "ARRIVED";
    } else {
        // Sent even for a rider who named no destination; only the route below depends on one.
        trip["etaToDestination"] = ride.secondsToDestination;
        // The road ahead, as a routing service would draw it: across, then up or down.
        if (ride.destination.is_object()) {
            // The route begins where the driver is now, so it grows shorter with every ping. Its
            // corner has the driver's latitude and the dropoff's longitude, the same corner
            // redirectTrip measures its distance over.
            const Coordinate at = driverAt(ride, rider.state, 0);
            trip["routeToDestination"] = encodePolyline({ { at.latitude, at.longitude },
                { at.latitude, ride.dropoff.longitude }, { ride.dropoff.latitude, ride.dropoff.longitude } });
        }
    }
    return trip;
}

// A kind of feedback's picture, at an address whose file name the application carries among its
// own pictures: the client shows its copy and loads the address only for a name it lacks.
Json feedbackPicture(const ContentContext& context, const std::string& name)
{
    return Json::array({ { { "url", context.baseUrl + "/images/feedback/" + name + ".png" }, { "width", 40 }, { "height", 40 } } });
}

// The finished ride, with receipt and feedback choices. It passes the Rating state explicitly,
// which puts the driver at the dropoff and leaves the car's path empty. The ride must be set.
Json pendingRating(const Rider& rider, const ContentContext& context)
{
    const Ride& ride = *rider.ride;
    Json trip = tripBase(ride, context);
    trip["driver"] = driver(ride, RideState::Rating, context);
    trip["vehicle"] = vehicle(ride, RideState::Rating, context);
    trip["dropoffLocation"] = { { "latitude", ride.dropoff.latitude }, { "longitude", ride.dropoff.longitude },
        { "title", "Dropoff" } };
    trip["dropoffEpoch"] = ride.dropoffEpoch;
    trip["fareString"] = kRideFareText;
    // The receipt: what the card was billed and which card.
    trip["fareBilledToCardString"] = kRideFareText;
    // Names the profile by its uuid only; the client finds the details among the "paymentProfiles"
    // of the same answer. With nothing selected the member is left out.
    if (!rider.selectedPaymentProfile.empty())
        trip["paymentProfile"] = rider.selectedPaymentProfile;
    trip["feedbackTypes"] = Json::array({ { { "id", 1 }, { "description", "Route" }, { "images", feedbackPicture(context, "feedback_route") } },
        { { "id", 2 }, { "description", "Driving" }, { "images", feedbackPicture(context, "feedback_driving") } } });
    return trip;
}

} // namespace

// Keeps the digits and drops everything else, the leading plus included: "+1 555-0199" becomes
// "15550199".
std::string mobileDigitsOf(const std::string& mobile)
{
    std::string digits;
    for (char c : mobile) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

Json pingAnswer(const Rider& rider, const ContentContext& context)
{
    Json answer {
        { "messageType", "OK" },
        { "appConfig", appConfig(context) },
        { "client", clientObject(rider) },
        { "city", city(context) },
        { "nearbyVehicles", nearbyVehicles(rider, context) },
        { "session", { { "sessionHash", "session-" + rider.uuid } } },
    };
    // An answer carries at most one of the two: a ride to be rated goes inside "client", one under
    // way to the top level. Testing rider.ride first matters, as both functions read the ride
    // without asking.
    if (rider.ride && rider.state == RideState::Rating)
        answer["client"]["tripPendingRating"] = pendingRating(rider, context);
    else if (rider.ride && rider.state != RideState::Looking)
        answer["trip"] = trip(rider, context);
    return answer;
}

// Null for any other number, on which appConfig leaves the setting out.
const char* sliderStyleName(int style)
{
    switch (style) {
    case 1:
        return "stacked";
    case 2:
        return "stacked_use_parent";
    case 3:
        return "stacked_use_group";
    default:
        return nullptr;
    }
}

std::int64_t riderNumericId(const Rider& rider)
{
    // Lies between 48000000 and 48999999 and depends on the uuid alone, so it stays the same from
    // ping to ping. std::hash promises equal results only within one run, and two uuids can share
    // a number, so this must not serve as a lasting key.
    return 48000000 + static_cast<std::int64_t>(std::hash<std::string> {}(rider.uuid) % 1000000);
}

std::map<int, Product> defaultProducts()
{
    struct Row {
        int id;
        const char* name;
        int capacity;
        const char* base;
        const char* perMinute;
        const char* perDistanceUnit;
        const char* minimum;
        const char* groupId; // "": none.
        const char* groupDisplayName;
        std::optional<int> parentId;
        int vehicleCount;
        int etaMinutes;
    };
    // In the city's order: each parent before the products stacked under it.
    const Row rows[] = {
        { 8, "tavoX", 4, "$2.00", "$0.30", "$1.50", "$5.00", "everyday", "EVERYDAY", std::nullopt, 3, 3 },
        { 11, "POOL", 2, "$1.50", "$0.20", "$1.00", "$3.50", "everyday", "EVERYDAY", 8, 2, 5 },
        { 9, "tavoXL", 6, "$3.00", "$0.45", "$2.25", "$7.50", "everyday", "EVERYDAY", 8, 2, 4 },
        { 3, "BLACK", 4, "$8.00", "$0.65", "$3.75", "$15.00", "premium", "PREMIUM", std::nullopt, 2, 6 },
        { 12, "SUV", 6, "$15.00", "$0.90", "$5.00", "$25.00", "premium", "PREMIUM", 3, 2, 8 },
        { 14, "ASSIST", 4, "$2.00", "$0.30", "$1.50", "$5.00", "", "", std::nullopt, 0, 3 },
    };
    std::map<int, Product> products;
    int position = 0;
    for (const auto& row : rows) {
        Product& product = products[row.id];
        product.id = row.id;
        product.position = position++;
        product.name = row.name;
        product.capacity = row.capacity;
        product.base = row.base;
        product.perMinute = row.perMinute;
        product.perDistanceUnit = row.perDistanceUnit;
        product.minimum = row.minimum;
        product.groupId = row.groupId;
        product.groupDisplayName = row.groupDisplayName;
        product.parentId = row.parentId;
        product.vehicleCount = row.vehicleCount;
        product.etaMinutes = row.etaMinutes;
    }
    // The extras that few products have are set after the loop. The ids must occur in the table
    // above: operator[] would otherwise create a nameless product.
    products[8].safeRidesFee = "$1.00";
    products[11].taglineTitle = "Share the ride";
    products[11].taglineDetail = "Up to 2 seats, with others going your way";
    products[11].destinationEntry = "requiredNotEditable"; // Riders are matched by where they go.
    products[11].maxFareSplit = 0; // A pooled ride's fare is not split.
    products[3].fareType = "timeordistance";
    products[3].speedThresholdMps = 5;
    products[3].taglineTitle = "Arrive in style";
    products[3].taglineDetail = "High-end cars with top-rated drivers";
    // Above 1.0, so SUV is the product whose view carries a surge.
    products[12].surgeMultiplier = 1.8;
    products[12].surgeFareId = 1201;
    products[14].fareMessage = "Assisted rides cost the same as tavoX.";
    return products;
}

// Has the same members as a profile made by createCardProfile, so the duplicate check and updates
// treat it like any other card. "tokenType" is what marks it as one.
Json defaultPaymentProfile(const std::string& uuid)
{
    return {
        { "uuid", uuid },
        { "useCase", "personal" },
        { "accountName", "Ann Sandbox" },
        { "tokenType", "braintree" },
        { "cardType", "Visa" },
        { "cardExpirationEpoch", 1877558400000 },
        { "cardNumber", "4242" },
        { "billingZip", "94103" },
        { "billingCountryIso2", "US" },
    };
}

// Uses the same calculation as the answers, so a caller sees the driver exactly where the client
// does.
Coordinate driverPosition(const Ride& ride, RideState state)
{
    return driverAt(ride, state, 0);
}

void redirectTrip(Ride& ride, Coordinate dropoff)
{
    // A place off the globe leaves the trip as it was.
    if (!std::isfinite(dropoff.latitude) || !std::isfinite(dropoff.longitude) || std::abs(dropoff.latitude) > 90
        || std::abs(dropoff.longitude) > 180)
        return;
    // Has to be read before the fields below are overwritten, because driverAt computes the place
    // from the old start, dropoff and times.
    const Coordinate from = driverAt(ride, RideState::OnTrip, 0);
    const Coordinate corner { from.latitude, dropoff.longitude };
    const double metres = platform::greatCircleDistance({ from.latitude, from.longitude }, { corner.latitude, corner.longitude })
        + platform::greatCircleDistance({ corner.latitude, corner.longitude }, { dropoff.latitude, dropoff.longitude });
    // 30 kilometres an hour, about 8.3 metres a second: 2500 metres along the two sides take 300
    // seconds, while 100 metres would take 12 and are raised to 60.
    constexpr double kTownSpeedMetresPerSecond = 30.0 / 3.6;
    ride.tripFrom = from;
    ride.dropoff = dropoff;
    // At least a minute; at most a day, however far the globe's other side.
    ride.tripSeconds = static_cast<int>(std::clamp(std::round(metres / kTownSpeedMetresPerSecond), 60.0, 86400.0));
    // Time left equals the whole time, so driverAt starts the new stretch at `from` and the car
    // does not jump.
    ride.secondsToDestination = ride.tripSeconds;
}

// Takes one ping interval off the countdown of the current stretch, stopping at zero. The state
// itself does not change here, nor does the tick. The step is as long as the path in an answer, so
// with one step for each ping a new path begins where the last one ended.
void stepRide(Rider& rider)
{
    if (!rider.ride)
        return;
    if (rider.state == RideState::Accepted)
        rider.ride->etaSeconds = std::max(0, rider.ride->etaSeconds - kPingIntervalSeconds);
    else if (rider.state == RideState::OnTrip)
        rider.ride->secondsToDestination = std::max(0, rider.ride->secondsToDestination - kPingIntervalSeconds);
}

} // namespace tavo::sandbox
