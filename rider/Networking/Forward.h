#pragma once

// Declarations of the dispatch transport's types for headers that only name them.

#include <cstdint>
#include <functional>

namespace rider {

class RQBaseURL;
class RQDispatchMessageBuilder;
class RQDispatchServer;
class RQFakePingControllerProtocol;
class RQJSONRequestOperation;
class RQPingResponseDelegate;
struct RQDispatchLocation;
struct RQDispatchResponse;
enum class RQDispatchMode : std::int32_t; // Defined in RQDispatchServer.h.

using RQDispatchBlock = std::function<void(const RQDispatchResponse&)>;

} // namespace rider
