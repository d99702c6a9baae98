#pragma once

// The service's copyright notice for the device's country. Main thread only.
//
//   navigation->pushViewController(RQCopyrightViewController::create(), platform::Animated::Yes);

#include "rider/Legal/RQWebViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQCopyrightViewController final : public RQWebViewController {
public:
    static std::shared_ptr<RQCopyrightViewController> create();
    // The row title of the legal list.
    static std::string localizedScreenName();
    // The page's address on the service's web site.
    static std::string contentURL();
    void viewDidLoad() override;

protected:
    void updateStrings() override;
};

} // namespace rider
