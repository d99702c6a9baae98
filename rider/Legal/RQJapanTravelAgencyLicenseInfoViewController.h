#pragma once

// The licence information of the service's travel agency in Japan: a page the application
// carries ("japan-travel-agency-license-information.html"). Main thread only.
//
//   navigation->pushViewController(RQJapanTravelAgencyLicenseInfoViewController::create(), platform::Animated::Yes);

#include "rider/Legal/RQWebViewController.h"

#include <memory>

namespace rider {

class RQJapanTravelAgencyLicenseInfoViewController final : public RQWebViewController {
public:
    static std::shared_ptr<RQJapanTravelAgencyLicenseInfoViewController> create();

    void viewDidLoad() override;
};

} // namespace rider
