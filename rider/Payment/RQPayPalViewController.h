#pragma once

// The provider's future-payment consent for PayPal as the application sets it up: cards are not
// taken there, the merchant is "Tavo" with its privacy policy and user agreement pages, and the
// provider works in its "live" environment. Its class operations serve the whole application:
// whether PayPal is offered at all, and the correlation id that goes with PayPal payments. The
// presenter is the consent delegate: it dismisses the screen on a cancel and sends the
// authorization's code to the service. Main thread only.
//
//   auto consent = RQPayPalViewController::create(weakDelegate);
//   presentViewController(consent, platform::Animated::Yes);

#include "platform/web/PayPalConsent.h"
#include "rider/UI/RQAnalyticsViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQPayPalViewController final : public platform::PayPalConsentViewController, public RQAnalyticsizing {
public:
    static constexpr const char* kEnvironment = "live";

    // initWithDelegate: the provider set up and pre-connected, the screen configured.
    static std::shared_ptr<RQPayPalViewController> create(std::weak_ptr<platform::PayPalConsentDelegate>);
    RQPayPalViewController(platform::PayPalConsentConfiguration, std::weak_ptr<platform::PayPalConsentDelegate>);

    // The provider's correlation id of the application in "live".
    static std::string applicationCorrelationID();
    // Whether the device locale's country is one where PayPal is offered.
    static bool supportsPayPal();

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "paypal"; }
    // platform::ViewController: a page view of "paypal" first.
    void viewDidAppear(bool animated) override;
};

} // namespace rider
