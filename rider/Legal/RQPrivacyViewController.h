#pragma once

// The service's privacy policy for the device's country. Main thread only.
//
//   navigation->pushViewController(RQPrivacyViewController::create(), platform::Animated::Yes);

#include "rider/Legal/RQWebViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQPrivacyViewController final : public RQWebViewController {
public:
    static std::shared_ptr<RQPrivacyViewController> create();
    // The row title of the legal list.
    static std::string localizedScreenName();
    // The page's address on the service's web site.
    static std::string contentURL();

    std::optional<std::string> analyticsImpressionEventName() const override { return "privacy_policy"; }
    void viewDidLoad() override;

protected:
    void updateStrings() override;
};

} // namespace rider
