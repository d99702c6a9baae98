/*
 * Composes in-app messages as JSON with HTML inside, shortens those a client already holds, and
 * serves the endpoints around them. The stock endpoint builds its set with the sandbox's current
 * address and hands each message to the dispatch service; shortening is a separate pure function
 * over a published list and one client message. Links inside the messages lead back to pages
 * served here. Petition signatures are the only state this class keeps, and a mutex guards them
 * because the server can run handlers on several threads.
 */
#include "sandbox/SandboxMessages.h"

#include "sandbox/DispatchService.h"

#include <httplib.h>

namespace tavo::sandbox {

using platform::Json;

namespace {

constexpr const char* kSandboxMessagesPageStyle
    = "<style>body{margin:0;font-family:sans-serif}a{color:#1fbad6;text-decoration:none}</style>";

// The height includes the padding (border-box), and taller content is cut off rather than
// scrolled, so longer text needs a larger height. The background and body are inserted as given,
// which lets callers pass markup.
std::string sandboxMessagePage(int height, const std::string& background, const std::string& body)
{
    return std::string("<html><head>") + kSandboxMessagesPageStyle + "</head><body><div style=\"height:"
        + std::to_string(height) + "px;background:" + background
        + ";padding:0 16px;box-sizing:border-box;overflow:hidden\">" + body + "</div></body></html>";
}

// Pages built here share one height, 150, so moving between the pages of a module doesn't call for
// a different size. The link argument is a whole paragraph of markup, not an address.
std::string sandboxPagingPage(const std::string& title, const std::string& text, const std::string& link)
{
    return sandboxMessagePage(150, "#ffffff",
        "<p style=\"margin:0;padding-top:14px;font-size:17px;color:#1c1c22\"><b>" + title
            + "</b></p><p style=\"margin:6px 0 0;font-size:14px;color:#4b4b52\">" + text + "</p>" + link);
}

// The pages that the stock messages' browser links open.
std::optional<std::string> sandboxLinkedPage(const std::string& name)
{
    if (name == "offer")
        return "<html><head><title>Spring rides</title>" + std::string(kSandboxMessagesPageStyle)
            + "</head><body style=\"margin:16px\"><h2>Spring rides</h2><p>Ride for less to the waterfront every weekend "
              "this spring.</p><p><a href=\"/messages/pages/details\">How it works</a></p></body></html>";
    if (name == "details")
        return "<html><head><title>How it works</title>" + std::string(kSandboxMessagesPageStyle)
            + "</head><body style=\"margin:16px\"><h2>How it works</h2><p>Pick the Ferry Building as your pickup and the "
              "discount comes off your fare.</p></body></html>";
    return std::nullopt;
}

} // namespace

// Gives one entry per published message, in the published order. If "cachedMessages" or its
// "eTags" is missing or isn't an object, the pointer stays null and every message goes out in
// full.
Json sandboxMessagesForPing(const Json& published, const Json& clientMessage)
{
    const Json* eTags = nullptr;
    if (auto cached = clientMessage.find("cachedMessages"); cached != clientMessage.end() && cached->is_object())
        if (auto tags = cached->find("eTags"); tags != cached->end() && tags->is_object())
            eTags = &*tags;
    Json messages = Json::array();
    for (const auto& message : published) {
        const auto id = message.find("id");
        const auto eTag = message.find("eTag");
        // A message without a string "id" or without an "eTag" can't be matched and is sent whole.
        if (eTags && id != message.end() && id->is_string() && eTag != message.end()) {
            const auto reported = eTags->find(id->get<std::string>());
            // JSON values are compared, so types count: for a published eTag 1, a reported 1
            // leaves just {"id": "sandbox-spring"}, while 2 or the string "1" brings the full
            // message.
            if (reported != eTags->end() && *reported == *eTag) {
                messages.push_back(Json { { "id", *id } });
                continue;
            }
        }
        messages.push_back(message);
    }
    return messages;
}

std::vector<Json> sandboxStockMessages(const std::string& baseUrl)
{
    const std::string pickup = "native://set_location?pickupNickname=Ferry%20Building&pickupLatitude=37.7955"
                               "&pickupLongitude=-122.3937&vehicleViewID=8";
    // The page's address is a parameter inside another link, so it is percent-encoded; otherwise
    // its own reserved characters could be read as parts of the outer link.
    const std::string browser = "native://open_url_in_internal_browser?url="
        + httplib::detail::encode_query_param(baseUrl + "/messages/pages/offer");
    // Here the encoded value is a sentence with the address in it, so its spaces and colon need
    // encoding too.
    const std::string share = "native://share_email?subject=Spring%20rides&body="
        + httplib::detail::encode_query_param("Ride for less to the waterfront: " + baseUrl + "/messages/pages/offer");
    // The "{{client.firstName}}" token stays literal in the JSON; nothing on this side replaces
    // it.
    const std::string header = sandboxMessagePage(56, "#1fbad6",
        "<p style=\"margin:0;padding-top:18px;font-size:17px;color:#ffffff\"><b>Hello, {{client.firstName}}</b></p>");
    const std::string footer = sandboxMessagePage(64, "#f4f4f6",
        "<p style=\"margin:0;padding-top:12px;font-size:14px\"><a href=\"" + pickup
            + "\">Ride from the Ferry Building</a></p><p style=\"margin:6px 0 0;font-size:13px\"><a href=\"" + browser
            + "\">Read more</a> &middot; <a href=\"native://sign_tavo_change_petition?id=7\">Sign the petition</a></p>");
    // The three modules are header, pages and footer, in that order. Several strings in one
    // "content" are the pages of that module, so "number_of_pages=2" on the third leads back to
    // the first; adding a page means adjusting that number. When the content changes, "eTag" must
    // change as well, or a client that reports 1 is sent only the id. Json::array states that the
    // modules are a list, where bare braces would leave the library to infer list or object from
    // their contents.
    Json spring = {
        { "id", "sandbox-spring" },
        { "eTag", 1 },
        { "vehicleViewId", 8 },
        { "messageProps", { { "tapDestination", baseUrl + "/messages/pages/offer" } } },
        { "displayProps", { { "showAsModalOverRequestView", true }, { "showVehicleViewCallout", false } } },
        { "modules",
            Json::array({
                { { "content", { header } },
                    { "displayProps", { { "showNativeOpenCloseButton", true },
                                          { "nativeOpenCloseButtonColor", { { "red", 1 }, { "green", 1 }, { "blue", 1 }, { "alpha", 1 } } } } } },
                { { "content",
                      { sandboxPagingPage("Spring rides", "Ride for less to the waterfront every weekend.",
                            "<p style=\"margin:8px 0 0;font-size:14px\"><a href=\"native://next_page\">Next</a></p>"),
                          sandboxPagingPage("Pick up at the pier", "Choose the Ferry Building as your pickup.",
                              "<p style=\"margin:8px 0 0;font-size:14px\"><a href=\"native://next_page\">One more</a></p>"),
                          sandboxPagingPage("Sign for the pier stop", "Ask for a pickup lane at the pier.",
                              "<p style=\"margin:8px 0 0;font-size:14px\"><a href=\"native://previous_page?number_of_pages=2\">"
                              "Back to the start</a></p><p style=\"margin:6px 0 0;font-size:14px\"><a href=\""
                                  + share + "\">Tell a friend</a> &middot; <a href=\"native://show_fare_split_modal\">"
                                            "Split your fare</a></p>") } },
                    { "displayProps", { { "showPageControlIndicator", true },
                                          { "pageControlIndicatorCurrentPageTintColor",
                                              { { "red", 0.12 }, { "green", 0.73 }, { "blue", 0.84 }, { "alpha", 1 } } } } } },
                { { "content", { footer } } },
            }) },
    };
    // Two messages for the messages drawer only: one that opens in place with its header and
    // sets a pickup at the stadium, one that opens as its body alone.
    const std::string stadiumPickup = "native://set_location?pickupNickname=Stadium%20Gate%20A&pickupLatitude=37.7786"
                                      "&pickupLongitude=-122.3893&vehicleViewID=8";
    // "showInDrawer" true with "showAsModalOverRequestView" false is what sets this apart from the
    // spring message. There is one page, so it has neither a page indicator nor paging links.
    Json stadium = {
        { "id", "sandbox-stadium" },
        { "eTag", 1 },
        { "displayProps", { { "showInDrawer", true }, { "showAsModalOverRequestView", false } } },
        { "modules",
            Json::array({
                { { "content", { sandboxMessagePage(56, "#2b2d3c",
                                   "<p style=\"margin:0;padding-top:18px;font-size:17px;color:#ffffff\"><b>Game night rides</b></p>") } },
                    { "displayProps", { { "showNativeOpenCloseButton", true },
                                          { "nativeOpenCloseButtonColor", { { "red", 1 }, { "green", 1 }, { "blue", 1 }, { "alpha", 1 } } } } } },
                { { "content", { sandboxPagingPage("Skip the parking", "A pickup lane waits at Gate A after every home game.",
                                   "<p style=\"margin:8px 0 0;font-size:14px\"><a href=\"" + stadiumPickup
                                       + "\">Ride from Gate A</a></p>") } } },
            }) },
    };
    // "showHeaderOnFullScreen" false asks for the body alone. The header module is still supplied,
    // and the body repeats the title so that it reads complete without it.
    Json lateNight = {
        { "id", "sandbox-late-night" },
        { "eTag", 1 },
        { "displayProps", { { "showInDrawer", true }, { "showAsModalOverRequestView", false }, { "showHeaderOnFullScreen", false } } },
        { "modules",
            Json::array({
                { { "content", { sandboxMessagePage(56, "#5a3a8c",
                                   "<p style=\"margin:0;padding-top:18px;font-size:17px;color:#ffffff\"><b>Late rides home</b></p>") } } },
                { { "content", { sandboxPagingPage("Late rides home", "Share your trip with a friend on every late ride.",
                                   "<p style=\"margin:8px 0 0;font-size:14px\"><a href=\"native://cancel_button_tap\">Close</a></p>") } } },
            }) },
    };
    // The stock endpoint publishes in this order.
    return { std::move(spring), std::move(stadium), std::move(lateNight) };
}

// The handlers keep references to the service and to this object, so both must outlive the
// server's use of them. The address function is copied into its handler.
void SandboxMessages::install(httplib::Server& server, DispatchService& service, std::function<std::string()> baseUrl)
{
    server.Post("/sandbox/in-app-messages/stock", [&service, baseUrl](const httplib::Request&, httplib::Response& res) {
        // The address is asked for on each request, not at installation, because the port may not
        // be bound yet when the routes are added. Each POST publishes the whole set again.
        for (const auto& message : sandboxStockMessages(baseUrl()))
            service.publishInAppMessage(message);
        res.set_content(Json { { "ok", true } }.dump(), "application/json");
    });
    // Only lower-case names reach this handler: "offer" and "details" have pages, another word
    // such as "terms" gets the 404 below.
    server.Get(R"(^/messages/pages/([a-z]+)$)", [](const httplib::Request& req, httplib::Response& res) {
        if (auto page = sandboxLinkedPage(req.matches[1])) {
            res.set_content(*page, "text/html; charset=utf-8");
            return;
        }
        res.status = 404;
    });
    server.Post("/api/signatures/", [this](const httplib::Request& req, httplib::Response& res) {
        // With exceptions turned off, malformed text yields a discarded value instead of throwing.
        // Arrays and plain values are refused as well, because setting "token" below works only on
        // an object.
        auto body = Json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            res.status = 400;
            res.set_content(Json { { "error", "the body must be a JSON object" } }.dump(), "application/json");
            return;
        }
        // The header wins over a "token" in the body; without the header, the body's own member is
        // kept as sent.
        if (req.has_header("X-Auth-Params-Token"))
            body["token"] = req.get_header_value("X-Auth-Params-Token");
        {
            // The lock covers just the append; parsing and answering happen outside it, so a slow
            // request doesn't hold up others.
            std::lock_guard lock(m_mutex);
            m_signatures.push_back(body);
        }
        res.status = 201;
        res.set_content(Json { { "ok", true } }.dump(), "application/json");
    });
    server.Get("/sandbox/petition-signatures", [this](const httplib::Request&, httplib::Response& res) {
        // signatures() takes the mutex itself, so this handler must not hold it: a std::mutex
        // can't be locked twice by one thread.
        res.set_content(Json { { "signatures", signatures() } }.dump(), "application/json");
    });
}

// Returns a copy made under the lock, so the caller can read it while new signatures arrive.
std::vector<Json> SandboxMessages::signatures() const
{
    std::lock_guard lock(m_mutex);
    return m_signatures;
}

// Clears the signatures only; messages already published stay with the dispatch service.
void SandboxMessages::reset()
{
    std::lock_guard lock(m_mutex);
    m_signatures.clear();
}

} // namespace tavo::sandbox
