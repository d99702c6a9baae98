#pragma once

// The new-number form of mobile verification: the number, formatted as it is typed, with the flag
// of its country (a tap opens the country picker through the delegate; typing another country's
// calling code moves the flag there), why the number is asked for, and a continue button that
// hands the number as typed to the delegate. Setting the country always empties the field. Main
// thread only.
//
//   auto form = RQChangeNumberView::create(frame);
//   form->setDelegate(weakSelf);
//   form->setCountryIso2("GB");
//   form->becomeFirstResponder();

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Label;
} // namespace platform

namespace rider {

class RQButton;
class RQChangeNumberView;

class RQChangeNumberViewDelegate {
public:
    virtual ~RQChangeNumberViewDelegate() = default;
    virtual void changeNumberViewDidClickFlagButton(RQChangeNumberView&) = 0;
    // `number`: the field's text as shown.
    virtual void changeNumberViewDidClickContinueButtonWithNumber(RQChangeNumberView&, const std::string& number) = 0;
};

class RQChangeNumberView final : public platform::View, public platform::TextFieldDelegate {
public:
    static std::shared_ptr<RQChangeNumberView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQChangeNumberView(Passkey, const platform::Rect& frame);
    ~RQChangeNumberView() override;

    std::weak_ptr<RQChangeNumberViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQChangeNumberViewDelegate> d) { m_delegate = std::move(d); }
    const std::string& countryIso2() const { return m_countryIso2; }
    // Shows the country's flag and empties the number field.
    void setCountryIso2(std::string);

    // The number field takes focus.
    bool becomeFirstResponder() override;
    // The view and the number field give up focus.
    bool resignFirstResponder() override;
    void updateStrings();

    const std::shared_ptr<platform::TextField>& mobileTextField() const { return m_mobileTextField; }
    const std::shared_ptr<RQButton>& flagButton() const { return m_flagButton; }
    const std::shared_ptr<platform::Label>& infoLabel() const { return m_infoLabel; }
    const std::shared_ptr<RQButton>& continueButton() const { return m_continueButton; }

    // platform::TextFieldDelegate: the view formats every change itself and refuses the field's own.
    bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view replacement) override;
    bool textFieldShouldReturn(platform::TextField&) override;

private:
    void build();
    void showFlag();

    std::weak_ptr<RQChangeNumberViewDelegate> m_delegate;
    std::string m_countryIso2;
    std::shared_ptr<platform::View> m_box;
    std::shared_ptr<platform::TextField> m_mobileTextField;
    std::shared_ptr<RQButton> m_flagButton;
    std::shared_ptr<platform::Label> m_infoLabel;
    std::shared_ptr<RQButton> m_continueButton;
};

} // namespace rider
