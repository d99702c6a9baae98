#pragma once

// What the payment screens ask of the application's main window, which sits above them: its
// loading panel while a payment request runs, the one-second flash of its outcome, and where the
// account menu stands in a navigation stack (adding a card can be refused in a way that sends the
// rider back there). The composition fills it; an empty seam is logged, shows nothing and finds
// no account menu.
//
//   auto& window = RQPaymentWindowSeam::shared();
//   window.showLoading(localized("saving"));
//   ... window.hideLoading(); window.flashMessage(localized("success"), kRQPaymentFlashSuccess);

#include "platform/foundation/Seam.h"

#include <memory>
#include <string>

namespace platform {
class ViewController;
}

namespace rider {

// The loading panel's flash styles: the success and the failure icon.
inline constexpr int kRQPaymentFlashSuccess = 1;
inline constexpr int kRQPaymentFlashFailure = 2;

struct RQPaymentWindowSeam : platform::SeamHolder<RQPaymentWindowSeam> {
    platform::Seam<void(const std::string& text)> showLoading { "RQPaymentWindowSeam.showLoading" };
    platform::Seam<void()> hideLoading { "RQPaymentWindowSeam.hideLoading" };
    // The text with the style's icon, gone after one second.
    platform::Seam<void(const std::string& text, int style)> flashMessage { "RQPaymentWindowSeam.flashMessage" };
    // Whether `screen` is the account menu's screen.
    platform::Seam<bool(const platform::ViewController& screen)> isAccountMenuScreen {
        "RQPaymentWindowSeam.isAccountMenuScreen"
    };
};

} // namespace rider
