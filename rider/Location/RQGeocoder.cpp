/*
 * Turns a point into an address through one of two implementations, chosen afresh at each factory
 * call. The ping one asks the dispatch server, digs the place out of the answer and hands it over
 * as an RQReverseGeocode; the other answers with none. Both accept an empty handler.
 */
#include "rider/Location/RQGeocoder.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQReverseGeocode.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"

namespace rider {

namespace {

// Tells the rider's screens that the service wrote the address itself.
constexpr const char* kServerReverseGeocodeType = "geocodmanual";

} // namespace

std::shared_ptr<RQGeocoder> RQGeocoder::geocoder()
{
    if (RQAppConfigRider::sharedInstance()->geocodeService() == "apple")
        return std::make_shared<RQAppleGeocoder>();
    return std::make_shared<RQPingGeocoder>();
}

void RQAppleGeocoder::reverseGeocodeLocation(const platform::Location&, CompletionHandler handler)
{
    // Posted instead of called directly, so that the handler runs only after this call has
    // returned.
    platform::dispatchAsyncMain([handler = std::move(handler)] {
        if (handler)
            handler(nullptr);
    });
}

void RQPingGeocoder::reverseGeocodeLocation(const platform::Location& location, CompletionHandler handler)
{
    // One handler serves both the success and the failure block, which each keep a copy of the
    // lambda below.
    auto shared = std::make_shared<CompletionHandler>(std::move(handler));
    auto answer = [shared](std::shared_ptr<RQReverseGeocode> geocode) {
        if (*shared)
            (*shared)(std::move(geocode));
    };
    RQServiceRider::sharedInstance()->pingWithLocation(RQUnshiftLocationIfNeeded(location), RQSharedRider()->token(),
        {},
        [answer](const RQDispatchResponse& response) {
            const platform::Json* client = validatedDictionary(response.json.get(), "client", "RQPingGeocoder");
            const platform::Json* found = validatedDictionary(client, "reverseGeocode", "RQPingGeocoder");
            if (!found)
                return answer(nullptr);
            // A copy, because the response is read-only here. The type has to be set before the
            // update reads the dictionary, and it replaces one the server may have sent.
            platform::Json typed = *found;
            typed["type"] = kServerReverseGeocodeType;
            auto geocode = std::make_shared<RQReverseGeocode>();
            geocode->updateWithPingResponse(&typed);
            answer(std::move(geocode));
        },
        [answer](const RQDispatchResponse&) { answer(nullptr); });
}

} // namespace rider
