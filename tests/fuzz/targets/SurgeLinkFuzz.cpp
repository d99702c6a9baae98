/*
 * Builds a navigation from the input, its first byte giving the type and origin and the rest the
 * URL, and asks the surge screen what to do with it. The chosen action is then held against the
 * URL's scheme, the navigation type and the page-load flag.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Url.h"
#include "platform/web/WebView.h"
#include "rider/Request/RQSurgeBackupWebViewController.h"

#include <string>

namespace tavo::fuzz {

using SurgeLinkAction = rider::RQSurgeBackupWebViewController::LinkAction;

int fuzzSurgeLink(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: the navigation's type and whether the screen itself loads the page.
    const auto type = static_cast<platform::WebNavigationType>(data[0] % 4);
    // Bit 0x10 adds 16, a multiple of 4, so it leaves the type alone: 0x02 and 0x12 both give type
    // 2, without and with a page load.
    const bool pageLoad = (data[0] & 0x10) != 0;
    const std::string url(reinterpret_cast<const char*>(data + 1), size - 1);

    const auto action = rider::RQSurgeBackupWebViewController::linkActionForNavigation(url, type, pageLoad);
    const auto parsed = platform::Url::parse(url);
    // A URL that does not parse counts as not native, so it must not lead to a screen action.
    const bool native = parsed && platform::asciiLowercase(parsed->scheme()) == "native";
    const bool screenAction = action == SurgeLinkAction::Accept || action == SurgeLinkAction::Cancel
        || action == SurgeLinkAction::ShowFareEstimate || action == SurgeLinkAction::ShowSobrietyTest
        || action == SurgeLinkAction::Ignore;
    // The screen's actions come from native links alone, and native links never load or leave.
    FUZZ_CHECK(screenAction == native, "a screen action for a link that is not native, or the reverse: " + url);
    if (action == SurgeLinkAction::OpenOutside) {
        FUZZ_CHECK(type == platform::WebNavigationType::LinkClicked, "opened outside without a touch: " + url);
        FUZZ_CHECK(platform::WebView::isExternallyOpenable(url), "opened outside a link that is not web or mail: " + url);
    }
    // Loading in place needs both conditions; a touched link does not qualify even with the
    // page-load flag set.
    if (action == SurgeLinkAction::LoadInPlace) {
        FUZZ_CHECK(pageLoad && type == platform::WebNavigationType::Other, "the page navigated in place: " + url);
    }
    return 0;
}

} // namespace tavo::fuzz
