#pragma once

// The lowest base of the rider's screens: each screen instance registers one impression event,
// the first time it is on screen with a name to give. A screen names itself by overriding
// analyticsImpressionEventName() (lowercase words joined by underscores, "sign_in"); one whose
// name depends on its state computes it on each call and calls logImpression() when it changes,
// though only the first name an instance had is ever registered. Overrides of viewDidAppear and
// viewDidDisappear call the base. Main thread only.
//
//   class ReceiptController : public rider::RQViewController {
//       std::optional<std::string> analyticsImpressionEventName() const override { return "receipt"; }
//   };

#include "platform/ui/ViewController.h"

#include <optional>
#include <string>

namespace rider {

// What a screen that records impressions answers: the name of its impression, none for none.
class RQAnalyticsizing {
public:
    virtual ~RQAnalyticsizing() = default;
    virtual std::optional<std::string> analyticsImpressionEventName() const = 0;
};

class RQAnalyticsViewController : public platform::ViewController, public RQAnalyticsizing {
public:
    // Registers the impression when the screen is visible, has not registered one yet and now
    // has a name other than the last one it registered.
    void logImpression();
    // None in the base.
    std::optional<std::string> analyticsImpressionEventName() const override { return std::nullopt; }

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    bool impressionLogged() const { return m_impressionLogged; }
    bool isVisible() const { return m_isVisible; }
    const std::optional<std::string>& lastPageName() const { return m_lastPageName; }

private:
    bool m_impressionLogged { false };
    bool m_isVisible { false };
    std::optional<std::string> m_lastPageName;
};

} // namespace rider
