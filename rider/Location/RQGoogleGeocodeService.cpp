/*
 * Sends geocoding requests over HTTP and turns the JSON answers into a list of places. A request
 * is built, remembered as the current one and put on a queue; its answer is accepted only if it is
 * still the current one, then parsed and stored before the caller's block runs. Blocks carry no
 * data, so callers read the places from the service. The scheme and host are shared by the whole
 * process under a mutex, while the rest of the state belongs to one service.
 */
#include "rider/Location/RQGoogleGeocodeService.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/OperationQueue.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocation.h"
#include "rider/Networking/RQJSONRequestOperation.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQRateLimitedOperationQueue.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace rider {

namespace {

using platform::Json;

constexpr const char* kGeocodePath = "/maps/api/geocode/json";
// Half the side of the box that biases a forward geocode towards the rider, in degrees.
constexpr double kBoundsHalfSpan = 0.1;

// One instance serves the process. The mutex guards both strings, which may be set on one thread
// and read on another.
struct ServiceLocation {
    std::mutex mutex;
    std::string scheme { "https" };
    std::string host { "geocoding.tavo.com" };
};

ServiceLocation& serviceLocation()
{
    // A function's static is built once, at the first call, even when threads race to it.
    static ServiceLocation location;
    return location;
}

// Writes six digits after the point: 37.5 becomes "37.500000".
std::string decimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%lf", value);
    return text;
}

// Keeps a bare pointer to the operation, so the record must not outlive it.
RQLoggedRequest loggedRequest(const RQJSONRequestOperation& operation, const std::string& url)
{
    RQLoggedRequest logged;
    logged.operation = &operation;
    logged.url = url;
    logged.method = "GET";
    return logged;
}

// Follows the keys inwards and gives none as soon as a level is no object or lacks the key. The
// end must be a JSON number: a "lat" of 37.5 is taken, the text "37.5" is not.
std::optional<double> numberAt(const Json& object, std::initializer_list<const char*> path)
{
    const Json* value = &object;
    for (const char* key : path) {
        if (!value->is_object())
            return std::nullopt;
        auto it = value->find(key);
        if (it == value->end())
            return std::nullopt;
        value = &*it;
    }
    if (!value->is_number())
        return std::nullopt;
    return value->get<double>();
}

} // namespace

void RQGoogleGeocodeService::setServiceScheme(std::string scheme)
{
    std::lock_guard lock(serviceLocation().mutex);
    serviceLocation().scheme = std::move(scheme);
}

std::string RQGoogleGeocodeService::serviceScheme()
{
    // The lock is held while the string is copied, so the caller gets a value of its own.
    std::lock_guard lock(serviceLocation().mutex);
    return serviceLocation().scheme;
}

void RQGoogleGeocodeService::setServiceHost(std::string host)
{
    std::lock_guard lock(serviceLocation().mutex);
    serviceLocation().host = std::move(host);
}

std::string RQGoogleGeocodeService::serviceHost()
{
    std::lock_guard lock(serviceLocation().mutex);
    return serviceLocation().host;
}

std::shared_ptr<RQGoogleGeocodeService> RQGoogleGeocodeService::create(std::optional<platform::Duration> rateLimit)
{
    return std::make_shared<RQGoogleGeocodeService>(rateLimit);
}

RQGoogleGeocodeService::RQGoogleGeocodeService(std::optional<platform::Duration> rateLimit)
    : m_rateLimit(rateLimit)
{
}

RQGoogleGeocodeService::~RQGoogleGeocodeService()
{
    if (m_requestOperation)
        m_requestOperation->cancel();
    // Operations still waiting for their turn under the rate limit are dropped along with the
    // current one.
    if (m_rateLimitedQueue)
        m_rateLimitedQueue->cancelAllOperations();
}

void RQGoogleGeocodeService::cancelRequestOperation()
{
    if (m_requestOperation)
        m_requestOperation->cancel();
    // Clearing the pointer matters as much as cancelling: an answer that still arrives no longer
    // matches the current operation and is ignored.
    m_requestOperation = nullptr;
}

