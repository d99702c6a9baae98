#pragma once

// What the guest contact form tells its presenter, the request screen: the rider cancelled, or
// confirmed with the three texts as they stand in the fields. The form lives in the application
// folder; the request screen answers through this interface. Main thread only.

#include <string>

namespace platform {
class ViewController;
}

namespace rider {

class RQAddContactInfoViewControllerDelegate {
public:
    virtual ~RQAddContactInfoViewControllerDelegate() = default;
    virtual void addContactInfoViewControllerDidCancel(platform::ViewController& screen) = 0;
    virtual void addContactInfoViewControllerDidConfirm(
        platform::ViewController& screen, const std::string& name, const std::string& email, const std::string& phoneNumber)
        = 0;
};

} // namespace rider
