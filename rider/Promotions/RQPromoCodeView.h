#pragma once

// The promotion code entry both promotion screens show: a white box holding the promo picture and
// the code field, and under it the service's last message. It tells its delegate when the field
// fills or empties and when the rider presses return with a code. Main thread only.
//
//   auto entry = RQPromoCodeView::create({ 0, 65, 375, 341 });
//   entry->setDelegate(weak_from_this());
//   entry->setLastMessageText("Promotion applied");

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
}

namespace rider {

class RQPromoCodeView;

// All optional.
class RQPromoCodeViewDelegate {
public:
    virtual ~RQPromoCodeViewDelegate() = default;
    // The field holds at least one character.
    virtual void promoCodeViewDidCompleteFields(RQPromoCodeView&) { }
    // The field became empty.
    virtual void promoCodeViewNeedsToCompleteFields(RQPromoCodeView&) { }
    // Return with a code in the field.
    virtual void promoCodeViewDidClickGo(RQPromoCodeView&) { }
};

class RQPromoCodeView final : public platform::View, public platform::TextFieldDelegate {
public:
    static constexpr double kBoxTop = 22;
    static constexpr double kBoxHeight = 45;
    static constexpr double kMessageHeight = 100;

    static std::shared_ptr<RQPromoCodeView> create(const platform::Rect& frame);
    explicit RQPromoCodeView(const platform::Rect& frame);
    ~RQPromoCodeView() override;

    std::string promoCode() const;
    void setPromoCode(const std::string&);
    std::string lastMessageText() const;
    // A non-empty text shows under the box, as tall as it needs; none or empty hides it.
    void setLastMessageText(const std::optional<std::string>&);
    std::shared_ptr<RQPromoCodeViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQPromoCodeViewDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<platform::TextField>& promoCodeTextField() const { return m_promoCodeTextField; }
    const std::shared_ptr<platform::Label>& lastMessageLabel() const { return m_lastMessageLabel; }

    // View
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // TextFieldDelegate
    bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view replacement) override;
    bool textFieldShouldClear(platform::TextField&) override;
    bool textFieldShouldReturn(platform::TextField&) override;

private:
    void build();

    std::weak_ptr<RQPromoCodeViewDelegate> m_delegate;
    std::shared_ptr<platform::View> m_box;
    std::shared_ptr<platform::ImageView> m_promoImageView;
    std::shared_ptr<platform::TextField> m_promoCodeTextField;
    std::shared_ptr<platform::Label> m_lastMessageLabel;
};

} // namespace rider
