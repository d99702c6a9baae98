#pragma once

// What the share controller reaches above its folder: the social network's share-dialog link,
// which the social log-in builds, and the contact picker of the fare split, in which the rider
// picks the friends a text invitation goes to. The composition fills it; a test fills it with a recorder.
// An unset seam logs its name once and answers the empty text, so the share falls back to the
// compose sheet. Main thread only.
//
//   auto link = RQShareControllerSeam::shared().facebookShareDeeplink(url, title, description);

#include "platform/foundation/Seam.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Color.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ViewController;
}

namespace rider {

struct RQShareControllerSeam : platform::SeamHolder<RQShareControllerSeam> {
    // The link that opens the network application's share dialog with `url`, its title and its
    // description.
    platform::Seam<std::string(const std::string& url, const std::string& title, const std::string& description)>
        facebookShareDeeplink { "RQShareControllerSeam.facebookShareDeeplink" };

    // What the contact picker hands over: the invitation record of every chosen friend, in the
    // picker's order, and every phone number of theirs, unformatted.
    struct PickedFriends {
        platform::Json invitationContacts = platform::Json::array();
        std::vector<std::string> mobileNumbers;
    };
    struct PickerOptions {
        std::string title;
        std::string rightButtonTitle;
        std::optional<platform::Color> rightButtonTitleColor;
        std::function<void()> cancelled;
        std::function<void(const PickedFriends&)> completed;
    };
    // The contact picker with these options; none when there is none.
    platform::Seam<std::shared_ptr<platform::ViewController>(PickerOptions)> makeAddressBookSelectionViewController {
        "RQShareControllerSeam.makeAddressBookSelectionViewController"
    };
};

} // namespace rider
