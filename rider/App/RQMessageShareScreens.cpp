/*
 * Gives message cards their ways to share. The text, email, Facebook and Twitter channels go
 * through a share controller that is reused for the same presenting screen. An invitation sent by
 * the server instead opens a contact picker, whose delegate RQMessageServerInvitation sends the
 * picked contacts and closes the picker on success. Both helpers are kept in static lists next to
 * a weak pointer to their screen, which ties their lifetime to that screen without keeping it
 * alive.
 */
#include "rider/App/RQMessageShareScreens.h"

#include "rider/FareSplit/RQFareSplitAddModalViewController.h"
#include "rider/Messages/RQMessageViewSeam.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Promotions/RQShareAddressBookModalViewController.h"
#include "rider/Promotions/RQShareController.h"
#include "rider/UI/RQColor.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace rider {

namespace {

// What a screen's share links use, kept while that screen lives: the screens hold their delegates
// weakly, and a composer's result reaches the controller that opened it long after the tap.
template <typename Kept>
std::vector<std::pair<std::weak_ptr<platform::ViewController>, std::shared_ptr<Kept>>>& RQMessageShareKept()
{
    // Each Kept type has its own list. Entries of vanished screens are dropped only on the next
    // access, so a helper can outlive its screen until then.
    static std::vector<std::pair<std::weak_ptr<platform::ViewController>, std::shared_ptr<Kept>>> kept;
    std::erase_if(kept, [](const auto& entry) { return entry.first.expired(); });
    return kept;
}

// One share controller per presenting screen.
std::shared_ptr<RQShareController> RQMessageShareControllerFor(const std::shared_ptr<platform::ViewController>& presenting)
{
    auto& kept = RQMessageShareKept<RQShareController>();
    for (const auto& [screen, controller] : kept) {
        // Expired entries were just removed, so a null presenting screen matches no entry; it gets
        // a new controller that is not kept below.
        if (screen.lock() == presenting)
            return controller;
    }
    auto controller = RQShareController::create();
    controller->setPresentingViewController(presenting);
    // Only a screen that implements RQShareControllerDelegate is set as the controller's delegate.
    if (auto listener = std::dynamic_pointer_cast<RQShareControllerDelegate>(presenting))
        controller->setDelegate(listener);
    if (presenting)
        kept.emplace_back(presenting, controller);
    return controller;
}

// The contact picker of an invitation the server sends: the friends picked are sent with the
// invitation id, once; the picker goes when the server took them.
class RQMessageServerInvitation final : public RQModalViewControllerDelegate,
                                        public RQShareAddressBookModalViewControllerDelegate,
                                        public std::enable_shared_from_this<RQMessageServerInvitation> {
public:
    explicit RQMessageServerInvitation(std::optional<std::string> inviteID)
        : m_inviteID(std::move(inviteID))
    {
    }

    void shareAddressBookModalViewControllerDidCompleteWithSelectedFriends(
        RQShareAddressBookModalViewController& modal, const RQShareControllerSeam::PickedFriends& picked) override
    {
        // The exchange empties m_inviteID, so a second send from the same picker carries no
        // invitation id.
        auto inviteID = std::exchange(m_inviteID, std::nullopt);
        RQPaymentWindowSeam::shared().showLoading(localized("loading"));
        const auto rider = RQSharedRider();
        // A weak pointer, so that a request still under way does not keep a closed picker alive.
        std::weak_ptr<platform::ViewController> weakModal = modal.sharedAs<platform::ViewController>();
        // The controller keeps this object for as long as the picker is up.
        auto self = shared_from_this();
        RQServiceRider::sharedInstance()->sendAccountInvitationWithContactsArray(picked.invitationContacts,
            std::move(inviteID), true, rider ? rider->token() : std::nullopt, RQUserLocation::sharedInstance()->location(),
            [](const RQDispatchResponse&) { RQPaymentWindowSeam::shared().hideLoading(); },
            [self, weakModal](const RQDispatchResponse&) {
                // The picker may have gone while the request ran; the success message is flashed
                // either way. The error callback below leaves the picker open.
                if (auto modal = weakModal.lock())
                    dismiss(*modal);
                RQPaymentWindowSeam::shared().flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
            },
            [self](const RQDispatchResponse&) { RQPaymentWindowSeam::shared().flashMessage(localized("error"), kRQPaymentFlashStyleFailure); });
    }
    void didCloseModalViewController(RQModalViewController& modal) override { dismiss(modal); }
    void didCancelModalViewController(RQModalViewController& modal) override { dismiss(modal); }

private:
    static void dismiss(platform::ViewController& modal)
    {
        // The presenter takes the picker down; if the picker has no presenter, nothing happens.
        if (auto presenter = modal.presentingViewController())
            presenter->dismissViewControllerAnimated(platform::Animated::Yes);
    }

    std::optional<std::string> m_inviteID;
};

} // namespace

void RQInstallMessageShareScreens()
{
    auto& seam = RQMessageViewSeam::shared();
    seam.shareMessage = [](const std::shared_ptr<platform::ViewController>& presenting, const std::string& message,
                            bool serverShouldSendMessage, const std::optional<std::string>& inviteID, bool showAddressBookUI) {
        if (!serverShouldSendMessage) {
            RQMessageShareControllerFor(presenting)->sendTextWithMessage(message, RQShareReason::MobileMessage, showAddressBookUI, true);
            return;
        }
        // The picker needs a screen to be presented on, so without one no invitation is started.
        if (!presenting)
            return;
        auto invitation = std::make_shared<RQMessageServerInvitation>(inviteID);
        auto picker = RQShareAddressBookModalViewController::create();
        picker->setModalDelegate(invitation);
        picker->setDelegate(invitation);
        picker->setMessage(message);
        picker->setRightButtonTitle(localized("send_button_title"));
        picker->setRightButtonTitleColor(RQColor::tavoAccentBlue100());
        // The picker's delegates do not own the invitation, so this entry keeps it. It is filed
        // under the picker, not the presenting screen, and so can be dropped once the picker has
        // gone.
        RQMessageShareKept<RQMessageServerInvitation>().emplace_back(picker, invitation);
        presenting->presentViewController(picker, platform::Animated::Yes);
    };
    seam.shareEmail = [](const std::shared_ptr<platform::ViewController>& presenting, const std::string& subject, const std::string& body) {
        RQMessageShareControllerFor(presenting)->sendEmailWithSubject(subject, body, RQShareReason::MobileMessage);
    };
    seam.shareFacebook = [](const std::shared_ptr<platform::ViewController>& presenting, const std::string& url) {
        RQMessageShareControllerFor(presenting)->shareOnFacebookWithUrl(url, RQShareReason::MobileMessage);
    };
    seam.shareTwitter = [](const std::shared_ptr<platform::ViewController>& presenting, const std::string& message, const std::string& url) {
        // An empty url becomes nullopt, so a tweet without a link is passed on as having none.
        RQMessageShareControllerFor(presenting)->sendTweetWithMessage(
            message, url.empty() ? std::nullopt : std::optional<std::string>(url), RQShareReason::MobileMessage);
    };
    seam.makeFareSplitAddModalViewController = [](std::weak_ptr<RQModalViewControllerDelegate> delegate) {
        auto modal = RQFareSplitAddModalViewController::create();
        // The delegate belongs to the caller, so nothing is added to the kept lists here.
        modal->setModalDelegate(std::move(delegate));
        return std::static_pointer_cast<platform::ViewController>(modal);
    };
}

} // namespace rider
