#pragma once

// The client of the web geocoding service: forward geocoding of a typed address biased to a
// neighbourhood (0.1 degree around the given point), or reverse geocoding of a point when no
// address is given. Results of unwanted address types are dropped; the rest become places of
// type "google".
//
//   auto service = RQGoogleGeocodeService::create(1s);        // requests at least 1 s apart
//   service->requestAddressWithIncompleteAddress({}, RQAddress::pickupFilterOutGoogleTypes(), here,
//       [&] { use(service->locations()); },                   // any answer, even an empty one
//       [&] { showNothingFound(); });                         // no answer came
//
// One request at a time: a new one cancels the current one, whose blocks then never run. An
// answer that is no dictionary, has a status other than 200 or keeps no result leaves
// locations() none and still runs the completion. The service is reached over HTTPS unless the
// process says otherwise (a local stand-in). Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class OperationQueue;
}

namespace rider {

class RQJSONRequestOperation;
class RQLocation;
class RQRateLimitedOperationQueue;

class RQGoogleGeocodeService final : public platform::Object {
public:
    using Block = std::function<void()>;
    using Locations = std::vector<std::shared_ptr<RQLocation>>;

    // Where the service is: "https" and its host by default. Any thread, before requests.
    static void setServiceScheme(std::string scheme);
    static std::string serviceScheme();
    // The host, with ":port" when it needs one.
    static void setServiceHost(std::string host);
    static std::string serviceHost();

    // A service that keeps at least `rateLimit` between the starts of two requests; none: no
    // spacing.
    static std::shared_ptr<RQGoogleGeocodeService> create(std::optional<platform::Duration> rateLimit = std::nullopt);
    explicit RQGoogleGeocodeService(std::optional<platform::Duration> rateLimit = std::nullopt);
    // Cancels the current request.
    ~RQGoogleGeocodeService() override;

    // Starts a request and returns at once: reverse geocoding of `coordinate` when `address` is
    // none or empty, else forward geocoding of `address` near it. Results having any type of
    // `filterOutTypes`, or no type, are dropped.
    void requestAddressWithIncompleteAddress(const std::optional<std::string>& address,
        const std::vector<std::string>& filterOutTypes, platform::Coordinate2D coordinate, Block completion,
        Block failure);
    // The current request's answer is ignored and none of its blocks runs.
    void cancelRequestOperation();
    bool isLoading() const { return m_requestOperation != nullptr; }

    // The results kept from the last answer, in the service's order; none when it kept none.
    const std::optional<Locations>& locations() const { return m_locations; }
    const std::optional<platform::Duration>& rateLimit() const { return m_rateLimit; }
    const std::shared_ptr<RQJSONRequestOperation>& requestOperation() const { return m_requestOperation; }

    // The places an answer with `statusCode` gives: its complete results that have types and
    // none of `filterOutTypes`, in order; none when it gives none.
    static std::optional<Locations> locationsFromAnswer(
        const platform::Json* answer, long statusCode, const std::vector<std::string>& filterOutTypes);

private:
    void handleSuccess(const std::shared_ptr<RQJSONRequestOperation>&, const std::vector<std::string>& filterOutTypes,
        const Block& completion, const Block& failure);

    std::optional<platform::Duration> m_rateLimit;
    std::optional<Locations> m_locations;
    std::shared_ptr<RQJSONRequestOperation> m_requestOperation;
    std::shared_ptr<platform::OperationQueue> m_plainQueue;
    std::shared_ptr<RQRateLimitedOperationQueue> m_rateLimitedQueue;
};

} // namespace rider
