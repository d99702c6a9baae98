#pragma once

// The sobriety test of the surge flow: the rider types the digits of the surge multiplier on a
// number pad before the higher fare is accepted. Each digit has a box with a grey placeholder;
// typed digits replace them in black and the box of the next digit is highlighted. A complete
// wrong entry is refused with a short message and starts over; there is no limit on attempts.
// Typing waits while the main window shows its loading panel (the refusal included). Main thread
// only.
//
//   auto test = RQSurgeSobrietyTestView::create(frame, "2.1");
//   test->setDelegate(self);           // told once the digits match
//   test->becomeFirstResponder();      // brings up the number pad

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Image;
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQLineBoundedLabel;
class RQSurgeSobrietyTestView;

class RQSurgeSobrietyTestViewDelegate {
public:
    virtual ~RQSurgeSobrietyTestViewDelegate() = default;
    virtual void surgeSobrietyTestViewDidPassTest(RQSurgeSobrietyTestView&) = 0;
};

class RQSurgeSobrietyTestView : public platform::View, public platform::TextFieldDelegate {
public:
    static std::shared_ptr<RQSurgeSobrietyTestView> create(const platform::Rect& frame, std::string multiplierString);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQSurgeSobrietyTestView(Passkey, const platform::Rect& frame, std::string multiplierString);
    ~RQSurgeSobrietyTestView() override;

    // The hidden field takes the typing, which brings up the number pad.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void updateStrings();

    std::weak_ptr<RQSurgeSobrietyTestViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQSurgeSobrietyTestViewDelegate> d) { m_delegate = std::move(d); }

    const std::string& multiplierString() const { return m_multiplierString; }
    // The multiplier's decimal digits in order: what the rider types.
    const std::string& multiplierStringMinusDecimalPoint() const { return m_multiplierStringMinusDecimalPoint; }

    const std::shared_ptr<RQLineBoundedLabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::Label>& instructionsLabel() const { return m_instructionsLabel; }
    const std::shared_ptr<platform::Label>& enteredMultiplierPrefixLabel() const { return m_enteredMultiplierPrefixLabel; }
    const std::shared_ptr<platform::Label>& enteredMultiplierPostfixLabel() const { return m_enteredMultiplierPostfixLabel; }
    const std::shared_ptr<platform::TextField>& hiddenTextField() const { return m_hiddenTextField; }
    const std::shared_ptr<platform::View>& keyboardSeparatorView() const { return m_keyboardSeparatorView; }
    const std::shared_ptr<platform::View>& digitRowView() const { return m_digitRowView; }
    const std::vector<std::shared_ptr<platform::Label>>& digitLabels() const { return m_digitLabels; }
    const std::vector<std::shared_ptr<platform::ImageView>>& digitBackgroundViews() const { return m_digitBackgroundViews; }
    const std::shared_ptr<platform::Image>& activeDigitBackgroundImage() const { return m_activeDigitBackgroundImage; }
    const std::shared_ptr<platform::Image>& inactiveDigitBackgroundImage() const { return m_inactiveDigitBackgroundImage; }
    const platform::Color& placeholderTextColor() const { return m_placeholderTextColor; }

    // TextFieldDelegate: typing waits while the main window shows its loading panel.
    bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view) override;

private:
    void build();
    void textFieldTextDidChange(const platform::Notification&);
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    void showEntry();

    std::shared_ptr<RQLineBoundedLabel> m_titleLabel;
    std::shared_ptr<platform::Label> m_instructionsLabel;
    std::shared_ptr<platform::Label> m_enteredMultiplierPrefixLabel;
    std::shared_ptr<platform::TextField> m_hiddenTextField;
    std::shared_ptr<platform::Label> m_enteredMultiplierPostfixLabel;
    std::shared_ptr<platform::View> m_keyboardSeparatorView;
    std::shared_ptr<platform::View> m_digitRowView;
    platform::Color m_placeholderTextColor;
    std::shared_ptr<platform::Image> m_activeDigitBackgroundImage;
    std::shared_ptr<platform::Image> m_inactiveDigitBackgroundImage;
    std::vector<std::shared_ptr<platform::Label>> m_digitLabels;
    std::vector<std::shared_ptr<platform::ImageView>> m_digitBackgroundViews;
    std::string m_multiplierString;
    std::string m_multiplierStringMinusDecimalPoint;
    std::weak_ptr<RQSurgeSobrietyTestViewDelegate> m_delegate;
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace rider
