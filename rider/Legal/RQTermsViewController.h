#pragma once

// The service's terms and conditions for the device's country. The confirm step presents it by
// itself, with a close button in place of back. Main thread only.
//
//   navigation->pushViewController(RQTermsViewController::create(), platform::Animated::Yes);

#include "rider/Legal/RQWebViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQTermsViewController final : public RQWebViewController {
public:
    static std::shared_ptr<RQTermsViewController> create();
    // The row title of the legal list.
    static std::string localizedScreenName();
    // The page's address on the service's web site.
    static std::string contentURL();

    std::optional<std::string> analyticsImpressionEventName() const override { return "terms_and_conditions"; }
    void viewDidLoad() override;

protected:
    void updateStrings() override;
};

} // namespace rider
