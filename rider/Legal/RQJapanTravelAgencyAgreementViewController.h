#pragma once

// The travel agency agreement of the service in Japan, from the service's web site over HTTPS
// like every public page. Main thread only.
//
//   navigation->pushViewController(RQJapanTravelAgencyAgreementViewController::create(), platform::Animated::Yes);

#include "rider/Legal/RQWebViewController.h"

#include <memory>
#include <string>

namespace rider {

class RQJapanTravelAgencyAgreementViewController final : public RQWebViewController {
public:
    static std::shared_ptr<RQJapanTravelAgencyAgreementViewController> create();
    static std::string contentURL();

    void viewDidLoad() override;
};

} // namespace rider
