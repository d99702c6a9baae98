#pragma once

// What becomes of a message under each fault the sandbox plays, for the tests that play every
// kind at a message and check how often it reached the service and whether the client got the
// service's answer in the end.
//
//   const auto [attempts, answered] = expectedFaultOutcome(FaultKind::Refuse); // { 2, true }

#include "sandbox/Sandbox.h"

#include <cstddef>
#include <utility>

namespace tavo::test {

// How often the message reaches the sandbox and whether the client gets an answer in the end.
inline std::pair<std::size_t, bool> expectedFaultOutcome(sandbox::FaultKind kind)
{
    switch (kind) {
    case sandbox::FaultKind::Error:
    case sandbox::FaultKind::SlowDrip:
    case sandbox::FaultKind::Hold:
        return { 1, true };
    case sandbox::FaultKind::Redirect:
        // Never followed to another host, nor asked again to meet the same redirection.
        return { 1, false };
    default:
        // A transport failure: the dispatch server asks again at once.
        return { 2, true };
    }
}

// A help ticket goes once whatever happens to it (the service could not tell a second from a new
// one), and only an answer that arrives whole says it was filed; a failure is the rider's to send
// again.
inline std::pair<std::size_t, bool> expectedTicketFaultOutcome(sandbox::FaultKind kind)
{
    return { 1, kind == sandbox::FaultKind::SlowDrip || kind == sandbox::FaultKind::Hold };
}

} // namespace tavo::test
