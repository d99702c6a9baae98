/*
 * Runs the e-mail, mobile and password inputs of sign-up through one table view. The table reports
 * each edit here; this view stores the new value in the input, formatting the mobile number on the
 * way, and then tells its delegate whether the form is complete. The table is given the inputs,
 * while this view keeps weak references, so phoneInput() can return null and is checked before
 * use. A change of country found while typing updates the phone input at once and its flag through
 * a fade.
 */
#include "rider/Account/RQCreateAccountView.h"

#include "rider/Account/RQCreateAccountStyle.h"
#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Account/RQSignUpScreens.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace rider {

namespace {

constexpr auto kFlagFade = std::chrono::milliseconds(250);
constexpr auto kRefocusDelay = std::chrono::milliseconds(100);
// Position of the phone input in the list build() passes to setInputs: e-mail 0, phone 1, password
// 2.
constexpr int kMobileInputIndex = 1;

} // namespace

std::shared_ptr<RQCreateAccountView> RQCreateAccountView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQCreateAccountView>(Passkey(), frame);
    view->build();
    return view;
}

RQCreateAccountView::RQCreateAccountView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQCreateAccountView::~RQCreateAccountView() = default;

void RQCreateAccountView::build()
{
    const double w = frame().size.width;
    setAccessibilityIdentifier("signUp.accountForm");
    m_inputTableView = RQInputTableView::create({ kSideInset, 0, w - 2 * kSideInset, 0 });
    m_inputTableView->setDelegate(std::static_pointer_cast<RQInputTableViewDelegate>(sharedAs<RQCreateAccountView>()));
    addSubview(m_inputTableView);

    auto email = RQEmailInput::emailInput();
    auto phone = RQPhoneInput::phoneInput();
    phone->setMobileCountryIso2(RQCurrentCountryCode().value_or("US"));
    phone->setPrefixAccessibilityLabel(localized("country_code"));
    phone->setAccessoryImage(RQCountryInfo::flagForISO2(phone->mobileCountryIso2()));
    phone->setAccessoryImageOffset({ 0, -1.5 });
    phone->setAccessoryImageAccessibilityLabel(localized("select_country"));
    auto password = RQPasswordInput::passwordInput();
    m_emailInput = email;
    m_phoneInput = phone;
    m_passwordInput = password;
    // Hands the inputs over before the local pointers go out of scope; the members are weak and
    // would not keep them alive.
    m_inputTableView->setInputs({ email, phone, password });

    m_infoLabel = RQCreateAccountStyle::infoLabel();
    m_infoLabel->setText(localized("why_we_ask_for_email_and_phone"));
    m_infoLabel->setAccessibilityIdentifier("signUp.info");
    addSubview(m_infoLabel);
    setNeedsLayout();
}

// The table keeps its own height and the label hangs 15 points below it. At a width of 375 the
// table is 357 wide and the label 327; the 1000 is just a height limit for measuring the wrapped
// text.
void RQCreateAccountView::layoutSubviews()
{
    platform::View::layoutSubviews();
    const double w = bounds().size.width;
    m_inputTableView->setFrame({ kSideInset, 0, w - 2 * kSideInset, m_inputTableView->frame().size.height });
    const double labelWidth = w - 2 * kInfoLabelInset;
    const auto fitted = m_infoLabel->sizeThatFits({ labelWidth, 1000 });
    m_infoLabel->setFrame({ kInfoLabelInset, m_inputTableView->frame().maxY() + kInfoLabelGap, labelWidth, fitted.height });
}

void RQCreateAccountView::updateStrings()
{
    for (const auto& input : m_inputTableView->inputs())
        input->updateStrings();
    m_infoLabel->setText(localized("why_we_ask_for_email_and_phone"));
    m_inputTableView->refresh();
    // New wording can wrap to another number of lines, so the label has to be measured again.
    setNeedsLayout();
}

bool RQCreateAccountView::fieldsComplete() const
{
    return RQSignUpScreens::inputsComplete(m_inputTableView->inputs());
}

bool RQCreateAccountView::fieldsEmpty() const
{
    return RQSignUpScreens::inputsEmpty(m_inputTableView->inputs());
}

// Changes the input but does not refresh the table; that is left to the caller.
void RQCreateAccountView::setMobileCountry(const std::string& iso2)
{
    if (auto phone = phoneInput()) {
        phone->setMobileCountryIso2(iso2);
        phone->setAccessoryImage(RQCountryInfo::flagForISO2(iso2));
    }
}

