#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "platform/model/JSONAdapter.h"
#include "platform/model/ModelBase.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/JSONSerializationAdditions.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQSession.h"
#include "rider/Models/RQTrip.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Request/RQHTMLCache.h"
#include "rider/Models/Request/RQScheduledNotifications.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tavo::fuzz {

namespace {

// The rider's own products, surges, city and trip are used as they are; the configuration is the
// rider's too.

void installApplicationClasses()
{
    rider::RQInstallRiderApplicationHooks();
    // The application's own configuration; without the request hook it asks the server nothing.
    rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
}

// A string table named by the answer is downloaded at once. Fuzzing talks to loopback only, so a
// URL the table would be fetched from is moved to a closed port of 127.0.0.1 (the download then
// fails at once); everything else of the entry stays as received.
platform::Json keptOnLoopback(platform::Json localization)
{
    if (!localization.is_object())
        return localization;
    auto it = localization.find("localeFileURL");
    if (it == localization.end() || !it->is_string())
        return localization;
    if (auto url = platform::Url::parse(it->get_ref<const std::string&>())) {
        url->setHost("127.0.0.1");
        url->setPort(9);
        *it = url->absoluteString();
    }
    return localization;
}

// What the rider must hold after parsing `client`, whatever it was.
void checkRider(rider::RQRider& signedIn, const platform::Json* client, const std::optional<std::string>& tokenBefore)
{
    const platform::Json* token = client && client->is_object() ? platform::jsonFind(*client, "token") : nullptr;
    if (token && token->is_string() && !token->get_ref<const std::string&>().empty())
        FUZZ_CHECK(signedIn.token() == token->get<std::string>(), "the rider did not take the token it was sent");
    else
        FUZZ_CHECK(signedIn.token() == tokenBefore, "an answer without a token text changed the token");

    FUZZ_CHECK(signedIn.registrationStatus() >= rider::kRQRegistrationStatusRideNow
            && signedIn.registrationStatus() <= rider::kRQRegistrationStatusRegistered,
        "a parsed client left the registration status outside 1 to 3");
    FUZZ_CHECK(rider::RQRiderStatusString(signedIn.status()).has_value(), "the rider's status has no text");
    FUZZ_CHECK(signedIn.isOnTrip() <= signedIn.isStatusValid(), "on a trip with no valid status");
    FUZZ_CHECK(!signedIn.creditBalances() || !signedIn.creditBalances()->empty(), "an empty list of credit balances");
    FUZZ_CHECK(!signedIn.tripBalances() || !signedIn.tripBalances()->empty(), "an empty list of trip balances");
    FUZZ_CHECK(!signedIn.activeExperiments() || !signedIn.activeExperiments()->empty(), "an empty map of experiments");

    // Every profile of the list is one object, found again by its uuid when it is the first
    // with it; a second parse of the same client keeps those objects.
    std::map<std::string, std::shared_ptr<rider::RQPaymentProfile>> byUUID;
    for (const auto& profile : signedIn.paymentProfiles().value_or(rider::RQRider::PaymentProfiles {})) {
        FUZZ_CHECK(profile != nullptr, "the rider holds no profile at a place of its list");
        if (profile->uuid() && byUUID.emplace(*profile->uuid(), profile).second)
            FUZZ_CHECK(signedIn.paymentProfileForUUID(*profile->uuid()) == profile, "a profile is not found by its uuid");
    }
    const auto permitted = signedIn.selectedPaymentProfileWithPermittedPaymentMethods({ "PayPal" });
    FUZZ_CHECK(!permitted || permitted->typeRemoteIdentifier() == "PayPal", "a product permitting PayPal got another profile");
    (void)signedIn.paymentProfilePendingRewardsEnrollment();
    (void)signedIn.creditBalanceForCurrency("USD");
    (void)signedIn.tripBalanceTotalCount();
    (void)signedIn.hasMultiplePayPalAccounts();
    (void)signedIn.isLinkedToConcur();
    (void)signedIn.uuid();

    signedIn.updateWithPingResponse(client, nullptr);
    for (const auto& [uuid, profile] : byUUID) {
        const auto again = signedIn.paymentProfileForUUID(uuid);
        FUZZ_CHECK(!again || &again->modelClass() != &profile->modelClass() || again == profile,
            "a known profile lost its object on the next ping");
    }
}

} // namespace

int fuzzPingAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    installApplicationClasses();
    const std::string_view text = asText(data, size);

    // The request operation takes any JSON value as the answer; the client's parse with its log
    // line takes objects and arrays only, and must agree with it on those.
    auto answer = platform::parseJson(text, /*requireContainer=*/false);
    auto logged = rider::JSONObjectWithString(text);
    FUZZ_CHECK(logged.has_value() == (answer && answer->is_structured()), "the two parses disagree");
    if (!answer)
        return 0;

    // The request log writes every answer back as text and hides its secrets.
    if (auto written = rider::stringWithJSONObject(*answer))
        (void)rider::RQRedactSecrets(*written);
    (void)platform::jsonCompact(*answer);

    const platform::Json* client = platform::jsonFind(*answer, "client");
    const platform::Json* city = platform::jsonFind(*answer, "city");
    const platform::Json* trip = platform::jsonFind(*answer, "trip");
    const platform::Json* appConfig = platform::jsonFind(*answer, "appConfig");
    const platform::Json* localization = platform::jsonFind(*answer, "localization");
    const platform::Json* nearbyVehicles = platform::jsonFind(*answer, "nearbyVehicles");
    const platform::Json* scheduledNotifications = platform::jsonFind(*answer, "scheduledNotifications");
    const platform::Json* session = platform::jsonFind(*answer, "session");
    const platform::Json* fareSplit = platform::jsonFind(*answer, "fareSplit");
    const platform::Json* vehicle = trip ? platform::jsonFind(*trip, "vehicle") : nullptr;
    std::optional<platform::Json> safeLocalization;
    if (localization)
        safeLocalization = keptOnLoopback(*localization);

    std::optional<platform::Json> handedETags;
    rider::RQApplicationHooks::shared().setCachedMessagesDictionary
        = [&handedETags](const std::optional<platform::Json>& eTags) { handedETags = eTags; };

    // The signed-in person is the rider; its token changes only for a token text.
    auto signedIn = rider::RQSharedRider();
    const auto tokenBefore = signedIn->token();

    rider::RQModel::beginBulkUpdates();
    rider::RQPersonWithCredentials::sharedInstance()->updateWithPingResponse(client, nullptr);
    rider::RQCity::sharedInstance()->updateWithPingResponse(city);
    rider::RQTrip::sharedInstance()->updateWithPingResponse(trip);
    rider::RQSession::sharedInstance()->updateWithPingResponse(session);
    rider::RQAppConfig::sharedInstance()->updateWithPingResponse(appConfig);
    rider::RQLocalization::sharedInstance()->updateWithPingResponse(safeLocalization ? &*safeLocalization : nullptr);
    rider::RQNearbyVehicleViews::sharedInstance()->updateWithPingResponse(nearbyVehicles);
    rider::RQFareSplit::sharedInstance()->updateWithPingResponse(fareSplit);
    rider::RQMessages::sharedInstance()->updateWithFullPingResponse(&*answer);
    rider::RQScheduledNotifications::sharedInstance()->updateWithPingResponse(scheduledNotifications);
    rider::RQModel::endBulkUpdates();
    rider::RQApplicationHooks::shared().setCachedMessagesDictionary = nullptr; // It holds a local.

    checkRider(*signedIn, client, tokenBefore);

    // One surge-drop notification for each dictionary of "SurgeDrop", whatever else the list holds.
    const platform::Json* surgeDrop
        = scheduledNotifications ? platform::jsonFind(*scheduledNotifications, "SurgeDrop") : nullptr;
    const auto surgeDropDictionaries = surgeDrop && surgeDrop->is_array()
        ? std::count_if(surgeDrop->begin(), surgeDrop->end(), [](const platform::Json& e) { return e.is_object(); })
        : 0;
    FUZZ_CHECK(rider::RQScheduledNotifications::sharedInstance()->surgeDropNotifications().size()
            == static_cast<std::size_t>(surgeDropDictionaries),
        "the surge-drop notifications do not follow the answer's list");

    // Whatever the answer, the wallet gets three amounts and Apple Pay a merchant identifier.
    const auto config = rider::RQSharedAppConfigRider();
    FUZZ_CHECK(config->addFundsDefaultValues() && config->addFundsDefaultValues()->size() == 3,
        "the configuration has no three add-funds amounts");
    FUZZ_CHECK(config->applePayMerchantIdentifier() && !config->applePayMerchantIdentifier()->empty(),
        "the configuration has no Apple Pay merchant identifier");
    // The trip's vehicle, as the application's trip reads it: a second report keeps the path
    // when it brings no points.
    if (vehicle && vehicle->is_object()) {
        auto parsed = std::make_shared<rider::RQVehicle>();
        parsed->updateWithPingResponse(vehicle);
        const auto path = parsed->pathPoints();
        parsed->updateWithPingResponse(vehicle);
        FUZZ_CHECK(parsed->pathPoints().has_value() == path.has_value(), "a vehicle lost its path");
        (void)parsed->shortDescription();
    }

    // The split lists a participant for every object of its "clients", and never an empty list.
    auto split = rider::RQFareSplit::sharedInstance();
    FUZZ_CHECK(!split->clients() || !split->clients()->empty(), "the fare split holds an empty list");
    (void)split->fareSplitIsFull();
    (void)split->selfIsFareSplitInitiator();
    if (auto self = split->fareSplitClientSelf())
        FUZZ_CHECK(self->isSelf(), "the split's own entry is not the rider's");

    // One message for each message object of the city, and the tags handed over are those of
    // messages held, by their ids.
    auto messages = rider::RQMessages::sharedInstance();
    const platform::Json* list = city ? platform::jsonFind(*city, "messages") : nullptr;
    const std::size_t listed = list && list->is_array() ? list->size() : 0;
    FUZZ_CHECK(messages->allMessages() && messages->allMessages()->size() <= listed, "more messages than the city lists");
    FUZZ_CHECK(handedETags && handedETags->is_object(), "the first update handed over no tags");
    for (auto it = handedETags->begin(); it != handedETags->end(); ++it) {
        auto message = messages->messageForID(it.key());
        FUZZ_CHECK(message && message->eTag() && platform::jsonEqual(*message->eTag(), it.value()),
            "a tag handed over is not the tag of a message held");
    }
    (void)messages->hasUnseenMessagesToShowInDrawer();
    for (const auto& message : *messages->allMessages())
        (void)message->heightForAllModules();

    // The city's products in their order, the first choice, and what the screens ask of each.
    auto riderCity = rider::RQSharedCityRider();
    const auto ordered = riderCity->orderedVehicleViews();
    (void)riderCity->initialVehicleViewId();
    if (riderCity->vehicleViews()) {
        for (const auto& [key, vehicleView] : *riderCity->vehicleViews()) {
            auto product = std::dynamic_pointer_cast<rider::RQVehicleViewRider>(vehicleView);
            FUZZ_CHECK(product != nullptr, "a product of the city is not the rider's");
            FUZZ_CHECK(product->fareRate() != nullptr, "a product has no fare rate");
            FUZZ_CHECK(product->identifier() && platform::jsonIsNumber(*product->identifier()),
                "a product's id is not a number");
            (void)product->surgeAdjustedFareRate();
            (void)product->voiceOverDescription();
            (void)product->isPaymentMethodPermitted("PayPal");
            (void)product->copy();
        }
    }
    // Every page the cache reports is one it can show.
    auto pages = rider::RQHTMLCache::sharedInstance();
    for (const auto& [form, cache] : { std::pair { pages->surgeWebViewIDDictionary(), pages->surgeHTMLCache() },
             std::pair { pages->confirmWebViewIDDictionary(), pages->confirmHTMLCache() } }) {
        if (!form)
            continue;
        for (auto it = form->begin(); it != form->end(); ++it)
            FUZZ_CHECK(it.value().is_string() && cache && cache->contains(it.value().get<std::string>()),
                "the ping reports a page the cache does not hold");
    }

    // The trip's date is its "dropoffEpoch" in milliseconds: that moment when a date can hold it,
    // otherwise 1970, never a wrapped-around one.
    auto riderTrip = rider::RQTripRider::sharedInstance();
    FUZZ_CHECK(riderTrip == rider::RQTrip::sharedInstance(), "the shared trip is not the rider's");
    const platform::Json* epoch = trip && trip->is_object() ? platform::jsonFind(*trip, "dropoffEpoch") : nullptr;
    if (auto date = riderTrip->date()) {
        const double held = std::chrono::duration<double>(date->time_since_epoch()).count();
        const double given = epoch && platform::jsonIsNumber(*epoch) ? *platform::jsonDouble(*epoch) / 1000.0 : 0.0;
        if (std::isfinite(given) && std::abs(given) < 9.0e9)
            FUZZ_CHECK(std::abs(held - given) <= 1e-3 + 1e-9 * std::abs(given),
                "a trip's date does not hold its moment\n  " + std::to_string(given) + " s became " + std::to_string(held) + " s");
        else
            FUZZ_CHECK(held == 0.0 || std::abs(held - given) <= 1e-9 * std::abs(given),
                "a trip's date out of range wrapped around\n  " + std::to_string(given) + " s became " + std::to_string(held) + " s");
    } else {
        FUZZ_CHECK(false, "a parsed trip has no date");
    }
    // The trip's questions about its legs: the current leg is one of them, and every answer holds
    // for any account user.
    riderTrip->setAccountUserUuid("fuzz-rider");
    if (const auto& current = riderTrip->currentLeg()) {
        FUZZ_CHECK(riderTrip->legs() && !riderTrip->remainingLegs().empty()
                && riderTrip->remainingLegs().front() == current,
            "the current leg is not the first remaining one");
    }
    if (riderTrip->legs()) {
        for (const auto& leg : *riderTrip->legs()) {
            FUZZ_CHECK(leg != nullptr, "a trip holds no leg at a place of its list");
            (void)riderTrip->isAccountUserInVehicleForLeg(leg.get());
            (void)riderTrip->isOtherRiderInVehicleForLeg(leg.get());
            if (leg->action() && leg->action()->displayEntity())
                (void)riderTrip->isOtherRiderInVehicleForLeg(leg.get());
        }
    }
    (void)riderTrip->pickupLocation();
    (void)riderTrip->destinationLocation();
    (void)riderTrip->isMultiLegTrip();
    if (const auto& driver = riderTrip->driver())
        (void)driver->coordinate();
    // Without a trip, the last one's driver, vehicle and product are gone.
    if (!trip || !trip->is_object())
        FUZZ_CHECK(!riderTrip->driver() && !riderTrip->vehicle() && !riderTrip->vehicleView(),
            "a driver, vehicle or product outlived its trip");
    // A session keeps a hash it was sent.
    if (const platform::Json* hash = session && session->is_object() ? platform::jsonFind(*session, "sessionHash") : nullptr;
        hash && hash->is_string())
        FUZZ_CHECK(rider::RQSession::sharedInstance()->sessionHash() == hash->get<std::string>(),
            "the session did not take the hash it was sent");

    // Set by name: every text or number under a key that names a property.
    auto tripByName = std::make_shared<rider::RQTripRider>();
    const std::pair<std::shared_ptr<rider::RQModel>, const platform::Json*> byName[] = {
        { std::make_shared<rider::RQPerson>(), client },
        { rider::RQRider::create(), client },
        { tripByName, trip },
        { std::make_shared<rider::RQCityRider>(), city },
        { rider::RQAppConfigRider::create(), appConfig },
    };
    for (const auto& [model, dictionary] : byName) {
        if (!dictionary || !dictionary->is_object())
            continue;
        try {
            model->updateWithDictionary(*dictionary);
        } catch (const std::invalid_argument&) {
            // A key that names no property: refused by design.
        }
    }

    // A date set by name from a number of seconds holds that moment; one too far to hold is
    // refused or kept at a bound on its side of 1970, never wrapped around. (The sanitizers of one
    // compiler see the overflow; this sees its result under any.)
    const platform::Json* seconds = trip && trip->is_object() ? platform::jsonFind(*trip, "date") : nullptr;
    if (auto date = tripByName->date(); date && seconds && platform::jsonIsNumber(*seconds)) {
        const double given = *platform::jsonDouble(*seconds);
        const double held = std::chrono::duration<double>(date->time_since_epoch()).count();
        if (std::isfinite(given) && std::abs(given) < 9.0e9)
            FUZZ_CHECK(std::abs(held - given) <= 1e-3 + 1e-9 * std::abs(given),
                "a date does not hold its moment\n  " + std::to_string(given) + " s became " + std::to_string(held) + " s");
        else
            FUZZ_CHECK(std::signbit(held) == std::signbit(given) && std::abs(held) <= std::abs(given),
                "a date out of range wrapped around\n  " + std::to_string(given) + " s became " + std::to_string(held) + " s");
    }

    // The JSON adapter makes models straight from answers' dictionaries.
    for (const platform::Json* dictionary : { client, trip }) {
        if (!dictionary)
            continue;
        if (auto person = platform::JSONAdapter::modelOfClass<rider::RQPerson>(*dictionary))
            (void)platform::JSONAdapter::JSONDictionaryFromModel(**person);
        if (auto model = platform::JSONAdapter::modelOfClass<rider::RQTripRider>(*dictionary))
            (void)platform::JSONAdapter::JSONDictionaryFromModel(**model);
    }
    return 0;
}

} // namespace tavo::fuzz
