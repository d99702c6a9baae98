#pragma once

// The detail screen of one payment profile, and the base of the detail screen of every kind: it
// shows the account name, switches between view mode and edit mode through the title bar's
// buttons, and in edit mode offers to delete the profile (with a confirmation, and only while the
// rider has another profile). The kinds of screen add their own fields through the hooks below.
//
// paymentProfileViewControllerForProfile picks the screen for a profile's kind. The payment screen
// pushes it in view mode; a screen that must have an expired card fixed presents it after
// setEditing(true), and hears the outcome through the delegate:
//
//   auto editor = RQPaymentProfileViewController::paymentProfileViewControllerForProfile(card);
//   editor->setDelegate(weakSelf);
//   editor->setEditing(true);                        // before the view exists: loadedInEditMode
//   presentViewController(editor, platform::Animated::Yes);
//
// Main thread only.

#include "platform/foundation/Forward.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Payment/RQPaymentProfileViewControllerDelegate.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
class ImageView;
}

namespace rider {

class RQButton;
class RQPaymentProfile;

class RQPaymentProfileViewController : public RQViewController, public RQTitleBarDelegate {
public:
    // A new screen for `profile`, chosen by the profile's exact kind (card, PayPal, delegated,
    // wallet, Apple Pay...). None for no profile.
    static std::shared_ptr<RQPaymentProfileViewController> paymentProfileViewControllerForProfile(
        const std::shared_ptr<RQPaymentProfile>& profile);

    static std::shared_ptr<RQPaymentProfileViewController> create(std::shared_ptr<RQPaymentProfile> profile);
    explicit RQPaymentProfileViewController(std::shared_ptr<RQPaymentProfile> profile);
    ~RQPaymentProfileViewController() override;

    bool isEditing() const { return m_editing; }
    // Once the view exists a change enters or leaves edit mode; before, the value is remembered as
    // loadedInEditMode and edit mode begins when the screen first appears.
    void setEditing(bool editing);
    bool loadedInEditMode() const { return m_loadedInEditMode; }
    const std::shared_ptr<RQPaymentProfile>& paymentProfile() const { return m_paymentProfile; }
    const std::shared_ptr<platform::Label>& accountNameLabel() const { return m_accountNameLabel; }
    const std::shared_ptr<RQButton>& deleteButton() const { return m_deleteButton; }
    const std::shared_ptr<platform::Label>& deleteInfoLabel() const { return m_deleteInfoLabel; }
    std::weak_ptr<RQPaymentProfileViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQPaymentProfileViewControllerDelegate> d) { m_delegate = std::move(d); }

    // The non-empty text under `key` of a service answer's object (or nullptr): the service's own
    // words for an alert.
    static std::optional<std::string> serviceText(const platform::Json* object, const char* key);

    // Whether a screen presented this one (and still shows it).
    bool wasPresentedModally() const;

    // Hooks for the kinds of screen; an override calls the base first.
    virtual void viewDidEnterEditMode();
    virtual void viewDidExitEditMode();
    // Base: leaves edit mode.
    virtual void viewDidSaveChanges();
    virtual void viewDidDiscardChanges() { }
    virtual void paymentProfileWillBeDeleted() { }

    // RQViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // The delete button's action: the confirmation, or the only-method alert.
    void deleteButtonTapped();

protected:
    void setPaymentProfile(std::shared_ptr<RQPaymentProfile> profile) { m_paymentProfile = std::move(profile); }
    // Where the delete button and its info label sit: `top` is the button's y.
    void placeDeleteControlsAt(double top);
    double deleteControlsTop() const { return m_deleteControlsTop; }
    // A block of a payment command that reaches this screen while it lives; once the screen has
    // gone it only hides the loading panel the command showed.
    using ScreenAnswer = std::function<void(RQPaymentProfileViewController&, const RQDispatchResponse&)>;
    RQDispatchBlock blockWhileScreenLives(ScreenAnswer answer);

private:
    void applyEditLook();
    void applyViewLook();
    void deletePaymentProfile();
    void deletionAnswered(const platform::Json* answer);
    void deletionFailed();
    void showDeleteFailure(const std::string& message);

    std::shared_ptr<RQPaymentProfile> m_paymentProfile;
    bool m_editing { false };
    bool m_loadedInEditMode { false };
    bool m_deleting { false };
    double m_deleteControlsTop { 0 };
    std::shared_ptr<platform::Label> m_accountNameLabel;
    std::shared_ptr<RQButton> m_deleteButton;
    std::shared_ptr<platform::Label> m_deleteInfoLabel;
    std::shared_ptr<platform::ImageView> m_modalBackground;
    std::weak_ptr<RQPaymentProfileViewControllerDelegate> m_delegate;
};

} // namespace rider
