#pragma once

// What the sign-up screens reach above their folder: the root container, which takes a signed-up
// rider's record (the e-mail kept, the photo uploaded) and ends a cancelled sign-up (the session
// cleared, the welcome screen shown). The root container fills it when it is made; a test fills it
// with recorders. Unset, a call logs its name once and does nothing. Main thread only.
//
//   RQSignUpSeam::shared().signupWithAccountInfo(account);

#include "platform/foundation/Seam.h"

#include <memory>

namespace rider {

class RQAccountInfo;

struct RQSignUpSeam : platform::SeamHolder<RQSignUpSeam> {
    platform::Seam<void(const std::shared_ptr<RQAccountInfo>&)> signupWithAccountInfo {
        "RQSignUpSeam.signupWithAccountInfo"
    };
    platform::Seam<void()> cancelAccountCreation { "RQSignUpSeam.cancelAccountCreation" };
};

} // namespace rider
