#pragma once

// What the promotion screens reach above their folder: the main window's loading panel and its
// flashes. The composition fills each from the application's window; an unset slot logs its name
// once and does nothing (a flash that never shows then never tells its dismiss block either).
// Main thread only.
//
//   auto& window = RQPromotionsWindowSeam::shared();
//   window.showLoading(localizedCapitals("loading"));
//   window.flashMessageForDuration(text, kRQPromotionsFlashStyleSuccess, 3s, true, [] { ... });

#include "platform/foundation/Clock.h"
#include "platform/foundation/Seam.h"

#include <functional>
#include <string>

namespace rider {

// Flash styles of the main window: the success and the failure icon.
inline constexpr int kRQPromotionsFlashStyleSuccess = 1;
inline constexpr int kRQPromotionsFlashStyleFailure = 2;

struct RQPromotionsWindowSeam : platform::SeamHolder<RQPromotionsWindowSeam> {
    platform::Seam<void(const std::string& text)> showLoading { "RQPromotionsWindowSeam.showLoading" };
    platform::Seam<void()> hideLoading { "RQPromotionsWindowSeam.hideLoading" };
    // The window's short (one-second) flash.
    platform::Seam<void(const std::string& text, int style)> flashMessage { "RQPromotionsWindowSeam.flashMessage" };
    // A flash that stays for `duration`, ended early by a tap when `tapToDismiss`; `dismissed`
    // runs once it has gone.
    platform::Seam<void(const std::string& text, int style, platform::Duration duration, bool tapToDismiss,
        std::function<void()> dismissed)>
        flashMessageForDuration { "RQPromotionsWindowSeam.flashMessageForDuration" };
};

} // namespace rider
