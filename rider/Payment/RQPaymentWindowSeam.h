#pragma once

// What the payment screens reach above their own folder: the main window's loading panel and its
// one-second flash, the network error alert, the panel container that hides its foreground screen
// while a card is edited, and where the account menu stands in a navigation stack (adding a card
// can be refused in a way that sends the rider back there). The composition fills each from the
// application's window; a test fills them with recorders. An unset slot logs its name once and does nothing, so a screen never
// waits on a panel that is not there. Main thread only.
//
//   auto& seam = RQPaymentWindowSeam::shared();
//   seam.showLoading(localized("deleting"));
//   ...
//   seam.hideLoading();
//   seam.flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);

#include "platform/foundation/Clock.h"
#include "platform/foundation/Seam.h"

#include <string>

namespace platform {
class ViewController;
}

namespace rider {

// Flash styles of the main window: the success and the failure icon.
inline constexpr int kRQPaymentFlashStyleSuccess = 1;
inline constexpr int kRQPaymentFlashStyleFailure = 2;

struct RQPaymentWindowSeam : platform::SeamHolder<RQPaymentWindowSeam> {
    platform::Seam<void(const std::string& text)> showLoading { "RQPaymentWindowSeam.showLoading" };
    platform::Seam<void()> hideLoading { "RQPaymentWindowSeam.hideLoading" };
    platform::Seam<void(const std::string& text, int style)> flashMessage { "RQPaymentWindowSeam.flashMessage" };
    // A flash that stays for `duration` at the window's middle; a tap ends it early only when
    // `tapToDismiss`.
    platform::Seam<void(const std::string& text, int style, platform::Duration duration, bool tapToDismiss)>
        flashMessageForDuration { "RQPaymentWindowSeam.flashMessageForDuration" };
    // The network error alert, titled "network_error", without a message.
    platform::Seam<void()> showNetworkErrorAlert { "RQPaymentWindowSeam.showNetworkErrorAlert" };
    platform::Seam<void(bool animated)> hideForegroundViewControllerCompletely {
        "RQPaymentWindowSeam.hideForegroundViewControllerCompletely"
    };
    platform::Seam<void(bool animated)> showForegroundViewControllerPartially {
        "RQPaymentWindowSeam.showForegroundViewControllerPartially"
    };
    // Whether `screen` is the account menu's screen.
    platform::Seam<bool(const platform::ViewController& screen)> isAccountMenuScreen {
        "RQPaymentWindowSeam.isAccountMenuScreen"
    };
};

} // namespace rider
