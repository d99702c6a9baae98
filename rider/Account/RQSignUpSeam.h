#pragma once

// What the sign-up screens reach above their folder: the root container, which takes a signed-up
// rider's record (the e-mail kept, the photo uploaded) and ends a cancelled sign-up (the session
// cleared, the welcome screen shown). The root container fills it when it is made; a test fills it
// with recorders. Unset, a call logs its name once and does nothing. Main thread only.
//
//   RQSignUpSeam::shared().signupWithAccountInfo(account);

#include "platform/foundation/Seam.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ViewController;
}

namespace rider {

class RQAccountInfo;
class RQModalViewController;

// What the promotion-code screen hands back: the code, its value text, the inviter's first name
// and picture address.
using RQPromoCodeSubmitted = std::function<void(const std::string& code, const std::string& valueString,
    const std::string& inviterFirstName, const std::optional<std::string>& inviterPictureURL)>;

struct RQSignUpSeam : platform::SeamHolder<RQSignUpSeam> {
    platform::Seam<void(const std::shared_ptr<RQAccountInfo>&)> signupWithAccountInfo {
        "RQSignUpSeam.signupWithAccountInfo"
    };
    platform::Seam<void()> cancelAccountCreation { "RQSignUpSeam.cancelAccountCreation" };
    // A session with the social identity: `opened` with its access token, or `failed`.
    platform::Seam<void(std::function<void(const std::string& accessToken)> opened, std::function<void()> failed)>
        openFacebookSession { "RQSignUpSeam.openFacebookSession" };
    // The promotion-code screen in its validate-only mode; the presenter is its modal delegate and
    // dismisses it.
    platform::Seam<std::shared_ptr<RQModalViewController>(RQPromoCodeSubmitted)> makePromoCodeViewController {
        "RQSignUpSeam.makePromoCodeViewController"
    };
    // The list of legal pages for `pageMask` (2 terms, 4 privacy), pushed by the sign-up screens.
    platform::Seam<std::shared_ptr<platform::ViewController>(int pageMask)> makeLegalViewController {
        "RQSignUpSeam.makeLegalViewController"
    };
};

} // namespace rider
