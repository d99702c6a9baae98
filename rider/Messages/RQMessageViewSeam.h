#pragma once

// What the message card and the in-app browser reach of classes above them: the share
// controller's channels and the fare split invitation. Each seam is filled by the composition;
// while one is empty, using it logs its name once and does nothing.

#include "platform/foundation/Seam.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ViewController;
}

namespace rider {

class RQModalViewControllerDelegate;

struct RQMessageViewSeam : platform::SeamHolder<RQMessageViewSeam> {
    // "share_message": with the server sending it, the contact picker for the invitation
    // `inviteID`; else the text by message, with the contact picker when `showAddressBookUI`.
    platform::Seam<void(const std::shared_ptr<platform::ViewController>& presenting, const std::string& message,
        bool serverShouldSendMessage, const std::optional<std::string>& inviteID, bool showAddressBookUI)>
        shareMessage { "RQMessageViewSeam.shareMessage" };
    // The share controller's e-mail, Facebook and Twitter channels (share reason "mobile-message").
    platform::Seam<void(const std::shared_ptr<platform::ViewController>& presenting, const std::string& subject,
        const std::string& body)>
        shareEmail { "RQMessageViewSeam.shareEmail" };
    platform::Seam<void(const std::shared_ptr<platform::ViewController>& presenting, const std::string& url)>
        shareFacebook { "RQMessageViewSeam.shareFacebook" };
    platform::Seam<void(const std::shared_ptr<platform::ViewController>& presenting, const std::string& message,
        const std::string& url)>
        shareTwitter { "RQMessageViewSeam.shareTwitter" };
    // The fare split invitation modal, telling `delegate` when it closes.
    platform::Seam<std::shared_ptr<platform::ViewController>(std::weak_ptr<RQModalViewControllerDelegate> delegate)>
        makeFareSplitAddModalViewController { "RQMessageViewSeam.makeFareSplitAddModalViewController" };
};

} // namespace rider
