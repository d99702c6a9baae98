#pragma once

// A labelled one-line input for short codes and passwords: a title above a bordered field, an
// error look, and a spinner at the field's right end while something checks what was typed. It
// announces every edit and the return key as notifications, with itself as the sender, so that
// the alert that shows it can follow them. Main thread only.
//
//   auto field = std::make_shared<rider::RQPromoTextField>();
//   field->setTitle("ENTER PROMO CODE");
//   m_changed = platform::NotificationCenter::defaultCenter().addObserver(
//       rider::kRQPromoTextFieldTextDidChangeNotification, field, onChange);

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class ActivityIndicatorView;
class Label;
} // namespace platform

namespace rider {

class RQInsetTextField;

inline constexpr const char* kRQPromoTextFieldTextDidChangeNotification = "RQPromoTextFieldTextDidChangeNotification";
inline constexpr const char* kRQPromoTextFieldDidPressReturnKeyNotification = "RQPromoTextFieldDidPressReturnKeyNotification";

class RQPromoTextField final : public platform::View, public platform::TextFieldDelegate {
public:
    static constexpr double kInputHeight = 45;
    static constexpr double kInputGap = 5;

    // Through create(): the field's parts need it shared first.
    static std::shared_ptr<RQPromoTextField> create(const platform::Rect& frame = {});
    explicit RQPromoTextField(const platform::Rect& frame = {});
    ~RQPromoTextField() override;

    const std::shared_ptr<platform::Label>& label() const { return m_label; }
    const std::shared_ptr<RQInsetTextField>& textField() const { return m_textField; }

    std::string title() const;
    void setTitle(std::string);
    std::string text() const;
    void setText(std::string);
    void setPlaceholder(const std::string&);
    // Whether the input takes typing.
    bool isEditable() const;
    void setEditable(bool);
    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool);
    bool inErrorState() const { return m_inErrorState; }
    void setInErrorState(bool);
    bool isAnimating() const;
    void startAnimating();
    void stopAnimating();

    // View
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

    // TextFieldDelegate
    void textFieldDidBeginEditing(platform::TextField&) override;
    void textFieldDidEndEditing(platform::TextField&) override;
    bool textFieldShouldReturn(platform::TextField&) override;

private:
    void install();
    void updateTextFieldColors();

    std::shared_ptr<platform::Label> m_label;
    std::shared_ptr<RQInsetTextField> m_textField;
    std::shared_ptr<platform::View> m_spinnerContainer;
    bool m_inErrorState { false };
    bool m_installed { false };
    platform::ObserverToken m_textChangeObservation;
};

} // namespace rider
