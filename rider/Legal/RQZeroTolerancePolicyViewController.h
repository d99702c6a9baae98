#pragma once

// The service's zero-tolerance policy, offered in the legal list while the current trip falls
// under it. Main thread only.
//
//   navigation->pushViewController(RQZeroTolerancePolicyViewController::create(), platform::Animated::Yes);

#include "rider/Legal/RQWebViewController.h"

#include <memory>
#include <string>

namespace rider {

class RQZeroTolerancePolicyViewController final : public RQWebViewController {
public:
    static std::shared_ptr<RQZeroTolerancePolicyViewController> create();
    static std::string localizedScreenName();
    static std::string contentURL();

    void viewDidLoad() override;
};

} // namespace rider
