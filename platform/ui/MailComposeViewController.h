#pragma once

// The device's mail composer, as the desktop has it: a screen of our own that shows the subject
// and the body, with Send and Cancel. Send hands a "mailto:" link carrying the subject and the
// body to the desktop's opener, which gives it to the desktop's mail program. The delegate hears
// how it finished (sent; failed, with an error, when nothing took the link; cancelled) and
// dismisses it. Like the text composer it is a navigation controller whose one screen is the
// mail, so a navigation delegate hears that screen shown once the composer is up. Present it only
// when canSendMail() says the device can. Main thread only.
//
//   auto composer = platform::MailComposeViewController::create();
//   composer->setMailComposeDelegate(weakSelf);
//   composer->setSubject("Hello");
//   composer->setMessageBody("See you", false);
//   presentViewController(composer, platform::Animated::Yes);

#include "platform/foundation/Error.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class MailComposeViewController;

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResult(
        MailComposeViewController&, MailComposeResult, const std::optional<Error>&) = 0;
};

class MailComposeViewController : public NavigationController {
public:
    static constexpr const char* kSendIdentifier = "mailCompose.send";
    static constexpr const char* kCancelIdentifier = "mailCompose.cancel";
    static constexpr const char* kSubjectIdentifier = "mailCompose.subject";
    static constexpr const char* kBodyIdentifier = "mailCompose.body";

    // Whether this device sends mail (DeviceCapabilities).
    static bool canSendMail();
    // The link that Send hands over: "mailto:" with "subject" and "body" queries, each
    // percent-encoded as UTF-8, the ones that are empty left out.
    static std::string mailtoLink(const std::string& subject, const std::string& body);

    static std::shared_ptr<MailComposeViewController> create();
    MailComposeViewController();

    const std::string& subject() const { return m_subject; }
    void setSubject(std::string);
    const std::string& messageBody() const { return m_body; }
    // Only plain text goes into a link; an HTML body is sent as its text.
    void setMessageBody(std::string, bool isHTML);
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> d) { m_composeDelegate = std::move(d); }

    // What the buttons do; the delegate hears the first of them only.
    void send();
    void cancel();

    void viewDidAppear(bool animated) override;

private:
    void finish(MailComposeResult, std::optional<Error>);

    std::string m_subject;
    std::string m_body;
    std::weak_ptr<MailComposeViewControllerDelegate> m_composeDelegate;
    bool m_finished { false };
    bool m_appeared { false };
};

} // namespace platform