void RQGoogleGeocodeService::requestAddressWithIncompleteAddress(const std::optional<std::string>& address,
    const std::vector<std::string>& filterOutTypes, platform::Coordinate2D coordinate, Block completion, Block failure)
{
    cancelRequestOperation();
    // Old places go at once, so locations() is none while the new request is under way.
    m_locations.reset();

    const double lat = coordinate.latitude;
    const double lng = coordinate.longitude;
    Json parameters;
    if (!address || address->empty()) {
        parameters = { { "latlng", decimals(lat) + "," + decimals(lng) }, { "sensor", "true" } };
    } else {
        // The box is written as south-west corner, bar, north-east corner. Around 37.5, -122.0 it
        // is "37.400000,-122.100000|37.600000,-121.900000".
        parameters = { { "address", *address },
            { "bounds",
                decimals(lat - kBoundsHalfSpan) + "," + decimals(lng - kBoundsHalfSpan) + "|"
                    + decimals(lat + kBoundsHalfSpan) + "," + decimals(lng + kBoundsHalfSpan) },
            { "sensor", "true" } };
    }
    const std::string url = serviceScheme() + "://" + serviceHost() + kGeocodePath;
    auto operation = RQJSONRequestOperation::create(url, "GET", {}, &parameters);
    // Set before the operation is queued, because both answer blocks compare themselves with it.
    m_requestOperation = operation;
    RQLogs::logRequest(loggedRequest(*operation, url));

    // A pending request does not keep the service alive. Whoever wants the answer must hold the
    // service until then, or neither block runs.
    std::weak_ptr<RQGoogleGeocodeService> weakSelf = sharedAs<RQGoogleGeocodeService>();
    operation->setCompletionBlockWithSuccess(
        [weakSelf, filterOutTypes, completion, failure](const auto& op, const auto&) {
            if (auto self = weakSelf.lock())
                self->handleSuccess(op, filterOutTypes, completion, failure);
        },
        [weakSelf, completion, failure, url](const auto& op, const platform::Error& error) {
            auto self = weakSelf.lock();
            if (!self || op->hasBeenCancelled() || !self->m_requestOperation || self->m_requestOperation != op)
                return;
            auto logged = loggedRequest(*op, url);
            logged.statusCode = op->response().statusCode;
            RQLogs::logResponse(logged, op->responseText(), error);
            // Cleared before the caller's block, so that isLoading() is already false there and
            // the block may start another request.
            self->m_requestOperation = nullptr;
            // An HTTP answer, whatever its status, is an answer without results; only a request
            // that got none fails.
            if (op->response().statusCode > 0) {
                if (completion)
                    completion();
            } else if (failure) {
                failure();
            }
        });

    if (m_rateLimit) {
        // The queue is made once and kept, since spacing between requests can only be measured by
        // a queue that outlives each of them.
        if (!m_rateLimitedQueue) {
            m_rateLimitedQueue = RQRateLimitedOperationQueue::create("geocoder");
            m_rateLimitedQueue->setMinTimeInterval(*m_rateLimit);
        }
        m_rateLimitedQueue->addOperation(operation);
    } else {
        if (!m_plainQueue)
            m_plainQueue = platform::OperationQueue::create("geocoder");
        m_plainQueue->addOperation(operation);
    }
}

// Checks again that the answer belongs to the current request, then stores the places before
// running the completion, which is where the caller reads them.
void RQGoogleGeocodeService::handleSuccess(const std::shared_ptr<RQJSONRequestOperation>& operation,
    const std::vector<std::string>& filterOutTypes, const Block& completion, const Block&)
{
    if (operation->hasBeenCancelled() || !m_requestOperation || m_requestOperation != operation)
        return;
    RQLoggedRequest logged;
    logged.operation = operation.get();
    logged.statusCode = operation->response().statusCode;
    RQLogs::logResponse(logged, operation->responseText(), std::nullopt);
    m_requestOperation = nullptr;

    m_locations = locationsFromAnswer(operation->responseJSON().get(), operation->response().statusCode, filterOutTypes);
    if (completion)
        completion();
}

// Uses no state of the service. The list is made only when a first result is kept, so "nothing
// usable" comes back as none and never as an empty list.
std::optional<RQGoogleGeocodeService::Locations> RQGoogleGeocodeService::locationsFromAnswer(
    const Json* json, long statusCode, const std::vector<std::string>& filterOutTypes)
{
    std::optional<Locations> locations;
    if (!json || !json->is_object() || statusCode != 200)
        return locations;
    auto results = json->find("results");
    if (results == json->end() || !results->is_array())
        return locations;
    for (const auto& result : *results) {
        auto lat = numberAt(result, { "geometry", "location", "lat" });
        auto lng = numberAt(result, { "geometry", "location", "lng" });
        if (!lat || !lng || !result.is_object() || !result.contains("formatted_address")
            || result["formatted_address"].is_null())
            continue;
        // The address reads the whole result, including its types, so it has to be built before
        // the type filter can be applied.
        auto address = std::make_shared<RQAddress>();
        address->updateWithPingResponse(&result);
        const auto& types = address->googleTypes();
        if (!types || types->empty())
            continue;
        // A single unwanted type is enough: a result typed "route" and "political" is dropped when
        // the filter holds just "political".
        const bool unwanted = std::any_of(types->begin(), types->end(), [&](const std::string& type) {
            return std::find(filterOutTypes.begin(), filterOutTypes.end(), type) != filterOutTypes.end();
        });
        if (unwanted)
            continue;
        if (!locations) {
            locations.emplace();
            locations->reserve(results->size());
        }
        locations->push_back(RQLocation::create({ *lat, *lng }, "google", std::move(address)));
    }
    return locations;
}

} // namespace rider
