#pragma once

// What the pushed and the modal promotion screens share: where the entry view sits, the two
// requests to the service, and the texts a refusal or a failure shows. Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/graphics/Geometry.h"
#include "rider/Networking/RQDispatchResponse.h"

#include <functional>
#include <optional>
#include <string>

namespace rider {

struct RQPromotionAnswer;

namespace RQPromoCodeEntry {

// The refusal and success flashes stay 3 s unless tapped.
inline constexpr platform::Duration kLongFlashDuration = std::chrono::seconds(3);
inline constexpr int kModeValidate = 0;
inline constexpr int kModeApply = 1;

// Between the title bar and a 216-point keyboard, the full width of a `size` view.
platform::Rect entryFrame(const platform::Size& size);

// Applies `code` to the rider's account (kModeApply) or only has the service check it.
void send(int mode, const std::string& code, bool confirmed, RQDispatchBlock success, RQDispatchBlock failure);

// The window's loading panel goes.
void hideLoading();

// send() for a screen: the answer goes to `answered` or `failed` while the screen lives; a screen
// gone meanwhile still has the loading panel taken away.
template <class Screen>
void sendFor(Screen& screen, int mode, const std::string& code, bool confirmed,
    void (Screen::*answered)(const RQDispatchResponse&), void (Screen::*failed)(const RQDispatchResponse&))
{
    const auto deliver = [weak = screen.template weakAs<Screen>()](void (Screen::*to)(const RQDispatchResponse&)) {
        return [weak, to](const RQDispatchResponse& response) {
            if (auto self = weak.lock())
                (self.get()->*to)(response);
            else
                hideLoading();
        };
    };
    send(mode, code, confirmed, deliver(answered), deliver(failed));
}

// The text a failed request shows: the service's "message", else the localized "error" (also when
// nothing came back from the service at all).
std::string failureText(const RQDispatchResponse&);

// The refusal's own text when it is a non-empty string, else the localized "error".
std::string refusalText(const RQPromotionAnswer&);

} // namespace RQPromoCodeEntry

} // namespace rider
