/*
 * Turns two coordinates into a GET request to the routing service and its JSON reply into an
 * RQRouteAnswer. Both public calculations first check that a service is configured, then go
 * through routeDirections, which cancels the previous operation, builds the URL and wraps the
 * caller's completion. RQRouteAnswerFromOSRMResponse reads the reply, for successful requests and
 * for HTTP failures that carry a body. The URL setting is shared by the program and copied when
 * create() makes a routing, so a later change leaves existing routings as they were.
 */
#include "rider/Map/RQMapKitRouting.h"

#include "rider/Map/RQMapGeometry.h"
#include "rider/Networking/RQHttpClient.h"
#include "rider/Networking/RQJSONRequestOperation.h"
#include "rider/Networking/RQLogs.h"

#include "platform/foundation/Json.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace rider {

namespace {

std::mutex& settingMutex()
{
    // Built on first use, so the setting also works when it is reached during the static
    // initialisation of another source file.
    static std::mutex mutex;
    return mutex;
}

std::string& settingURL()
{
    static std::string url;
    return url;
}

platform::Error unavailableError() { return { kRQRoutingErrorDomain, kRQRoutingErrorUnavailable, {}, {} }; }

RQRouteAnswer badAnswer() { return { {}, 0, platform::urlError(platform::kURLErrorBadServerResponse) }; }

std::string describe(const platform::Error& error)
{
    std::ostringstream text;
    text << error;
    return text.str();
}

// "<lon>,<lat>" with six decimals, about ten centimetres.
std::string waypoint(platform::Coordinate2D c)
{
    // Longitude goes first: latitude 37.5, longitude -122.25 becomes "-122.250000,37.500000".
    // Valid coordinates need at most 22 characters, and snprintf cuts longer text instead of
    // overrunning the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%.6f,%.6f", c.longitude, c.latitude);
    return text;
}

} // namespace

// The checks run from the outer object inwards. A failed one returns an answer with no points,
// time 0 and an error, so callers need to test `error` before using the other fields.
RQRouteAnswer RQRouteAnswerFromOSRMResponse(const platform::Json* json, bool wantsGeometry)
{
    if (!json || !json->is_object())
        return badAnswer();
    const auto* code = platform::jsonFind(*json, "code");
    if (!code || !code->is_string())
        return badAnswer();
    const auto* routes = platform::jsonFind(*json, "routes");
    // A missing, non-array or empty "routes" counts as no route rather than as a damaged reply:
    // {"code":"Ok"} alone gives kRQRoutingErrorNoRoute with the text "No route found".
    const bool hasRoute = routes && routes->is_array() && !routes->empty();
    if (code->get_ref<const std::string&>() != "Ok" || !hasRoute) {
        const auto* message = platform::jsonFind(*json, "message");
        return { {}, 0,
            platform::Error { kRQRoutingErrorDomain, kRQRoutingErrorNoRoute,
                message && message->is_string() ? message->get<std::string>() : std::string("No route found"), {} } };
    }

    // Alternatives after the first route are ignored.
    const auto& route = routes->front();
    if (!route.is_object())
        return badAnswer();
    const auto* durationValue = platform::jsonFind(route, "duration");
    const auto duration = durationValue && durationValue->is_number() ? platform::jsonDouble(*durationValue) : std::nullopt;
    // A duration of 0 passes, as for a route whose ends coincide.
    if (!duration || !std::isfinite(*duration) || *duration < 0)
        return badAnswer();
    // Must come before the geometry check: a time estimate asks for no geometry, so its reply
    // would fail there.
    if (!wantsGeometry)
        return { {}, *duration, std::nullopt };

    const auto* geometry = platform::jsonFind(route, "geometry");
    if (!geometry || !geometry->is_string())
        return badAnswer();
    auto coordinates = RQDecodeEncodedPolyline(geometry->get_ref<const std::string&>());
    // A route has a start and an end; fewer points is a damaged geometry.
    if (coordinates.size() < 2)
        return badAnswer();
    return { std::move(coordinates), *duration, std::nullopt };
}

void RQMapKitRouting::setServiceURL(std::string url)
{
    std::lock_guard lock(settingMutex());
    settingURL() = std::move(url);
}

std::string RQMapKitRouting::serviceURL()
{
    std::lock_guard lock(settingMutex());
    // The copy is made while the lock is held; a returned reference could be read during a later
    // setServiceURL.
    return settingURL();
}

std::shared_ptr<RQMapKitRouting> RQMapKitRouting::create() { return std::make_shared<RQMapKitRouting>(serviceURL()); }

RQMapKitRouting::RQMapKitRouting(std::string url)
    : m_serviceURL(std::move(url))
{
    // The request path brings its own leading slash. A URL made of slashes alone ends up empty,
    // which means routing is not available.
    while (!m_serviceURL.empty() && m_serviceURL.back() == '/')
        m_serviceURL.pop_back();
}

