#pragma once

// The service's answer to the employee build lookup (GET "/upgrades/lookup_upgrade", tunnelled as
// "ApiCommand"): under "apiResponse" > "data", one entry per branch name that the service has
// something to say about, {"type", "version", "versionDisplayString", "releaseNotesHTML",
// "downloadURL"}. At first no branch has an entry, so no client changes anything. The control
// endpoint says what the lookup answers for a branch:
//
//   POST /sandbox/upgrades?style=S[&branch=B]   (B: "main", the branch of the program's Info.json)
//     "none"     no entry for the branch
//     "current"  the store channel at an old version: nothing to do
//     "upgrade"  the store channel at a newer version, with release notes: the upgrade dialog
//     "internal" the internal channel: a store build offers to open the internal app where the
//                desktop has one for "tavo-enterprise://", and to download it where it has not
//   GET  /sandbox/upgrades   {"branch": "style", ...}
//
// The download addresses are pages of the sandbox ("/downloads/...").

#include "platform/foundation/Json.h"

#include <map>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace tavo::sandbox {

class DispatchService;

inline constexpr const char* kSandboxUpgradeVersion = "99.0.0-1";
inline constexpr const char* kSandboxUpgradeVersionDisplay = "99.0";

// What the lookup answers, by branch name; the dispatch service's mutex guards it.
struct SandboxUpgradeLookup {
    std::map<std::string, std::string> styleByBranch;
};

bool isSandboxUpgradeStyle(std::string_view style);
// The answer's "data" for the lookups set, with addresses under `baseUrl`.
platform::Json sandboxUpgradeLookupData(const SandboxUpgradeLookup&, const std::string& baseUrl);
// Adds the control endpoints above and the download pages to `server`.
void installSandboxUpgrades(httplib::Server& server, DispatchService& service);

} // namespace tavo::sandbox
