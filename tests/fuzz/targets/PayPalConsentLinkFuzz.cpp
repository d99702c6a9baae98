/*
 * Drives the PayPal consent page with one navigation built from the input and checks what it loads
 * and what it reports. The first byte picks the navigation type and the rest is the URL. The same
 * request is offered twice to one controller, while a counting delegate gathers the reports for
 * the checks after the loop.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/net/HttpRequest.h"
#include "platform/web/PayPalConsent.h"

#include <memory>
#include <string>

namespace tavo::fuzz {

namespace {

struct PayPalConsentFuzzDelegate : platform::PayPalConsentDelegate {
    int cancels = 0;
    int authorizations = 0;
    std::string code;
    void payPalConsentDidCancel(platform::PayPalConsentViewController&) override { ++cancels; }
    void payPalConsentDidAuthorize(platform::PayPalConsentViewController&, const platform::Json& authorization) override
    {
        ++authorizations;
        // at() throws on a missing key and get() on a value that is no text, so an authorization
        // of another shape is not mistaken for an empty code.
        code = authorization.at("response").at("code").get<std::string>();
    }
};

} // namespace

int fuzzPayPalConsentLink(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no type to read, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    // The remainder keeps the type within 0 to 3: a byte of 6 gives 2.
    const auto type = static_cast<platform::WebNavigationType>(data[0] % 4);
    platform::HttpRequest request;
    request.url.assign(reinterpret_cast<const char*>(data + 1), size - 1);

    auto delegate = std::make_shared<PayPalConsentFuzzDelegate>();
    auto consent = std::make_shared<platform::PayPalConsentViewController>(platform::PayPalConsentConfiguration {}, delegate);
    consent->view(); // the page's view, showing the notice: no page is configured
    // Twice: a link reports at most once.
    for (int round = 0; round < 2; ++round) {
        const bool loads = consent->webViewShouldStartLoad(*consent->webView(), request, type);
        const bool paypalLink = request.url.starts_with("native://paypal_consent");
        FUZZ_CHECK(!(loads && paypalLink), "a consent link loaded in the page: " + request.url);
        FUZZ_CHECK(!loads || type == platform::WebNavigationType::Other, "the page navigated away: " + request.url);
        FUZZ_CHECK(!loads || request.url == "about:blank" || request.url.find("://") != std::string::npos, "loaded no web page: " + request.url);
    }
    FUZZ_CHECK(delegate->authorizations <= 1 && delegate->cancels <= 1, "a report went out twice: " + request.url);
    // The counts span both rounds, so a cancel in one and an authorization in the other fails here
    // too.
    FUZZ_CHECK(delegate->authorizations + delegate->cancels <= 1, "both reports for one link: " + request.url);
    if (delegate->authorizations == 1) {
        FUZZ_CHECK(request.url.starts_with(platform::kPayPalConsentAgreeLink), "authorized by another link: " + request.url);
        FUZZ_CHECK(!delegate->code.empty(), "an empty code: " + request.url);
    }
    return 0;
}

} // namespace tavo::fuzz
