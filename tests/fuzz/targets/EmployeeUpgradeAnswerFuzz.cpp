/*
 * Parses the input as an answer offering an upgrade and asks for a decision four times over: for
 * two builds, each with and without the ability to open the other app. Every decision is taken
 * twice to show that it depends on its arguments alone, and is then checked for a usable address
 * and a fitting channel.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "rider/DeveloperScreens/RQEmployeeUpgradeCheck.h"

#include <string>

namespace tavo::fuzz {

int fuzzEmployeeUpgradeAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;
    using Kind = rider::RQEmployeeUpgradeDecision::Kind;
    // The builds differ in version, system version and receipt path, so one answer can lead to
    // different decisions.
    const rider::RQEmployeeBuild builds[] = {
        { .branchName = "main", .version = "0.1.0-1", .systemVersion = "6.8", .storeReceiptPath = "" },
        { .branchName = "main", .version = "3.2.0-10", .systemVersion = "17.0", .storeReceiptPath = "/r/sandboxReceipt" },
    };
    for (const auto& build : builds) {
        for (const bool canOpen : { false, true }) {
            const auto decision = rider::RQEmployeeUpgradeCheck::decide(*answer, build, canOpen);
            const auto again = rider::RQEmployeeUpgradeCheck::decide(*answer, build, canOpen);
            FUZZ_CHECK(decision.kind == again.kind, "a second reading differs");
            // An address the dialog may open is always a web page.
            if (decision.kind == Kind::Upgrade || decision.kind == Kind::Download) {
                // Must come before the parsing below, which reads the optional's value.
                FUZZ_CHECK(decision.downloadURL.has_value(), "an offer without an address");
                const auto url = platform::Url::parse(*decision.downloadURL);
                FUZZ_CHECK(url && (url->scheme() == "https" || url->scheme() == "http"), "a download address that is no web page");
            }
            FUZZ_CHECK(decision.kind != Kind::Redirect || canOpen, "a redirect to an app that is not there");
            // Download and Redirect may name any channel, and None needs no channel; whatever kind
            // is left must name one of the two known ones.
            FUZZ_CHECK(decision.kind == Kind::None || decision.channel == "enterprise" || decision.channel == "production"
                    || decision.kind == Kind::Download || decision.kind == Kind::Redirect,
                "an upgrade of an unknown channel");
            // Stricter than the check above: a known channel is not enough, it has to be the one
            // this build expects.
            if (decision.kind == Kind::Upgrade)
                FUZZ_CHECK(decision.channel == build.expectedChannel(), "an upgrade of another channel");
        }
    }
    return 0;
}

} // namespace tavo::fuzz
