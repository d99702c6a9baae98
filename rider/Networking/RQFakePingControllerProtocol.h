#pragma once

// The employee fake-ping source, which the dispatch server asks before sending anything: when it
// answers a message itself (from canned answers) the message never goes out. Main thread; held
// weakly by the server.

#include "platform/foundation/Forward.h"
#include "platform/net/Forward.h"
#include "rider/Networking/RQDispatchMessageBuilder.h"
#include "rider/Networking/RQDispatchResponse.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQPingResponseDelegate;

class RQFakePingControllerProtocol {
public:
    virtual ~RQFakePingControllerProtocol() = default;

    // True when it answered the message itself: it then calls the blocks later, on the main
    // queue, as the server would (the success and failure blocks also re-arm the server's ping
    // timer, so either outcome keeps the ping going). Gets
    // the caller's parameters and headers as they were given, without "token" or any entry the
    // server adds.
    virtual bool didHandleFakePingWithDelegate(const std::weak_ptr<RQPingResponseDelegate>& delegate,
        bool expectsPingResult, const platform::Json& parameters, const platform::HttpHeaders& headers,
        const std::optional<RQDispatchLocation>& location, const std::optional<std::string>& token,
        RQDispatchBlock cleanup, RQDispatchBlock success, RQDispatchBlock failure)
        = 0;
};

} // namespace rider
