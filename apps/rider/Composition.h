#pragma once

// The program's composition root: where the rider application's pieces are put together. It
// names the dispatch endpoint the run talks to and fills every seam through which shared code
// reaches the application's own classes: the rider's models and hooks, the rider service as the
// application's service, the string table's digest in every message, the upload of type
// validation reports and the developer settings' admin gate. Every seam is filled here, except
// the few waiting for a later class (seamsWaitingForLaterClasses). It wires only: nothing is sent
// until the ping controller starts.
//
//   tavo::app::composeRiderApplication({ .dispatchBaseURL = "http://127.0.0.1:8123" });
//
// Main thread, once, before the first ping.

#include <optional>
#include <string>
#include <vector>

namespace tavo::app {

struct CompositionOptions {
    // The dispatch endpoint in place of the production one, as a build for another environment
    // has it (redirections and the employee test server then behave as in production).
    std::optional<std::string> dispatchBaseURL;
    // The base map's tile URL template and the routing service's base URL given for this run
    // (empty: none). Each given one is kept in the user defaults; a run without one uses the kept
    // one, else the fallback (the program's own sandbox's, or none).
    std::optional<std::string> tilesURLTemplate {};
    std::optional<std::string> routingURL {};
    std::string fallbackTilesURLTemplate {};
    std::string fallbackTilesAttribution {};
    std::string fallbackRoutingURL {};
    // The web geocoding service's scheme and host, as "http://127.0.0.1:8123" (empty: the
    // production service).
    std::string geocodingURL {};
    // The support service's base URL, which its paths extend, as "http://127.0.0.1:8123/support"
    // (empty: the production service).
    std::string supportBaseURL {};
    // The campaign site that petitions are signed at, as "http://127.0.0.1:8123" (empty: the
    // production site).
    std::string campaignBaseURL {};
    // The service's web site that the legal pages come from, as "http://127.0.0.1:8123" (empty:
    // the production site).
    std::string webSiteBaseURL {};
};

// A seam that no class of the application can fill yet, with the class that will.
struct WaitingSeam {
    const char* seam;
    const char* fillingClass;
};
// The only seams that may stay empty once the application is composed.
const std::vector<WaitingSeam>& seamsWaitingForLaterClasses();

// The user defaults' keys of the kept map settings.
inline constexpr const char* kMapTilesURLTemplateKey = "RQMapTilesURLTemplate";
inline constexpr const char* kRoutingServiceURLKey = "RQRoutingServiceURL";

void composeRiderApplication(const CompositionOptions&);

} // namespace tavo::app
