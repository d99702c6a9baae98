/*
 * Plays the help side of the service: problem trees, forms, trip lists, receipts, drawn route
 * maps, picture uploads and tickets. A request enters through answer(), which splits the path and
 * picks a handler by method and segments. Trips and receipts are not stored here but rebuilt for
 * each request from the dispatch service's rider record plus a fixed list of older trips. Uploads,
 * tickets and the base address are the service's own state, kept under its mutex. A picture has to
 * be uploaded before a ticket can name its token.
 */
#include "sandbox/SupportService.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Digest.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "sandbox/DispatchService.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace tavo::sandbox {

namespace {

using platform::Json;

constexpr std::string_view kSupportPrefix = "/support/";
// Each receipt carries this as "territory_id", and it is the one territory the "trees" request has
// a tree for, so a client that passes on the id from a receipt finds the trip problems.
constexpr const char* kSupportTerritory = "sandbox-sf";
constexpr std::size_t kDefaultTripsLimit = 10;
constexpr std::size_t kMaxTripsLimit = 50;

SupportAnswer supportJson(int status, const Json& body)
{
    return { status, "application/json", body.dump() };
}

SupportAnswer supportError(int status, const std::string& why)
{
    return supportJson(status, { { "error", why } });
}

// A number is turned into its JSON text, so 7 and "7" read alike. A boolean, null, array or object
// counts as absent, and callers cannot tell it from a missing key.
std::optional<std::string> supportParameter(const Json& parameters, const char* key)
{
    const Json* value = platform::jsonFind(parameters, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_number())
        return value->dump();
    return std::nullopt;
}

// The whole text must be digits: "10" gives 10, while "10x", "-1", "1.5", an empty text and a
// number too large for size_t all give nothing, so the caller's default applies.
std::optional<std::size_t> supportCount(const Json& parameters, const char* key)
{
    auto text = supportParameter(parameters, key);
    if (!text)
        return std::nullopt;
    std::size_t value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

// The route map's size in points, as asked for (a picture has twice as many pixels), kept within
// what a screen shows.
double supportMapSide(const Json& parameters, const char* key, double fallback)
{
    auto text = supportParameter(parameters, key);
    double value = fallback;
    if (text) {
        // The end of the parse is not compared, unlike in supportCount, so "120px" reads as 120.
        // Text that does not start with a number leaves the fallback.
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        if (error != std::errc())
            value = fallback;
    }
    // A side of 2 becomes 8 and one of 2000 becomes 512, which is 1024 pixels at two pixels to the
    // point.
    return std::clamp(value, 8.0, 512.0);
}

// One trip as the service keeps it; `status` none leaves the key out.
struct SupportPastTrip {
    std::string id;
    std::string date;
    std::optional<Json> status { Json("completed") };
    // Json and not bool, because a trip may carry null here as well as true or false.
    Json isSurgeTrip = Json(false);
    // The amounts are finished display texts that nothing adds up or checks, so whoever changes a
    // charge must also correct the subtotal, the fare and the amount charged by hand.
    std::string fare;
    std::string subtotal;
    std::string amountCharged;
    Json primaryCharges = Json::array();
    Json chargeModifiers = Json::array();
    Json surge; // Null: none.
    Json splitDeductions = Json::array();
    std::string cardIcon { "visa" };
    std::string cardName { "&bull;&bull;&bull;&bull; 4242" };
    std::string product { "tavoX" };
    std::string duration { "0:14:20" };
    std::string distance { "3.9" };
    std::string pickup { "Ferry Building, San Francisco" };
    std::string dropoff { "Dolores Park, San Francisco" };
    // Null stands for a trip without a rating.
    Json rating = Json(5);
};

Json supportCharge(const char* name, const char* amount)
{
    return { { "name", name }, { "amount", amount } };
}

Json supportRatedCharge(
    const char* name, const char* amount, const char* rate, const char* unit, const char* units)
{
    return { { "name", name }, { "amount", amount }, { "variable_rate", rate }, { "input_type", unit },
        { "input_amount", units } };
}

// A flat charge keeps the three rate keys and sets them to null, so the entries of
// "primary_charges" share one shape whether or not they have a rate.
Json supportFixedCharge(const char* name, const char* amount)
{
    return { { "name", name }, { "amount", amount }, { "variable_rate", nullptr }, { "input_type", nullptr },
        { "input_amount", nullptr } };
}

// The trips every rider took before the sandbox started, newest first.
const std::vector<SupportPastTrip>& supportEarlierTrips()
{
    // Built once, on the first call, in a way the language makes thread-safe, and only read
    // afterwards. Nothing sorts the list: the entries must be added in date order by hand, since
    // the trips page shows them as they stand here.
    static const std::vector<SupportPastTrip> trips = [] {
        std::vector<SupportPastTrip> list;
        SupportPastTrip surge;
        surge.id = "past-surge";
        surge.date = "2026-12-10T18:42:00-08:00";
        surge.isSurgeTrip = true;
        surge.primaryCharges = Json::array({ supportFixedCharge("Base fare", "$2.20"),
            supportRatedCharge("Distance", "$5.33", "1.30", "mi", "4.1"),
            supportRatedCharge("Time", "$4.81", "0.26", "min", "18.5") });
        // The charges above sum to $2.20 + $5.33 + $4.81 = $12.34, and a factor of 1.8 adds 0.8 of
        // that, $9.87. Together they make the subtotal of $22.21, and the booking fee brings the
        // fare to $23.86.
        surge.surge = supportCharge("Surge x1.8", "$9.87");
        surge.subtotal = "$22.21";
        surge.chargeModifiers = Json::array({ supportCharge("Booking fee", "$1.65") });
        surge.fare = "$23.86";
        surge.amountCharged = "$23.86";
        surge.duration = "0:18:30";
        surge.distance = "4.1";
        surge.dropoff = "Mission Dolores, San Francisco";
        list.push_back(surge);

        SupportPastTrip split;
        split.id = "past-split";
        split.date = "2026-12-06T22:15:00-08:00";
        split.status = Json("fare_split");
        split.primaryCharges = Json::array({ supportFixedCharge("Base fare", "$2.20"),
            supportRatedCharge("Distance", "$9.10", "1.30", "mi", "7.0"),
            supportRatedCharge("Time", "$5.64", "0.26", "min", "21.7") });
        split.subtotal = "$16.94";
        split.chargeModifiers = Json::array({ supportCharge("Booking fee", "$1.65") });
        split.fare = "$18.59";
        // Half of $18.59 is not a whole number of cents, so $9.29 is taken off and $9.30 charged,
        // which add up to the fare again.
        split.splitDeductions = Json::array({ supportCharge("Split with Bea", "-$9.29") });
        split.amountCharged = "$9.30";
        split.cardIcon = "mastercard";
        split.cardName = "&bull;&bull;&bull;&bull; 5100";
        split.pickup = "Oracle Park, San Francisco";
        split.dropoff = "Golden Gate Park, San Francisco";
        split.rating = 4;
        list.push_back(split);

        SupportPastTrip rewards;
        rewards.id = "past-rewards";
        rewards.date = "2026-12-02T08:05:00-08:00";
        rewards.product = "BLACK";
        rewards.primaryCharges = Json::array({ supportFixedCharge("Base fare", "$8.00"),
            supportRatedCharge("Distance", "$12.60", "3.75", "mi", "3.36"),
            supportRatedCharge("Time", "$6.45", "0.65", "min", "9.9") });
        rewards.subtotal = "$27.05";
        // A reduction travels as a charge modifier with a negative amount: $27.05 less $5.00 gives
        // the fare of $22.05.
        rewards.chargeModifiers = Json::array({ supportCharge("Card rewards points", "-$5.00") });
        rewards.fare = "$22.05";
        rewards.amountCharged = "$22.05";
        rewards.cardIcon = "amex";
        rewards.cardName = "&bull;&bull;&bull;&bull; 1005";
        rewards.pickup = "Union Square, San Francisco";
        rewards.dropoff = "Ferry Building, San Francisco";
        list.push_back(rewards);

        SupportPastTrip nullSurge;
        nullSurge.id = "past-null-surge";
        nullSurge.date = "2026-11-28T13:30:00-08:00";
        // Null reaches the receipt as it is, which gives clients a case that is neither true nor
        // false nor a missing key.
        nullSurge.isSurgeTrip = nullptr;
        nullSurge.primaryCharges = Json::array({ supportFixedCharge("Base fare", "$2.20"),
            supportRatedCharge("Distance", "$3.90", "1.30", "mi", "3.0"),
            supportRatedCharge("Time", "$2.60", "0.26", "min", "10.0") });
        nullSurge.subtotal = "$8.70";
        nullSurge.fare = "$8.70";
        nullSurge.amountCharged = "$8.70";
        nullSurge.cardIcon = "diners_club";
        nullSurge.cardName = "&bull;&bull;&bull;&bull; 3005";
        nullSurge.rating = nullptr;
        list.push_back(nullSurge);

        SupportPastTrip canceled;
        canceled.id = "past-canceled";
        canceled.date = "2026-11-20T19:10:00-08:00";
        canceled.status = Json("canceled");
        canceled.primaryCharges = Json::array({ supportFixedCharge("Cancellation fee", "$5.00") });
        canceled.subtotal = "$5.00";
        canceled.fare = "$5.00";
        canceled.amountCharged = "$5.00";
        canceled.duration = "0:00:00";
        canceled.distance = "0.0";
        canceled.rating = nullptr;
        list.push_back(canceled);

        SupportPastTrip driverCanceled;
        driverCanceled.id = "past-driver-canceled";
        driverCanceled.date = "2026-11-12T07:45:00-08:00";
        // No primary charges are set, so the receipt carries an empty array beside its zero
        // amounts.
        driverCanceled.status = Json("driver_canceled");
        driverCanceled.subtotal = "$0.00";
        driverCanceled.fare = "$0.00";
        driverCanceled.amountCharged = "$0.00";
        driverCanceled.duration = "0:00:00";
        driverCanceled.distance = "0.0";
        driverCanceled.rating = nullptr;
        list.push_back(driverCanceled);

        SupportPastTrip older;
        older.id = "past-older";
        older.date = "2026-10-30T17:20:00-07:00";
        older.status = std::nullopt; // A trip without a status is a completed one.
        older.product = "tavoXL";
        older.primaryCharges = Json::array({ supportFixedCharge("Base fare", "$3.85"),
            supportRatedCharge("Distance", "$6.80", "2.00", "mi", "3.4"),
            supportRatedCharge("Time", "$4.50", "0.45", "min", "10.0") });
        older.subtotal = "$15.15";
        older.fare = "$15.15";
        older.amountCharged = "$15.15";
        older.rating = 3;
        list.push_back(older);

        SupportPastTrip unknownStatus;
        unknownStatus.id = "past-refunded";
        unknownStatus.date = "2026-10-15T11:00:00-07:00";
        unknownStatus.status = Json("refunded");
        unknownStatus.primaryCharges = Json::array({ supportFixedCharge("Base fare", "$2.20") });
        // The fare does not follow from the subtotal in this entry: the $2.20 stays listed while
        // the fare and the amount charged are zero.
        unknownStatus.subtotal = "$2.20";
        unknownStatus.fare = "$0.00";
        unknownStatus.amountCharged = "$0.00";
        list.push_back(unknownStatus);
        return list;
    }();
    return trips;
}

// A ride driven in the sandbox, priced as the fixed fare of a short city ride.
SupportPastTrip supportRideTrip(const RiderRecord::CompletedRide& completed)
{
    static const platform::DateFormatter dates(
        "yyyy-MM-dd'T'HH:mm:ssZZZZZ", "en_US_POSIX", "America/Los_Angeles");
    const Ride& ride = completed.ride;
    SupportPastTrip trip;
    trip.id = ride.id;
    // A dropoff time of zero or less counts as not known, and the current time takes its place, so
    // the date of such a ride is the moment of the request.
    const std::int64_t epochMs = ride.dropoffEpoch > 0
        ? ride.dropoffEpoch
        : std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
              .count();
    // The ride's time is in milliseconds and the formatter takes seconds; dividing as a double
    // keeps the fraction, so 1500 becomes 1.5.
    trip.date = dates.stringFromDate(static_cast<double>(epochMs) / 1000);
    trip.product = completed.productName.empty() ? "tavoX" : completed.productName;
    trip.primaryCharges = Json::array({ supportFixedCharge("Base fare", "$2.20"),
        supportRatedCharge("Distance", "$3.25", "1.30", "mi", "2.5"),
        supportRatedCharge("Time", "$2.60", "0.26", "min", "10.0") });
    trip.subtotal = "$8.05";
    trip.chargeModifiers = Json::array({ supportCharge("Booking fee", "$1.65") });
    // The parts listed above come to $8.05 + $1.65 = $9.70, whereas the total is taken from a
    // constant defined elsewhere. A change to either side needs a look at the other.
    trip.fare = kRideFareText;
    trip.amountCharged = kRideFareText;
    trip.duration = "0:10:00";
    trip.distance = "2.5";
    // Takes the first of the three keys that holds a non-empty string, in this order, so an empty
    // "address" does not hide a usable "title". Without one the fallback text is used and the
    // receipt never shows a blank place.
    auto place = [](const Json& location, const char* fallback) {
        for (const char* key : { "address", "formattedAddress", "title" }) {
            if (const Json* text = platform::jsonFind(location, key);
                text && text->is_string() && !text->get<std::string>().empty())
                return text->get<std::string>();
        }
        return std::string(fallback);
    };
    trip.pickup = place(ride.pickupLocation, "Pickup in San Francisco");
    trip.dropoff = place(ride.destination, "Dropoff in San Francisco");
    trip.rating = ride.rating ? Json(*ride.rating) : Json(nullptr);
    return trip;
}

// The trip's whole receipt; the trips page carries the short part of it.
Json supportFullReceipt(
    const SupportPastTrip& trip, const std::string& baseUrl, double mapWidth, double mapHeight)
{
    char mapQuery[64];
    // %g writes a whole number without a decimal point, so 320 by 160 gives
    // "?width=320&height=160". With sides of at most 512 and six significant digits the text fits
    // well within the buffer.
    std::snprintf(mapQuery, sizeof mapQuery, "?width=%g&height=%g", mapWidth, mapHeight);
    // The receipt holds two addresses of the same drawing: "route_map_url" is a fixed 80 by 80
    // thumbnail that the short receipt keeps, and "map_url" has the size given by the caller.
    Json receipt {
        { "id", trip.id },
        { "date", trip.date },
        { "client_name", "Ann" },
        { "driver_name", "Dan" },
        { "driver_picture_url", baseUrl + "/images/people/driver.png" },
        { "vehicle_image_url", baseUrl + "/images/vehicles/toyota-prius@2x.png" },
        { "pickup_address", trip.pickup },
        { "dropoff_address", trip.dropoff },
        { "driver_rating", trip.rating },
        { "route_map_url", baseUrl + "/support/maps/" + trip.id + ".png?width=80&height=80" },
        { "map_url", baseUrl + "/support/maps/" + trip.id + ".png" + mapQuery },
        { "territory_id", kSupportTerritory },
        { "make", "Toyota" },
        { "model", "Prius" },
        { "is_surge_trip", trip.isSurgeTrip },
        { "fare_local_string", trip.fare },
        { "amount_charged", trip.amountCharged },
        { "stats",
            { { "duration", trip.duration }, { "distance_label", "Miles" }, { "distance", trip.distance },
                { "vehicle_type", trip.product } } },
        { "details",
            { { "primary_charges", trip.primaryCharges }, { "charge_modifiers", trip.chargeModifiers },
                { "subtotal", trip.subtotal }, { "split_deductions", trip.splitDeductions } } },
        { "strings", { { "total", "TOTAL" }, { "subtotal", "Subtotal" } } },
        { "payment", { { "card_display_name", trip.cardName }, { "card_icon", trip.cardIcon } } },
    };
    // The "surge" and "status" keys are added only when the trip has a value for them. Writing
    // null instead would make a trip without a status look different from one that simply lacks
    // the key.
    if (!trip.surge.is_null())
        receipt["details"]["surge"] = trip.surge;
    if (trip.status)
        receipt["status"] = *trip.status;
    return receipt;
}

Json supportShortReceipt(const Json& full)
{
    Json receipt = Json::object();
    // A key missing from the full receipt stays missing here, which matters for "status". Left out
    // are "map_url", "amount_charged", "stats", "details", "strings" and "payment", so a client
    // has to fetch the receipt itself for those.
    for (const char* key : { "id", "date", "status", "client_name", "driver_name", "driver_picture_url",
             "vehicle_image_url", "pickup_address", "dropoff_address", "driver_rating", "route_map_url",
             "territory_id", "make", "model", "is_surge_trip", "fare_local_string" }) {
        if (const Json* value = platform::jsonFind(full, key))
            receipt[key] = *value;
    }
    return receipt;
}

// The ids of the "prob-" leaves must be known to supportProblem, otherwise opening one answers 404
// and a ticket about it is refused. The "type" is written both here and there and has to agree.
// "cat-guide" is a leaf without a problem behind it.
Json supportTrees()
{
    return {
        { "trees",
            Json::array({
                { { "id", "cat-trips" }, { "labels", { { "en", "Trips and fares" } } },
                    { "type", "category" },
                    { "children",
                        Json::array({
                            { { "id", "prob-fare-review" },
                                { "labels", { { "en", "I was charged the wrong fare" } } },
                                { "type", "form" } },
                            { { "id", "prob-lost-item" }, { "labels", { { "en", "I lost an item" } } },
                                { "type", "issue" } },
                        }) } },
                { { "id", "cat-account" }, { "labels", { { "en", "Account and payment" } } },
                    { "type", "category" },
                    { "children",
                        Json::array({ { { "id", "prob-update-card" },
                            { "labels", { { "en", "Updating a card" } } }, { "type", "faq" } } }) } },
                { { "id", "cat-guide" }, { "labels", { { "en", "A guide to riding" } } },
                    { "type", "self_service" } },
            }) },
    };
}

// Served for the known territory only. It offers "prob-driver", which the home tree does not list,
// and shares its other two problems with that tree, so their labels have to be changed in both.
Json supportTripTree()
{
    return {
        { "id", "trip-root" },
        { "labels", { { "en", "Help with a trip" } } },
        { "type", "category" },
        { "children",
            Json::array({
                { { "id", "prob-fare-review" }, { "labels", { { "en", "I was charged the wrong fare" } } },
                    { "type", "form" } },
                { { "id", "prob-lost-item" }, { "labels", { { "en", "I lost an item" } } },
                    { "type", "issue" } },
                { { "id", "prob-driver" }, { "labels", { { "en", "My driver was unprofessional" } } },
                    { "type", "form" } },
            }) },
    };
}

// The id serves as the component's name and form key too, and "fk-" before it makes the key's id:
// "details" gives "fk-details". Two components of one problem therefore need different ids to be
// told apart.
Json supportComponent(
    const char* id, const char* type, Json labelSet, bool required = false, bool halfWidth = false)
{
    return { { "id", id }, { "name", id }, { "type", type }, { "is_required", required },
        { "is_hidden", false }, { "is_half_width", halfWidth }, { "form_key_id", std::string("fk-") + id },
        { "form_key", id }, { "localized_content", { { "en", std::move(labelSet) } } } };
}

// This decides both which problems can be opened as nodes and which ones a ticket may name. A new
// problem needs a case here and a leaf in one of the trees for a rider to reach it.
std::optional<Json> supportProblem(const std::string& id)
{
    const auto problem = [](const char* problemId, const char* name, const char* type, Json components) {
        return Json { { "id", problemId }, { "description", name }, { "labels", { { "en", name } } },
            { "type", type }, { "components", std::move(components) } };
    };
    if (id == "prob-fare-review") {
        // The two booleans that may end a component are "required" and then "half width":
        // "details" and "receipt" must be filled in, while "when" and "amount" are optional and
        // each take half a row.
        return problem("prob-fare-review", "I was charged the wrong fare", "form",
            Json::array({
                supportComponent("header", "header", { { "text", "Tell us about the fare" } }),
                supportComponent("details", "textarea",
                    { { "label", "What happened?" }, { "placeholder", "A few words" },
                        { "enable_photo_upload", true } },
                    true),
                supportComponent("when", "date", { { "label", "When" } }, false, true),
                supportComponent("amount", "currency", { { "label", "Amount you expected" } }, false, true),
                supportComponent(
                    "contact", "toggle", { { "label", "Call me back" }, { "default_value", false } }),
                supportComponent("receipt", "photo", { { "label", "A photo of the receipt" } }, true),
            }));
    }
    if (id == "prob-driver") {
        // Every kind of row a form has, for the form's own tests and a person trying it.
        return problem("prob-driver", "My driver was unprofessional", "form",
            Json::array({
                supportComponent("header", "header", { { "text", "Tell us what happened" } }),
                supportComponent(
                    "about", "body", { { "text", "Your answers go to our safety team, not to the driver." } }),
                supportComponent("rude", "multipleChoice", { { "label", "The driver was rude" } }),
                supportComponent("unsafe", "multipleChoice", { { "label", "The driving felt unsafe" } }),
                supportComponent("name", "textinput",
                    { { "label", "Driver's name" }, { "placeholder", "As on the receipt" } }, true),
                supportComponent("stars", "dropdown", { { "label", "Stars you gave" } }, false, true),
                supportComponent("when", "date", { { "label", "When" } }, true, true),
                supportComponent("refund", "currency", { { "label", "Refund asked" } }, false, true),
                supportComponent("phone", "phone", { { "label", "Your phone" } }, true, true),
                supportComponent("details", "textarea",
                    { { "label", "What happened?" }, { "placeholder", "A few words" },
                        { "enable_photo_upload", true } }),
                supportComponent("agree", "toggle", { { "label", "You may call me about it" } }, true),
                supportComponent("photo", "photo", { { "label", "A photo, if you have one" } }),
                supportComponent("rules", "link",
                    { { "label", "Our community guidelines" }, { "url", "https://help.sandbox.example/guidelines" } }),
            }));
    }
    if (id == "prob-lost-item") {
        return problem("prob-lost-item", "I lost an item", "issue",
            Json::array({
                supportComponent(
                    "about", "body", { { "text", "We will put you in touch with your driver." } }),
                supportComponent("item", "textinput", { { "label", "What did you lose?" } }, true),
                supportComponent("phone", "phone", { { "label", "Your phone number" } }, true),
            }));
    }
    if (id == "prob-update-card") {
        return problem("prob-update-card", "Updating a card", "faq",
            Json::array({
                supportComponent(
                    "how", "body", { { "text", "Open Payment in the menu and choose the card." } }),
                supportComponent("more", "link",
                    { { "label", "More about payment" }, { "url", "https://help.sandbox.example/payment" } }),
            }));
    }
    return std::nullopt;
}

// A street map with the trip's route from a green start to a red end, the same for the same trip.
std::string supportRouteMapPng(const std::string& tripId, double width, double height)
{
    // std::hash promises equal results only within one run of a program, so another run or another
    // standard library may draw a different route for the same id. Tests should not compare the
    // picture with a stored one.
    const std::size_t seed = std::hash<std::string> {}(tripId);
    // The shapes are painted from back to front: ground, park, streets, route and last the two
    // dots, so that the dots cover the ends of the line. A different order would hide parts of the
    // route.
    auto image = platform::Image::draw({ width, height }, 2, [&](platform::Context& context) {
        context.fillRect({ 0, 0, width, height }, platform::Color::fromHex(0xE9E5DC));
        context.fillRect(
            { width * 0.55, height * 0.1, width * 0.3, height * 0.25 }, platform::Color::fromHex(0xC8DFC0));
        // Streets start a little way in and repeat at a fixed spacing whatever the size: a map 80
        // points square has vertical ones at 12, 36 and 60 and horizontal ones at 10, 30, 50 and
        // 70.
        for (double x = 12; x < width; x += 24)
            context.fillRect({ x, 0, 3, height }, platform::Color::white());
        for (double y = 10; y < height; y += 20)
            context.fillRect({ 0, y, width, 3 }, platform::Color::white());
        // The seed shifts both ends in small steps that keep the start to the left of the end and
        // below it. With a seed of 13 on an 80 by 80 map, the start is at 0.25 and 0.65 of the
        // sides, (20, 52), and the end at 0.75 and 0.2, (60, 16).
        const platform::Point start { width * (0.15 + 0.1 * static_cast<double>(seed % 3)),
            height * (0.75 - 0.1 * static_cast<double>(seed % 2)) };
        const platform::Point end { width * (0.7 + 0.05 * static_cast<double>((seed >> 3) % 3)),
            height * (0.2 + 0.1 * static_cast<double>((seed >> 5) % 2)) };
        platform::Path route;
        route.moveTo(start);
        // The route runs up to the height halfway between the ends, across, and up again, so that
        // it looks like driving along streets. For the ends (20, 52) and (60, 16) it turns at (20,
        // 34) and (60, 34).
        route.lineTo({ start.x, (start.y + end.y) / 2 });
        route.lineTo({ end.x, (start.y + end.y) / 2 });
        route.lineTo(end);
        platform::StrokeStyle line;
        line.width = 3;
        line.cap = platform::LineCap::Round;
        line.join = platform::LineJoin::Round;
        context.stroke(route, platform::Color::fromHex(0x1F2A44), line);
        // The radius follows the shorter side: 5 for 80 by 80, 10 for 320 by 160. Below 48 points
        // it stays at 3 so the dots remain visible.
        const double dot = std::max(3.0, std::min(width, height) / 16);
        context.fill(platform::Path::circle(start, dot), platform::Color::fromHex(0x2E9E5B));
        context.fill(platform::Path::circle(end, dot), platform::Color::fromHex(0xD84B3A));
    });
    return image->pngData();
}

} // namespace

SupportService::SupportService(const DispatchService& dispatch)
    : m_dispatch(dispatch)
{
}

void SupportService::setBaseUrl(std::string url)
{
    // Handlers copy the address under the same lock, so a change never meets a half-read string.
    std::lock_guard lock(m_mutex);
    m_baseUrl = std::move(url);
}

// The prefix ends in a slash, so "/support" by itself is not handled. answer() relies on this test
// before it cuts the prefix off.
bool SupportService::handles(std::string_view path)
{
    return path.starts_with(kSupportPrefix);
}

// The path is checked first, then the parameters, then the route, so parameters that are no object
// give 400 even where the route does not exist. No lock is held here; the handlers that touch the
// service's state take it themselves.
SupportAnswer SupportService::answer(std::string_view method, const std::string& path, const Json& parameters,
    const std::string& idempotencyKey)
{
    if (!handles(path))
        return supportError(404, "no such path");
    if (!parameters.is_object())
        return supportError(400, "the parameters are no JSON object");
    const std::string_view rest = std::string_view(path).substr(kSupportPrefix.size());
    // The parts are views into `path` and are copied into strings where a handler takes them.
    std::vector<std::string_view> parts;
    // Empty segments are kept: "/support/users/U/trips" gives three parts, while
    // "/support/tickets/" gives "tickets" and an empty one, matches no route and ends in 404.
    for (std::size_t start = 0;;) {
        const auto slash = rest.find('/', start);
        parts.push_back(
            rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    const bool get = method == "GET";
    const bool post = method == "POST";
    if (get && parts.size() == 1 && parts[0] == "support-home") {
        // An absent parameter compares unequal to the text, so leaving "user_type" out is refused
        // just like a wrong value.
        if (supportParameter(parameters, "user_type") != "client")
            return supportError(400, "user_type must be client");
        return supportJson(200, supportTrees());
    }
    if (get && parts.size() == 2 && parts[0] == "nodes") {
        auto problem = supportProblem(std::string(parts[1]));
        return problem ? supportJson(200, *problem) : supportError(404, "no such problem");
    }
    if (get && parts.size() == 3 && parts[0] == "users" && parts[2] == "trips")
        return trips(std::string(parts[1]), parameters);
    if (get && parts.size() == 3 && parts[0] == "trips" && parts[2] == "receipts")
        return receipt(std::string(parts[1]), parameters);
    if (get && parts.size() == 3 && parts[0] == "territories" && parts[2] == "trees") {
        if (supportParameter(parameters, "root_type") != "trip")
            return supportError(400, "root_type must be trip");
        // An unknown territory is not an error: it answers 200 with an empty list of trees.
        const bool known = parts[1] == kSupportTerritory;
        return supportJson(200, { { "trees", known ? Json::array({ supportTripTree() }) : Json::array() } });
    }
    if (get && parts.size() == 2 && parts[0] == "maps" && parts[1].ends_with(".png")) {
        // The id is not looked up; whatever stands before ".png" seeds a drawing, and no token is
        // needed. The ends_with test above guarantees that there are four characters to cut off.
        const std::string tripId(parts[1].substr(0, parts[1].size() - 4));
        return { 200, "image/png",
            supportRouteMapPng(
                tripId, supportMapSide(parameters, "width", 80), supportMapSide(parameters, "height", 80)) };
    }
    if (post && parts.size() == 1 && parts[0] == "uploads")
        return upload(parameters);
    if (post && parts.size() == 1 && parts[0] == "tickets")
        return ticket(parameters, idempotencyKey);
    // A known path with the wrong method also arrives here and gets 404.
    return supportError(404, "no such path");
}

// Gives the rider's full receipts, sandbox rides first and the fixed older trips after them, or an
// empty list for an unknown token. Both trips() and receipt() read from it, so a trip shown on a
// page can also be opened.
std::vector<Json> SupportService::receiptsOf(const std::string& token) const
{
    std::vector<Json> receipts;
    auto record = m_dispatch.riderRecord(token);
    if (!record)
        return receipts;
    std::string baseUrl;
    {
        // The lock covers only the copy of the address. The dispatch service was asked before it
        // was taken, and the same holds in ticket(): this mutex is never held during a call into
        // the dispatch service, which rules out two locks waiting on each other.
        std::lock_guard lock(m_mutex);
        baseUrl = m_baseUrl;
    }
    // Walking backwards puts the latest ride first, provided that rides are appended as they
    // finish.
    for (auto it = record->completedRides.rbegin(); it != record->completedRides.rend(); ++it)
        receipts.push_back(supportFullReceipt(supportRideTrip(*it), baseUrl, 320, 160));
    for (const SupportPastTrip& trip : supportEarlierTrips())
        receipts.push_back(supportFullReceipt(trip, baseUrl, 320, 160));
    return receipts;
}

SupportAnswer SupportService::trips(const std::string& uuid, const Json& parameters) const
{
    auto token = supportParameter(parameters, "token");
    auto record = token ? m_dispatch.riderRecord(*token) : std::nullopt;
    // The token, the uuid in the path and the numeric "userId" must all belong to the same rider,
    // and one answer covers every mismatch. The record is tested first because the later
    // conditions read from it.
    if (!record || record->uuid != uuid
        || supportParameter(parameters, "userId") != std::to_string(record->numericId))
        return supportError(401, "the token is not this rider's");
    if (supportParameter(parameters, "user_type") != "client")
        return supportError(400, "user_type must be client");
    // A missing or unreadable limit means 10, and 200 is cut to 50. A limit of 0 is accepted and
    // gives an empty page.
    const std::size_t limit
        = std::min(supportCount(parameters, "limit").value_or(kDefaultTripsLimit), kMaxTripsLimit);
    const std::size_t offset = supportCount(parameters, "offset").value_or(0);
    const auto receipts = receiptsOf(*token);
    Json page = Json::array();
    // An offset past the end gives an empty page, not an error, which tells a client that it has
    // read everything. For a rider without sandbox rides there are 8 receipts, so offset 5 with
    // limit 10 returns the last three.
    for (std::size_t i = offset; i < receipts.size() && i < offset + limit; ++i)
        page.push_back(supportShortReceipt(receipts[i]));
    return supportJson(200, { { "trips", page } });
}

SupportAnswer SupportService::receipt(const std::string& tripId, const Json& parameters) const
{
    auto token = supportParameter(parameters, "token");
    if (!token || !m_dispatch.riderRecord(*token))
        return supportError(401, "no rider has this token");
    const double width = supportMapSide(parameters, "width", 320);
    const double height = supportMapSide(parameters, "height", 160);
    // The search covers this rider's own receipts only, so the id of another rider's sandbox ride
    // ends in 404. The older fixed trips are found for every rider.
    for (const Json& receipt : receiptsOf(*token)) {
        if (receipt.value("id", "") != tripId)
            continue;
        Json full = receipt;
        char mapQuery[64];
        std::snprintf(mapQuery, sizeof mapQuery, "?width=%g&height=%g", width, height);
        std::string baseUrl;
        {
            std::lock_guard lock(m_mutex);
            baseUrl = m_baseUrl;
        }
        // receiptsOf wrote this address for a map of 320 by 160; it is replaced by one with the
        // size this request asked for.
        full["map_url"] = baseUrl + "/support/maps/" + tripId + ".png" + mapQuery;
        return supportJson(200, full);
    }
    return supportError(404, "no such trip");
}

SupportAnswer SupportService::upload(const Json& body)
{
    auto file = supportParameter(body, "file");
    auto bytes = file ? platform::base64Decode(*file) : std::nullopt;
    // The first four bytes of the PNG signature are compared, and the picture is not decoded. In
    // the literal the hex escape ends before "P", which is no hex digit.
    if (!bytes || !bytes->starts_with("\x89PNG"))
        return supportError(400, "the file is no base64 PNG");
    if (supportParameter(body, "label") != "image.png")
        return supportError(400, "the label must be image.png");
    std::lock_guard lock(m_mutex);
    // The number is one more than the uploads held, so the first is "upload-1". This stays unique
    // because uploads are never removed one at a time; erasing a single one would let a later
    // upload take over a token in use.
    std::string token = "upload-" + std::to_string(m_uploads.size() + 1);
    m_uploads[token] = std::move(*bytes);
    return supportJson(200, { { "token", token } });
}

SupportAnswer SupportService::ticket(const Json& body, const std::string& key)
{
    auto token = supportParameter(body, "token");
    auto record = token ? m_dispatch.riderRecord(*token) : std::nullopt;
    if (!record)
        return supportError(401, "no rider has this token");
    auto problemId = supportParameter(body, "problem_id");
    if (!problemId || !supportProblem(*problemId))
        return supportError(400, "no such problem");
    if (supportParameter(body, "user_type") != "client")
        return supportError(400, "user_type must be client");
    // Built before the check for a repeat, so that a ticket sent twice gets the same answer both
    // times.
    const Json answer { { "email", *token + "@sandbox.example" } };
    // Held from the search for a repeat until the ticket is stored. Released in between, two
    // copies of one request arriving together could both find nothing and both be filed.
    std::lock_guard lock(m_mutex);
    // A repeat needs the same key and the same rider's token, so two riders may use equal keys.
    // Without a key, each request files a new ticket. A repeat is answered before its image tokens
    // are looked at.
    const bool again
        = !key.empty() && std::any_of(m_tickets.begin(), m_tickets.end(), [&](const SupportTicket& ticket) {
              return ticket.key == key && supportParameter(ticket.body, "token") == token;
          });
    if (again)
        return supportJson(200, answer);
    // The ticket is put together in a local value and joins the list only at the end. A refusal
    // over an image token therefore files nothing, and the client can send the same key again with
    // a corrected body.
    SupportTicket filed { body, {}, key };
    if (const Json* images = platform::jsonFind(body, "image_tokens")) {
        if (!images->is_object())
            return supportError(400, "image_tokens is no object");
        for (const auto& [formId, tokens] : images->items()) {
            if (!tokens.is_array())
                return supportError(400, "the image tokens of " + formId + " are no list");
            // Creates the entry even if the list of tokens is empty.
            auto& photos = filed.photos[formId];
            for (const Json& upload : tokens) {
                // A token that is no string is treated like one that was never given out and gets
                // the same refusal.
                const auto found = upload.is_string() ? m_uploads.find(upload.get<std::string>()) : m_uploads.end();
                if (found == m_uploads.end())
                    return supportError(400, "an image token of " + formId + " was never uploaded");
                // The ticket takes its own copy of the picture, so one upload may be named several
                // times, by one ticket or by several.
                photos.push_back(found->second);
            }
        }
    }
    m_tickets.push_back(std::move(filed));
    return supportJson(200, answer);
}

std::vector<Json> SupportService::tickets() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Json> bodies;
    for (const auto& ticket : m_tickets)
        bodies.push_back(ticket.body);
    return bodies;
}

std::vector<SupportTicket> SupportService::filedTickets() const
{
    // The result is a copy with all the pictures in it, which the caller can read without the lock
    // while new tickets come in.
    std::lock_guard lock(m_mutex);
    return m_tickets;
}

Json SupportService::filedTicketsJson() const
{
    Json list = Json::array();
    // Works on the copy from filedTickets(), which has locked and released the mutex, so the
    // Base64 encoding does not hold up other requests. The lock must not be taken around this
    // call, as the same thread would then lock it twice.
    for (const auto& ticket : filedTickets()) {
        // A ticket without pictures gets an empty object here, not null.
        Json photos = Json::object();
        for (const auto& [formId, pictures] : ticket.photos) {
            Json encoded = Json::array();
            for (const auto& png : pictures)
                encoded.push_back(platform::base64Encode(png));
            photos[formId] = std::move(encoded);
        }
        list.push_back({ { "body", ticket.body }, { "photos", std::move(photos) } });
    }
    return list;
}

std::optional<std::string> SupportService::uploadedPicture(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_uploads.find(token);
    if (found == m_uploads.end())
        return std::nullopt;
    // Returned by value, because reset() may clear the map once the lock is gone.
    return found->second;
}

std::size_t SupportService::uploadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_uploads.size();
}

void SupportService::reset()
{
    // Both lists go under one lock, so no reader sees tickets without their uploads or the
    // reverse. The base address stays, and upload tokens count from 1 again, so a token from
    // before may later name a different picture.
    std::lock_guard lock(m_mutex);
    m_uploads.clear();
    m_tickets.clear();
}

} // namespace tavo::sandbox
