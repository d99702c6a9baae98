#pragma once

// The look that depends on where the rider is: the title bar's logo, in its mainland Chinese,
// traditional Chinese or international form. The picture is chosen again only once nobody holds
// the last one, so a rider who crossed into another region sees the other logo on the next title
// bar made after that. (Named pictures stay in the platform's picture cache for the run, so in
// practice the first choice holds until the next start.) Main thread only.
//
//   logoView->setImage(RQTheme::sharedInstance()->logoImage());

#include "platform/foundation/Object.h"
#include "rider/Models/RQSingleton.h"

#include <memory>

namespace platform {
class Image;
}

namespace rider {

class RQTheme final : public platform::Object, public RQSingleton<RQTheme> {
public:
    // None when the picture is missing from the resources.
    std::shared_ptr<platform::Image> logoImage();

private:
    std::weak_ptr<platform::Image> m_logoImage;
};

} // namespace rider
