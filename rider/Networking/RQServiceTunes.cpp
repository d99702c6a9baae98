/*
 * Answers all four music requests the same way: each ignores its query arguments and success block
 * and moves the other two blocks into one shared helper, which reports a fixed error. The HTTP
 * client made in the constructor takes no part in this.
 */
#include "rider/Networking/RQServiceTunes.h"

#include "rider/Networking/RQHttpClient.h"

#include "platform/foundation/RunLoop.h"

namespace rider {

RQServiceTunes::RQServiceTunes()
    : m_httpClient(RQHttpClient::create())
{
}

RQServiceTunes::~RQServiceTunes() = default;

void RQServiceTunes::answerNotImplemented(RQDispatchBlock cleanup, RQDispatchBlock failure)
{
    // The blocks move into the queued closure, so they outlive the caller's copies. No member is
    // used, so a pending answer does not depend on the service still existing.
    platform::dispatchAsyncMain([cleanup = std::move(cleanup), failure = std::move(failure)] {
        RQDispatchResponse response;
        response.error = platform::Error { kRQServiceTunesErrorDomain, kRQServiceTunesNotImplemented,
            "The music service is not available.", {} };
        // Either block may be empty. Both get the same response, failure first.
        if (failure)
            failure(response);
        if (cleanup)
            cleanup(response);
    });
}

void RQServiceTunes::getProvidersWithCityName(const std::string&, Location, Token, RQDispatchBlock cleanup,
    RQDispatchBlock, RQDispatchBlock failure)
{
    answerNotImplemented(std::move(cleanup), std::move(failure));
}

void RQServiceTunes::getProviderWithId(const std::string&, const std::string&, Location, Token, RQDispatchBlock cleanup,
    RQDispatchBlock, RQDispatchBlock failure)
{
    answerNotImplemented(std::move(cleanup), std::move(failure));
}

void RQServiceTunes::getPlaylistWithId(const std::string&, const std::string&, const std::string&, Location, Token,
    RQDispatchBlock cleanup, RQDispatchBlock, RQDispatchBlock failure)
{
    answerNotImplemented(std::move(cleanup), std::move(failure));
}

void RQServiceTunes::searchTracksWithQuery(const std::string&, const std::string&, const std::string&, Location, Token,
    RQDispatchBlock cleanup, RQDispatchBlock, RQDispatchBlock failure)
{
    answerNotImplemented(std::move(cleanup), std::move(failure));
}

} // namespace rider