RQMapKitRouting::~RQMapKitRouting()
{
    // Weak pointers to this object no longer lock at this point, so a callback that runs from here
    // on reports the cancellation error without touching the routing.
    if (m_routeDirections)
        m_routeDirections->cancel();
}

bool RQMapKitRouting::isRoutingAvailable() const { return !m_serviceURL.empty(); }

void RQMapKitRouting::calculateRouteLine(
    platform::Coordinate2D from, platform::Coordinate2D to, RouteLineCompletion completion)
{
    // Here the completion runs before the method returns, nothing is logged and a calculation
    // already running is left alone.
    if (!isRoutingAvailable()) {
        if (completion)
            completion({}, 0, unavailableError());
        return;
    }
    // A calculation replaced by a newer one is logged too, because its cancellation arrives as an
    // ordinary error.
    routeDirections(from, to, true, [completion = std::move(completion)](const RQRouteAnswer& answer) {
        if (answer.error)
            RQLogs::logString("Could not retreive route directions and eta: " + describe(*answer.error));
        if (completion)
            completion(answer.coordinates, answer.travelTimeSeconds, answer.error);
    });
}

void RQMapKitRouting::estimateTime(platform::Coordinate2D from, platform::Coordinate2D to, TravelTimeCompletion completion)
{
    if (!isRoutingAvailable()) {
        if (completion)
            completion(0, unavailableError());
        return;
    }
    routeDirections(from, to, false, [completion = std::move(completion)](const RQRouteAnswer& answer) {
        if (answer.error)
            RQLogs::logString("Could not retreive route eta: " + describe(*answer.error));
        if (completion)
            completion(answer.travelTimeSeconds, answer.error);
    });
}

void RQMapKitRouting::routeDirections(
    platform::Coordinate2D from, platform::Coordinate2D to, bool wantsGeometry, AnswerBlock answerBlock)
{
    if (m_routeDirections)
        m_routeDirections->cancel();
    // The client is made by the first request and kept for the later ones.
    if (!m_client)
        m_client = RQHttpClient::create();

    // The full overview gives the whole line as one encoded string, the form that
    // RQDecodeEncodedPolyline takes; a time estimate leaves the line out.
    const platform::Json parameters = wantsGeometry
        ? platform::Json { { "overview", "full" }, { "geometries", "polyline" } }
        : platform::Json { { "overview", "false" } };
    const auto url = m_serviceURL + "/route/v1/driving/" + waypoint(from) + ";" + waypoint(to);

    // An answer that comes after a newer calculation started (or after the routing went away)
    // counts as cancelled, as if it had been stopped in time: only the latest calculation answers.
    auto weakSelf = std::weak_ptr<RQMapKitRouting>(sharedAs<RQMapKitRouting>());
    // Compares operations by identity and holds the routing weakly, so a pending request does not
    // keep it alive. m_routeDirections must already hold the new operation when a callback runs;
    // one that ran inside sendRequestWithMethod would count as superseded.
    auto superseded = [weakSelf](const std::shared_ptr<RQJSONRequestOperation>& operation) {
        const auto self = weakSelf.lock();
        return !self || self->m_routeDirections != operation;
    };
    // The success and the failure callback share this one block instead of each holding a copy of
    // the caller's completion.
    auto shared = std::make_shared<AnswerBlock>(std::move(answerBlock));
    m_routeDirections = m_client->sendRequestWithMethod(
        "GET", url, &parameters, {}, nullptr,
        [shared, superseded, wantsGeometry](const std::shared_ptr<RQJSONRequestOperation>& operation,
            const RQHttpClientResponse& response) {
            if (superseded(operation))
                return (*shared)({ {}, 0, platform::urlError(platform::kURLErrorCancelled) });
            (*shared)(RQRouteAnswerFromOSRMResponse(response.json.get(), wantsGeometry));
        },
        [shared, superseded, wantsGeometry](const std::shared_ptr<RQJSONRequestOperation>& operation,
            const RQHttpClientResponse& response) {
            // Without a status code there is no reply to read, so the transport's error is passed
            // on. Being superseded takes precedence over that error.
            if (superseded(operation) || !response.statusCode) {
                (*shared)({ {}, 0,
                    superseded(operation) ? platform::urlError(platform::kURLErrorCancelled)
                                          : response.error.value_or(platform::urlError(platform::kURLErrorUnknown)) });
                return;
            }
            // The service explains a failure in the answer's "code" and "message".
            auto answer = RQRouteAnswerFromOSRMResponse(response.json.get(), wantsGeometry);
            // A failed request never yields a route, even when its body reads as a valid one: the
            // answer is replaced by an error with no points and time 0.
            if (!answer.error)
                answer = { {}, 0, response.error.value_or(platform::urlError(platform::kURLErrorBadServerResponse)) };
            (*shared)(answer);
        });
}

} // namespace rider
