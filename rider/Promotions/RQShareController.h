#pragma once

// The one place where a piece of sharing content goes to a channel: the social network's share
// dialog (or its compose sheet), the compose sheets of the other networks, a text message through
// the message composer (optionally to friends picked from the address book, with the invitation
// registered at the server first) and e-mail through the mail composer. A screen makes one,
// names itself the presenting screen (and, to hear about modal screens, the delegate) and calls
// one operation per tap. Every request records one "Share" analytics event; the outcome shows as
// a flash on the main window.
//
// The desktop has no compose sheets: those channels say the device does not support them. Texts
// and mail go to the desktop's handlers through the platform's composers. Main thread only.
//
//   auto share = RQShareController::create();
//   share->setPresentingViewController(weakSelf);
//   share->sendEmailWithSubject(subject, body, RQShareReason::Native);

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Promotions/RQShareAddressBookModalViewController.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQShareController final : public platform::Object,
                                public RQRequestScreenShareController,
                                public platform::NavigationControllerDelegate,
                                public platform::MessageComposeViewControllerDelegate,
                                public platform::MailComposeViewControllerDelegate,
                                public RQModalViewControllerDelegate,
                                public RQShareAddressBookModalViewControllerDelegate {
public:
    // The compose sheets a system may offer; none on the desktop.
    enum class ServiceType { Facebook, Twitter, SinaWeibo, TencentWeibo };

    static std::shared_ptr<RQShareController> create();

    std::shared_ptr<RQShareControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQShareControllerDelegate> d) override { m_delegate = std::move(d); }
    std::shared_ptr<platform::ViewController> presentingViewController() const { return m_presenter.lock(); }
    void setPresentingViewController(std::weak_ptr<platform::ViewController> p) override { m_presenter = std::move(p); }

    // True only when the system offers a compose sheet for both Weibo services.
    static bool isChinaSocialNetworkAvailable();
    static bool isComposeSheetAvailable(ServiceType);

    void shareOnFacebookWithUrl(const std::string& url, RQShareReason);
    void sendTweetWithMessage(const std::string& message, const std::optional<std::string>& url, RQShareReason);
    void shareOnSinaWeiboWithMessage(const std::string& message, const std::optional<std::string>& url, RQShareReason);
    void shareOnTencentWeiboWithMessage(const std::string& message, const std::optional<std::string>& url, RQShareReason);
    void sendTextWithMessage(const std::string& message, RQShareReason, bool showAddressBookUI, bool showLoadingModal);
    void sendEmailWithSubject(const std::string& subject, const std::string& body, RQShareReason);

    // RQRequestScreenShareController (the reason as its number, 0 to 3)
    void sendTextWithMessage(const std::string& message, int reason, bool showAddressBookUI, bool showLoadingModal) override;

    // RQShareAddressBookModalViewControllerDelegate: registers the invitation at the server and
    // opens the message composer to the friends' numbers once the modal has gone.
    void shareAddressBookModalViewControllerDidCompleteWithSelectedFriends(
        RQShareAddressBookModalViewController&, const RQShareControllerSeam::PickedFriends&) override;

    // platform::NavigationControllerDelegate
    void navigationControllerDidShowViewController(
        platform::NavigationController&, const std::shared_ptr<platform::ViewController>&, bool animated) override;
    // platform::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(platform::MessageComposeViewController&, platform::MessageComposeResult) override;
    // platform::MailComposeViewControllerDelegate
    void mailComposeControllerDidFinishWithResult(
        platform::MailComposeViewController&, platform::MailComposeResult, const std::optional<platform::Error>&) override;
    // RQModalViewControllerDelegate
    void didCloseModalViewController(RQModalViewController&) override;

private:
    RQShareController() = default;
    void shareOnService(ServiceType, RQShareMethod, const std::string& message, const std::optional<std::string>& url, RQShareReason);
    void presentShareComposeSheet(const std::string& message, const std::optional<std::string>& url, ServiceType);
    void presentModalViewController(const std::shared_ptr<platform::ViewController>&,
        const std::shared_ptr<platform::ViewController>& presenter, std::function<void()> completion);
    void dismissModalViewController(platform::ViewController& modal, std::function<void()> completion);
    void showMessageComposeViewController(const std::string& message, const std::optional<std::vector<std::string>>& mobileNumbers);

    std::weak_ptr<RQShareControllerDelegate> m_delegate;
    std::weak_ptr<platform::ViewController> m_presenter;
};

} // namespace rider
