#pragma once

// The service's own web pages for a surge and for a product's confirmation: plain HTML with an
// inline style sheet (the client loads them without a base URL, so they carry their look with
// them), laid out for a phone 375 points wide. Their buttons are "native://" links that the
// client turns into its own actions.
//
//   SurgePageValues values { .multiplier = "1.8", .fareId = "8812", .expiresInSeconds = 120 };
//   surge["webView"] = { { "id", "surge-8812" }, { "html", surgePageHtml(values) } };
//
// Values are escaped for HTML; the functions are pure and thread-safe.

#include <optional>
#include <string>
#include <string_view>

namespace tavo::sandbox {

// The links the pages hold.
inline constexpr const char* kSurgeAcceptLink = "native://accept_surge";
inline constexpr const char* kSurgeCancelLink = "native://cancel_button_tap";
inline constexpr const char* kSurgeFareEstimateLink = "native://show_fare_estimate";
inline constexpr const char* kSurgeSobrietyTestLink = "native://show_sobriety_test";
inline constexpr const char* kConfirmActionLink = "native://confirm_action";

// Where the sandbox serves the pages' style sheet, for pages that link it rather than carry it.
inline constexpr const char* kWebPagesStylesheetPath = "/web/pages.css";

struct SurgePageValues {
    // As the rider reads it and types it in the sobriety test ("1.8"); shown with an "x".
    std::string multiplier;
    // The surge's fare id, shown small at the foot of the page.
    std::string fareId;
    // How long the rate is held; none for a rate without an expiry.
    std::optional<int> expiresInSeconds;
    // Offer the sobriety test link instead of the plain accept link.
    bool sobrietyTest { false };
};

struct ConfirmationPageValues {
    std::string productName; // "tavoX"
    std::string note; // a line under the product's name; none shown when empty
};

std::string surgePageHtml(const SurgePageValues&);
std::string confirmationPageHtml(const ConfirmationPageValues&);
// The style sheet both pages carry inline, served as it is at kWebPagesStylesheetPath.
const std::string& webPagesCss();
// `text` as it stands in a page's text or an attribute: &, <, >, " and ' escaped.
std::string escapedForWebPage(std::string_view text);

} // namespace tavo::sandbox
