#pragma once

// The regional notices that apply to the rider, fixed when the list is made: the travel agency's
// licence information and agreement for a rider counted as in Japan (there, or reading Japanese,
// or with a Japanese locale), the California disclosure for a rider in California, the Illinois
// insurance certificate and the Chicago TNP in the city named "chicago". A tap pushes the
// notice's page. Main thread only.
//
//   if (RQOtherNoticesViewController::shouldShow())
//       navigation->pushViewController(RQOtherNoticesViewController::create(), platform::Animated::Yes);

#include "rider/Legal/RQLegalListViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace rider {

class RQOtherNoticesViewController final : public RQLegalListViewController {
public:
    // Where the regional notices stand: what a rider is counted as being in.
    struct Region {
        bool inJapan { false };
        bool inCalifornia { false };
        bool inChicago { false };
    };
    // The rider's region now: the location's (a zero coordinate without one) and the current city.
    static Region currentRegion();
    // Whether any notice applies.
    static bool shouldShow();
    static bool shouldShow(const Region&);
    // The notices of `region`, in the list's order.
    static std::vector<RQLegalInfoScreen> noticesForRegion(const Region&);
    // The address of the Illinois certificates of insurance, a PDF document.
    static std::string insuranceCertificateURL();

    static std::shared_ptr<RQOtherNoticesViewController> create();
    static std::string localizedScreenName();
    explicit RQOtherNoticesViewController(const Region& region = currentRegion());
};

} // namespace rider
