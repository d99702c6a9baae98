#pragma once

// The payment screens as the application composes them: the confirm screen's payment row opens
// the payment picker with the request's choice; the screens of later work that the payment menu
// and the picker open stand in by name until they exist (a modal one closes like any modal screen,
// a pushed one has a back button); and the account menu's payment row opens the payment menu.
// Main thread only.
//
//   rider::RQInstallPaymentScreens();   // at composition
//   rider::RQOpenPaymentMenu(*menu);    // the account menu's payment row

namespace platform {
class ViewController;
}

namespace rider {

// Fills the confirm screen's seams of the picker and of an expired card's editor, and the payment
// screens' stand-ins.
void RQInstallPaymentScreens();

// Pushes the payment menu onto `menu`'s navigation and moves the request screen out of the way.
void RQOpenPaymentMenu(platform::ViewController& menu);

} // namespace rider
