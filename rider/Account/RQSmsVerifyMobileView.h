#pragma once

// The reply-by-SMS view of mobile verification, for riders who must opt in to text messages: it
// asks the rider to answer the service's text with the word GO (drawn bold in the instruction),
// shows the number, and offers the buttons that have the text sent again or change the number. It
// neither writes nor sends a text itself, and knows nothing of the service. Main thread only.
//
//   auto reply = RQSmsVerifyMobileView::create(frame);
//   reply->setDelegate(weakSelf);
//   reply->setMobile("(415) 555-0123");

#include "platform/graphics/AttributedString.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
class TextLayer;
} // namespace platform

namespace rider {

class RQButton;
class RQLineBoundedLabel;
class RQSmsVerifyMobileView;

class RQSmsVerifyMobileViewDelegate {
public:
    virtual ~RQSmsVerifyMobileViewDelegate() = default;
    virtual void smsVerifyMobileViewDidClickResendButton(RQSmsVerifyMobileView&) = 0;
    virtual void smsVerifyMobileViewDidClickChangeNumberButton(RQSmsVerifyMobileView&) = 0;
};

class RQSmsVerifyMobileView final : public platform::View {
public:
    static std::shared_ptr<RQSmsVerifyMobileView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQSmsVerifyMobileView(Passkey, const platform::Rect& frame);
    ~RQSmsVerifyMobileView() override;

    std::weak_ptr<RQSmsVerifyMobileViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQSmsVerifyMobileViewDelegate> d) { m_delegate = std::move(d); }
    const std::string& mobile() const { return m_mobile; }
    // Refreshes the texts.
    void setMobile(std::string);
    void updateStrings();

    // `text` in the regular attributes with its first quoted GO ("GO", else 'GO') in the bold
    // ones; nothing bold when it has neither.
    static platform::AttributedString instruction(
        const std::string& text, const platform::TextAttributes& regular, const platform::TextAttributes& bold);

    const platform::TextAttributes& regularTextAttributes() const { return m_regularTextAttributes; }
    const platform::TextAttributes& boldTextAttributes() const { return m_boldTextAttributes; }
    const platform::Rect& biggerInfoLabelFrame() const { return m_biggerInfoLabelFrame; }
    const std::shared_ptr<RQLineBoundedLabel>& actionLabel() const { return m_actionLabel; }
    const std::shared_ptr<platform::TextLayer>& infoLabel() const { return m_infoLabel; }
    const std::shared_ptr<platform::View>& infoAccessibilityView() const { return m_infoAccessibilityView; }
    const std::shared_ptr<platform::ImageView>& infoImageView() const { return m_infoImageView; }
    const std::shared_ptr<platform::Label>& subtitleLabel() const { return m_subtitleLabel; }
    const std::shared_ptr<platform::Label>& mobileLabel() const { return m_mobileLabel; }
    const std::shared_ptr<RQButton>& resendTextButton() const { return m_resendTextButton; }
    const std::shared_ptr<RQButton>& changeMobileNumberButton() const { return m_changeMobileNumberButton; }

private:
    void build();

    std::weak_ptr<RQSmsVerifyMobileViewDelegate> m_delegate;
    std::string m_mobile;
    platform::TextAttributes m_regularTextAttributes;
    platform::TextAttributes m_boldTextAttributes;
    platform::Rect m_infoLabelFrame;
    platform::Rect m_biggerInfoLabelFrame;
    std::shared_ptr<RQLineBoundedLabel> m_actionLabel;
    std::shared_ptr<platform::TextLayer> m_infoLabel;
    std::shared_ptr<platform::View> m_infoAccessibilityView;
    std::shared_ptr<platform::ImageView> m_infoImageView;
    std::shared_ptr<platform::Label> m_subtitleLabel;
    std::shared_ptr<platform::Label> m_mobileLabel;
    std::shared_ptr<RQButton> m_resendTextButton;
    std::shared_ptr<RQButton> m_changeMobileNumberButton;
};

} // namespace rider
