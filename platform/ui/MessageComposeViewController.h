#pragma once

// The device's text message composer, as the desktop has it: a screen of our own that shows the
// recipients and the body, with Send and Cancel. Send hands an "sms:" link (the recipients, then
// the body as its "body" query) to the desktop's opener, the way calls go out as "tel:" links.
// The delegate hears how it finished (sent; failed when nothing took the link; cancelled) and
// dismisses it. The composer is a navigation controller whose one screen is the message, so a
// navigation delegate hears that screen shown once the composer is up. Present it only when
// canSendText() says the device can. Main thread only.
//
//   auto composer = platform::MessageComposeViewController::create();
//   composer->setMessageComposeDelegate(weakSelf);
//   composer->setRecipients({ "+15550199" });
//   composer->setBody("On my way");
//   presentViewController(composer, platform::Animated::Yes);

#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class MessageComposeViewController;

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController&, MessageComposeResult) = 0;
};

class MessageComposeViewController : public NavigationController {
public:
    // Accessibility identifiers of the parts a user touches or reads.
    static constexpr const char* kSendIdentifier = "messageCompose.send";
    static constexpr const char* kCancelIdentifier = "messageCompose.cancel";
    static constexpr const char* kRecipientsIdentifier = "messageCompose.recipients";
    static constexpr const char* kBodyIdentifier = "messageCompose.body";

    // Whether this device sends texts (DeviceCapabilities).
    static bool canSendText();
    // The link that Send hands over: "sms:" with the recipients (only their digits, "+", "*" and
    // "#", comma-separated) and, when there is one, "?body=" with the body percent-encoded.
    static std::string smsLink(const std::vector<std::string>& recipients, const std::string& body);

    static std::shared_ptr<MessageComposeViewController> create();
    MessageComposeViewController();

    const std::vector<std::string>& recipients() const { return m_recipients; }
    void setRecipients(std::vector<std::string>);
    const std::string& body() const { return m_body; }
    void setBody(std::string);
    std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return m_composeDelegate.lock(); }
    void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> d) { m_composeDelegate = std::move(d); }

    // What the buttons do; the delegate hears the first of them only.
    void send();
    void cancel();

    // The first appearance shows the message screen: the navigation delegate hears it then.
    void viewDidAppear(bool animated) override;

private:
    void finish(MessageComposeResult);

    std::vector<std::string> m_recipients;
    std::string m_body;
    std::weak_ptr<MessageComposeViewControllerDelegate> m_composeDelegate;
    bool m_finished { false };
    bool m_appeared { false };
};

} // namespace platform
