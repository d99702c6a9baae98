#pragma once

// The guest's contact form: before a guest's ride request goes out (and again after the rider said
// the account the service knew was someone else's) it asks a name, an e-mail address and a mobile
// number, prefilled with what it is given. It checks and sends nothing: the delegate hears the
// three texts as they stand, or the cancel, and dismisses the form. Main thread only.
//
//   auto form = std::make_shared<RQAddContactInfoViewController>("Ann Lee", "ann@example.com", "");
//   form->setDelegate(requestScreen);
//   presenter.presentViewController(form, platform::Animated::Yes);

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/ui/TextField.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
class ScrollView;
}

namespace rider {

class RQAddContactInfoViewControllerDelegate;
class RQAvatarHeaderView;
class RQButton;
class RQInsetTextField;

class RQAddContactInfoViewController final : public RQViewController,
                                             public RQTitleBarDelegate,
                                             public platform::TextFieldDelegate {
public:
    RQAddContactInfoViewController(std::string name, std::string email, std::string phoneNumber);
    ~RQAddContactInfoViewController() override;

    std::weak_ptr<RQAddContactInfoViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQAddContactInfoViewControllerDelegate> d) { m_delegate = std::move(d); }
    const std::string& name() const { return m_name; }
    const std::string& email() const { return m_email; }
    const std::string& phoneNumber() const { return m_phoneNumber; }

    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<RQAvatarHeaderView>& avatarHeaderView() const { return m_avatarHeaderView; }
    const std::shared_ptr<RQInsetTextField>& nameTextField() const { return m_nameTextField; }
    const std::shared_ptr<RQInsetTextField>& emailTextField() const { return m_emailTextField; }
    const std::shared_ptr<RQInsetTextField>& mobileTextField() const { return m_mobileTextField; }
    const std::shared_ptr<RQButton>& confirmButton() const { return m_confirmButton; }

    std::optional<std::string> analyticsImpressionEventName() const override { return "add_contact_info"; }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

    void textFieldDidBeginEditing(platform::TextField&) override;
    bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view replacement) override;
    bool textFieldShouldReturn(platform::TextField&) override;

private:
    std::shared_ptr<RQInsetTextField> styledTextField();
    void confirmButtonPressed();

    std::weak_ptr<RQAddContactInfoViewControllerDelegate> m_delegate;
    std::string m_name;
    std::string m_email;
    std::string m_phoneNumber;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<RQAvatarHeaderView> m_avatarHeaderView;
    std::shared_ptr<platform::Label> m_messageLabel;
    std::shared_ptr<RQInsetTextField> m_nameTextField;
    std::shared_ptr<RQInsetTextField> m_emailTextField;
    std::shared_ptr<RQInsetTextField> m_mobileTextField;
    std::shared_ptr<RQButton> m_confirmButton;
};

} // namespace rider
