#pragma once

// What the dispatch server tells the object that keeps the rider's state in step with the
// service (the ping controller): every answer that carries that state, every failure, and a
// chance to keep a caller's own block from running. Main thread; held weakly by the server.
//
//   class PingController : public platform::Object, public RQPingResponseDelegate {
//       void handlePingResponse(const std::shared_ptr<const platform::Json>& answer) override;
//   };
//   server->setDelegate(controller);   // a std::weak_ptr<RQPingResponseDelegate>

#include "platform/foundation/Error.h"
#include "platform/foundation/Forward.h"

#include <memory>
#include <optional>

namespace rider {

class RQPingResponseDelegate {
public:
    virtual ~RQPingResponseDelegate() = default;

    // A 2xx answer to a reliable or ping request sent expecting a ping result, of any JSON kind
    // (none when the answer had no JSON), before the caller's success block sees it.
    virtual void handlePingResponse(const std::shared_ptr<const platform::Json>& response) = 0;
    // Every failure of every request, also attempts that will be retried and cancelled requests,
    // before anything else is done with it.
    virtual void handlePingError(const platform::Error&) { }
    // Asked before each caller's success block: false keeps the block from running (the
    // clean-up block still runs). None means the delegate does not decide: the block runs.
    virtual std::optional<bool> continueIndividualSuccessCallbackAfterGlobalDispatchServerSuccessCallback(
        const std::shared_ptr<const platform::Json>&, int /*statusCode*/)
    {
        return std::nullopt;
    }
    // The same before each failure block delivered to a caller.
    virtual std::optional<bool> continueIndividualFailureCallbackAfterGlobalDispatchServerFailureCallback(
        const std::shared_ptr<const platform::Json>&, int /*statusCode*/)
    {
        return std::nullopt;
    }
};

} // namespace rider
