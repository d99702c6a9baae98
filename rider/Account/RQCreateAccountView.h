#pragma once

// The account form of sign-up: e-mail, mobile number with its country flag, and password, with
// the explanatory label below. The mobile number is formatted as it is typed; a number that begins
// with another country's calling code moves the flag to that country. The form reports whether its
// fields are complete, the return key on its last field, and a tap on the flag. The completion
// screen keeps only the e-mail and the mobile rows. Main thread only.
//
//   auto form = RQCreateAccountView::create({ 0, 120, 375, 300 });
//   form->setDelegate(weakSelf);
//   form->emailInput()->valueText();

#include "rider/UI/RQInputTableView.h"

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQCreateAccountView;
class RQEmailInput;
class RQPasswordInput;
class RQPhoneInput;

class RQCreateAccountViewDelegate {
public:
    virtual ~RQCreateAccountViewDelegate() = default;
    virtual void createAccountViewNeedsToCompleteFields(RQCreateAccountView&) { }
    virtual void createAccountViewDidCompleteFields(RQCreateAccountView&) { }
    virtual void createAccountViewDidCompleteLastInput(RQCreateAccountView&) { }
    virtual void createAccountViewDidClickCountrySelector(RQCreateAccountView&) { }
};

class RQCreateAccountView final : public platform::View, public RQInputTableViewDelegate {
public:
    static constexpr double kSideInset = 9;
    static constexpr double kInfoLabelInset = 24;
    static constexpr double kInfoLabelGap = 15;

    static std::shared_ptr<RQCreateAccountView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQCreateAccountView(Passkey, const platform::Rect& frame);
    ~RQCreateAccountView() override;

    std::weak_ptr<RQCreateAccountViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQCreateAccountViewDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<RQInputTableView>& inputTableView() const { return m_inputTableView; }
    std::shared_ptr<RQEmailInput> emailInput() const { return m_emailInput.lock(); }
    std::shared_ptr<RQPhoneInput> phoneInput() const { return m_phoneInput.lock(); }
    std::shared_ptr<RQPasswordInput> passwordInput() const { return m_passwordInput.lock(); }
    const std::shared_ptr<platform::Label>& infoLabel() const { return m_infoLabel; }

    // Every input of the form table has a non-empty value; every one is empty.
    bool fieldsComplete() const;
    bool fieldsEmpty() const;

    // The mobile row's country and flag.
    void setMobileCountry(const std::string& iso2);

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void layoutSubviews() override;
    void updateStrings();

    // RQInputTableViewDelegate
    bool inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput&, const std::string& newString) override;
    bool inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput&) override;
    void inputTableViewDidBeginEditing(RQInputTableView&, RQInput&) override;
    void inputTableViewDidClickAccessoryButton(RQInputTableView&, RQInput&) override;

private:
    void build();
    void reportCompleteness();
    void fadeFlagTo(const std::string& iso2);

    std::weak_ptr<RQCreateAccountViewDelegate> m_delegate;
    std::shared_ptr<RQInputTableView> m_inputTableView;
    std::weak_ptr<RQEmailInput> m_emailInput;
    std::weak_ptr<RQPhoneInput> m_phoneInput;
    std::weak_ptr<RQPasswordInput> m_passwordInput;
    std::shared_ptr<platform::Label> m_infoLabel;
};

} // namespace rider
