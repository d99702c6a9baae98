#pragma once

// The list of legal pages its opener asks for, by the bits of RQLegalInfoType, in one fixed
// order: copyright, terms, privacy, software licences, regional notices, zero-tolerance policy.
// Unknown bits are ignored; a mask without known bits gives an empty list. A tap pushes the
// row's page. Coming into view it hides the request screen behind the panel completely. Main
// thread only.
//
//   navigation->pushViewController(RQLegalViewController::create(kRQLegalInfoTypeTerms | kRQLegalInfoTypePrivacy),
//       platform::Animated::Yes);

#include "rider/Legal/RQLegalInfoType.h"
#include "rider/Legal/RQLegalListViewController.h"

#include <memory>
#include <vector>

namespace rider {

class RQLegalViewController final : public RQLegalListViewController {
public:
    static std::shared_ptr<RQLegalViewController> create(unsigned infoType);
    explicit RQLegalViewController(unsigned infoType);

    // The pages of `infoType`, in the list's order.
    static std::vector<RQLegalInfoScreen> legalInfoScreensForInfoType(unsigned infoType);
    const std::vector<RQLegalInfoScreen>& legalInfoScreens() const { return rows(); }

    std::optional<std::string> analyticsImpressionEventName() const override { return "legal"; }
    void viewWillAppear(bool animated) override;
};

} // namespace rider
