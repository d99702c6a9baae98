/*
 * Builds one HTML text from two sources, the bundled licences file and the map's attribution, and
 * gives it to the web view as a string instead of an address. The bundled file goes in as it is,
 * while the attribution is escaped first.
 */
#include "rider/Legal/RQLicensesViewController.h"

#include "rider/Map/RQMapTiles.h"
#include "rider/Models/RQLocalizationRider.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/map/TileSource.h"

namespace rider {

namespace {

// The map's licence is plain text: markup in it shows as written.
std::string licensesEscapedHTML(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the bytes, so the "&" of an escape just written is not escaped again: "a & b"
    // becomes "a &amp; b". Quotes stay as they are, which suits text between tags but not
    // attribute values.
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::shared_ptr<RQLicensesViewController> RQLicensesViewController::create()
{
    return std::make_shared<RQLicensesViewController>();
}

std::string RQLicensesViewController::localizedScreenName()
{
    return localized("software_licenses");
}

std::string RQLicensesViewController::contentHTML()
{
    auto html = platform::Bundle::main().readResource("licenses", "html");
    // A missing file is only logged; the page then holds the map's part alone.
    if (!html)
        platform::log("RQLicensesViewController: the licences page is missing from the resources");
    std::string page = html.value_or(std::string());
    const auto tiles = RQMapTiles::sharedSource();
    page += "<h3>" + std::string(kMapComponentName) + "</h3>";
    // Without a tile source the paragraph is there but empty.
    page += "<p style=\"word-wrap: break-word;\">" + licensesEscapedHTML(tiles ? tiles->attribution() : std::string()) + "</p>";
    return page;
}

void RQLicensesViewController::viewDidLoad()
{
    RQWebViewController::viewDidLoad();
    setUpTitleBar(localized("software_licenses"));
    loadHTMLString(contentHTML(), std::nullopt);
}

} // namespace rider
