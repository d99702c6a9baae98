#pragma once

// Where the model classes write their lines for the client's log. The request logs
// (rider/Networking/RQLogs) build on the models, so the models reach them only through this seam,
// which RQLogs fills as it loads; a program without the request logs drops the lines.
//
//   RQLogLine("Unable to migrate ID");
//
// Any thread.

#include <string_view>

namespace rider {

using RQLogLineSink = void (*)(std::string_view line);

// Hands `line` to the sink; nothing when there is none.
void RQLogLine(std::string_view line);
// Makes `sink` the receiver of every later line (none: drop them); returns the one it replaced.
RQLogLineSink RQSetLogLineSink(RQLogLineSink sink);

} // namespace rider