bool RQCreateAccountView::becomeFirstResponder()
{
    return m_inputTableView->becomeFirstResponder();
}

bool RQCreateAccountView::resignFirstResponder()
{
    View::resignFirstResponder();
    return m_inputTableView->endEditing(true);
}

void RQCreateAccountView::reportCompleteness()
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (fieldsComplete())
        delegate->createAccountViewDidCompleteFields(*this);
    else
        delegate->createAccountViewNeedsToCompleteFields(*this);
}

// Swaps the flag in two halves of 250 ms: the buttons showing the old flag fade out, then get the
// new image and fade in. They are found by comparing their image with the input's, so the old flag
// is read before it is replaced. The buttons are held weakly, and one that goes away during the
// fade is skipped.
void RQCreateAccountView::fadeFlagTo(const std::string& iso2)
{
    auto phone = phoneInput();
    if (!phone)
        return;
    const auto oldFlag = phone->accessoryImage();
    // Set before the fade starts, so the next keystroke is already formatted for the new country.
    phone->setMobileCountryIso2(iso2);
    std::vector<std::weak_ptr<platform::Button>> flagButtons;
    for (const auto& row : m_inputTableView->subviews()) {
        for (const auto& child : row->subviews()) {
            auto button = std::dynamic_pointer_cast<platform::Button>(child);
            if (button && oldFlag && button->imageForState(platform::ControlState::Normal) == oldFlag)
                flagButtons.push_back(button);
        }
    }
    std::weak_ptr<RQPhoneInput> weakPhone = phone;
    platform::Animation::animate(kFlagFade,
        [flagButtons] {
            for (const auto& weak : flagButtons) {
                if (auto button = weak.lock())
                    button->setAlpha(0);
            }
        },
        [flagButtons, weakPhone, iso2](bool) {
            std::shared_ptr<const platform::Image> flag = RQCountryInfo::flagForISO2(iso2);
            // The input gets the flag as well, since the next fade finds its buttons by this
            // image.
            if (auto phone = weakPhone.lock())
                phone->setAccessoryImage(flag);
            platform::Animation::animate(kFlagFade, [flagButtons, flag] {
                for (const auto& weak : flagButtons) {
                    if (auto button = weak.lock()) {
                        button->setImage(flag);
                        button->setAlpha(1);
                    }
                }
            });
        });
}

bool RQCreateAccountView::inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput& input, const std::string& newString)
{
    bool took = false;
    auto phone = phoneInput();
    if (phone && &input == phone.get()) {
        // The formatter needs the previous value, so it runs before setValueText. An empty iso2 in
        // the result leaves the country as it is.
        const auto result = RQPhoneNumberFormatter::format(newString, phone->valueText(), phone->mobileCountryIso2());
        phone->setValueText(result.phoneNumber);
        if (!result.iso2.empty() && result.iso2 != phone->mobileCountryIso2())
            fadeFlagTo(result.iso2);
        took = true;
    } else {
        input.setValueText(newString);
        took = true;
    }
    // Runs after the value is stored, because fieldsComplete reads the inputs.
    reportCompleteness();
    return took;
}

bool RQCreateAccountView::inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput&)
{
    if (auto delegate = m_delegate.lock())
        delegate->createAccountViewDidCompleteLastInput(*this);
    return true;
}

// Editing a mobile number that shows the error icon clears the icon, refreshes the table and gives
// the row focus again 100 ms later. The icon is cleared first, so an editing event caused by that
// refocus stops at the first check.
void RQCreateAccountView::inputTableViewDidBeginEditing(RQInputTableView&, RQInput& input)
{
    auto phone = phoneInput();
    if (!phone || &input != phone.get() || !phone->showErrorIcon())
        return;
    phone->setShowErrorIcon(false);
    m_inputTableView->refresh();
    platform::dispatchAfterMain(kRefocusDelay, [weak = weakAs<RQCreateAccountView>()] {
        if (auto self = weak.lock())
            self->m_inputTableView->becomeFirstResponderWithIndex(kMobileInputIndex);
    });
}

void RQCreateAccountView::inputTableViewDidClickAccessoryButton(RQInputTableView&, RQInput& input)
{
    // On an input with an error icon the tap just ends editing, so the country selector stays
    // closed until the icon is gone.
    if (input.showErrorIcon()) {
        m_inputTableView->endEditing(true);
        return;
    }
    auto phone = phoneInput();
    if (phone && &input == phone.get()) {
        if (auto delegate = m_delegate.lock())
            delegate->createAccountViewDidClickCountrySelector(*this);
    }
}

} // namespace rider
