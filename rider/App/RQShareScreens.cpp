#include "rider/App/RQShareScreens.h"

#include "rider/Account/RQFacebookZero.h"
#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/Promotions/RQShareController.h"
#include "rider/Promotions/RQShareControllerSeam.h"
#include "rider/Promotions/RQShareViewController.h"
#include "rider/Request/RQRequestScreenSeam.h"

namespace rider {

void RQInstallShareScreens()
{
    RQRequestScreenSeam::shared().makeShareController = [](const std::shared_ptr<platform::ViewController>& screen) {
        auto controller = RQShareController::create();
        controller->setPresentingViewController(screen);
        return std::static_pointer_cast<platform::Object>(controller);
    };
    RQAccountMenuScreensSeam::shared().makeShareViewController
        = [] { return std::static_pointer_cast<platform::ViewController>(RQShareViewController::create()); };
    RQShareControllerSeam::shared().facebookShareDeeplink
        = [](const std::string& url, const std::string& title, const std::string& description) {
              return RQFacebookZero::sharedInstance()->shareDeeplinkWithURL(url, title, description);
          };
}

} // namespace rider
