#pragma once

// The code entry of mobile verification: a title, a message naming the rider's number, four boxes
// that fill as the rider types the 4-character code the service texted, and the buttons that have
// the code sent again or change the number. Typing goes to a hidden number-pad field; the view
// knows nothing of the service and tells its delegate of a complete code and of the two buttons.
// Main thread only.
//
//   auto entry = RQTokenVerifyMobileView::create(frame);
//   entry->setDelegate(weakSelf);
//   entry->setMobile("(415) 555-0123");
//   entry->becomeFirstResponder();                 // The number pad comes up.

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <array>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQButton;
class RQTokenVerifyMobileView;

class RQTokenVerifyMobileViewDelegate {
public:
    virtual ~RQTokenVerifyMobileViewDelegate() = default;
    // The field holds 4 characters: the code.
    virtual void tokenVerifyMobileViewDidEnterDigits(RQTokenVerifyMobileView&, const std::string& digits) = 0;
    virtual void tokenVerifyMobileViewDidClickResendButton(RQTokenVerifyMobileView&) = 0;
    virtual void tokenVerifyMobileViewDidClickChangeNumberButton(RQTokenVerifyMobileView&) = 0;
};

class RQTokenVerifyMobileView final : public platform::View, public platform::TextFieldDelegate {
public:
    static constexpr std::size_t kCodeLength = 4;

    static std::shared_ptr<RQTokenVerifyMobileView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQTokenVerifyMobileView(Passkey, const platform::Rect& frame);
    ~RQTokenVerifyMobileView() override;

    std::weak_ptr<RQTokenVerifyMobileViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQTokenVerifyMobileViewDelegate> d) { m_delegate = std::move(d); }
    const std::string& mobile() const { return m_mobile; }
    // Refreshes the texts.
    void setMobile(std::string);

    // Empties the field and the four boxes.
    void clearPin();
    // False while the view is hidden; otherwise the hidden field takes focus.
    bool becomeFirstResponder() override;
    // The view and its hidden field give up focus.
    bool resignFirstResponder() override;
    void updateStrings();

    const std::shared_ptr<platform::Label>& infoTitleLabel() const { return m_infoTitleLabel; }
    const std::shared_ptr<platform::Label>& infoSubtitleLabel() const { return m_infoSubtitleLabel; }
    const std::array<std::shared_ptr<platform::ImageView>, kCodeLength>& digitViews() const { return m_digitViews; }
    const std::shared_ptr<RQButton>& resendButton() const { return m_resendButton; }
    const std::shared_ptr<RQButton>& changeMobileButton() const { return m_changeMobileButton; }
    const std::shared_ptr<platform::TextField>& digitsInputTextField() const { return m_digitsInputTextField; }

    // platform::TextFieldDelegate: the view makes every change itself and refuses the field's own.
    bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view replacement) override;

private:
    void build();
    void applyText(std::string text);

    std::weak_ptr<RQTokenVerifyMobileViewDelegate> m_delegate;
    std::string m_mobile;
    std::shared_ptr<platform::ImageView> m_backgroundView;
    std::shared_ptr<platform::View> m_contentView;
    std::shared_ptr<platform::Label> m_infoTitleLabel;
    std::shared_ptr<platform::Label> m_infoSubtitleLabel;
    std::array<std::shared_ptr<platform::ImageView>, kCodeLength> m_digitBoxes;
    std::array<std::shared_ptr<platform::ImageView>, kCodeLength> m_digitViews;
    std::shared_ptr<RQButton> m_resendButton;
    std::shared_ptr<RQButton> m_changeMobileButton;
    std::shared_ptr<platform::TextField> m_digitsInputTextField;
};

} // namespace rider
