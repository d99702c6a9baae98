#pragma once

// The rider application's description of itself: the type "client" and the build version.
// Main thread only.

#include "rider/Models/RQAppVersion.h"

#include <memory>
#include <string>

namespace rider {

class RQAppVersionRider final : public RQAppVersion {
public:
    RQAppVersionRider();
    ~RQAppVersionRider() override;

    std::string appType() const override;
};

// The application's version object, made once and never none.
std::shared_ptr<RQAppVersion> RQSharedAppVersionRider();

} // namespace rider
