/*
 * Answers which build a branch should be offered, and lets a control endpoint change that answer.
 * A POST stores a style name per branch in the dispatch service, and the lookup later turns each
 * stored name into a full entry. Style names are checked on the way in, because the code that
 * builds the entries does not refuse unknown ones.
 */
#include "sandbox/SandboxUpgrades.h"

#include "sandbox/DispatchService.h"

#include <httplib.h>

#include <algorithm>

namespace tavo::sandbox {

namespace {

constexpr std::string_view kSandboxUpgradeStyles[] = { "none", "current", "upgrade", "internal" };

constexpr const char* kSandboxReleaseNotes = "<h3>What's new in 99.0</h3><ul><li>Faster pickups on the map.</li>"
                                             "<li>Receipts show the fare split.</li><li>Fixes for the support form.</li></ul>"
                                             "<p><a href=\"https://example.com/notes\">All notes</a></p>";

platform::Json sandboxUpgradeEntry(const std::string& style, const std::string& baseUrl)
{
    if (style == "current")
        return { { "type", "production" }, { "version", "0.0.1-1" }, { "versionDisplayString", "0.0.1" },
            { "releaseNotesHTML", "" }, { "downloadURL", baseUrl + "/downloads/tavo-rider" } };
    if (style == "upgrade")
        return { { "type", "production" }, { "version", kSandboxUpgradeVersion },
            { "versionDisplayString", kSandboxUpgradeVersionDisplay }, { "releaseNotesHTML", kSandboxReleaseNotes },
            { "downloadURL", baseUrl + "/downloads/tavo-rider" } };
    // Every style other than the two above ends here, so a name added to kSandboxUpgradeStyles
    // answers as an enterprise build until it gets its own case. The caller skips "none"
    // beforehand.
    return { { "type", "enterprise" }, { "version", kSandboxUpgradeVersion },
        { "versionDisplayString", kSandboxUpgradeVersionDisplay }, { "releaseNotesHTML", kSandboxReleaseNotes },
        { "downloadURL", baseUrl + "/downloads/nightjar" } };
}

} // namespace

bool isSandboxUpgradeStyle(std::string_view style)
{
    return std::ranges::find(kSandboxUpgradeStyles, style) != std::end(kSandboxUpgradeStyles);
}

platform::Json sandboxUpgradeLookupData(const SandboxUpgradeLookup& lookup, const std::string& baseUrl)
{
    // Starting from an object makes the answer {} and not null when no branch has an entry.
    auto data = platform::Json::object();
    for (const auto& [branch, style] : lookup.styleByBranch) {
        if (style != "none")
            data[branch] = sandboxUpgradeEntry(style, baseUrl);
    }
    return data;
}

void installSandboxUpgrades(httplib::Server& server, DispatchService& service)
{
    // The handlers keep a reference to the service, so it must outlive the server.
    server.Post("/sandbox/upgrades", [&service](const httplib::Request& req, httplib::Response& res) {
        const std::string style = req.get_param_value("style");
        const std::string branch = req.has_param("branch") ? req.get_param_value("branch") : std::string("main");
        // A missing style reads as an empty string, which is not in the list; a missing branch
        // means "main", but one sent empty is refused.
        if (!isSandboxUpgradeStyle(style) || branch.empty()) {
            res.status = 400;
            res.set_content(platform::Json { { "error", "style must be none, current, upgrade or internal" } }.dump(),
                "application/json");
            return;
        }
        service.setUpgradeLookup(branch, style);
        res.set_content(platform::Json { { branch, style } }.dump(), "application/json");
    });
    server.Get("/sandbox/upgrades", [&service](const httplib::Request&, httplib::Response& res) {
        res.set_content(service.upgradeLookups().dump(), "application/json");
    });
    // The pattern admits lower-case letters and hyphens only, so the matched name goes into the
    // page without HTML escaping.
    server.Get(R"(/downloads/([a-z-]+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<html><body><h1>" + req.matches[1].str() + "</h1><p>The build would install from here.</p></body></html>",
            "text/html");
    });
}

} // namespace tavo::sandbox
