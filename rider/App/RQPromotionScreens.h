#pragma once

// The promotion screens as the application composes them: the account menu's promotions screen,
// the promotion code modal that the payment screens, the confirm step and the sign-up open (each
// presenter hears the accepted code its own way), a guest's promotion code alert on the confirm
// step, the main window's loading and flashes for them, and the share-your-ride destination step
// of the trip actions. Main thread only.
//
//   rider::RQInstallPromotionScreens();   // at composition

#include "rider/Account/RQSignUpSeam.h"

#include <memory>

namespace rider {

class RQModalViewController;

void RQInstallPromotionScreens();

// The sign-up's promotion code modal: it only checks the code (mode 0) and hands it to `submitted`.
std::shared_ptr<RQModalViewController> RQMakeSignUpPromoCodeViewController(RQPromoCodeSubmitted submitted);

} // namespace rider
