/*
 * Shows a scrolling form of three text fields and a confirm button, and passes the edited texts to
 * a weakly held delegate. viewDidLoad creates the views, viewWillLayoutSubviews places them, and
 * from then on the title bar, the button and the text field callbacks drive the form. The strings
 * given at construction only seed the fields: what the rider types stays in the fields, and the
 * name, email and phone number accessors keep returning the initial values. The button and the
 * return key of the last field both end in confirmButtonPressed.
 */
#include "rider/App/RQAddContactInfoViewController.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Account/RQAvatarHeaderView.h"
#include "rider/App/RQGuestScreenStyle.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Request/RQAddContactInfoViewControllerDelegate.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/ui/KeyInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace rider {

namespace {

constexpr unsigned kContactConfirmButtonStyle = 3;
constexpr double kContactSide = 20;
constexpr double kContactFieldHeight = 45;

} // namespace

RQAddContactInfoViewController::RQAddContactInfoViewController(std::string name, std::string email, std::string phoneNumber)
    : m_name(std::move(name))
    , m_email(std::move(email))
    , m_phoneNumber(std::move(phoneNumber))
{
}

RQAddContactInfoViewController::~RQAddContactInfoViewController() = default;

void RQAddContactInfoViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    RQGuestScreenStyle::configureTitleBar(
        *titleBar(), weakAs<RQAddContactInfoViewController>(), "add_contact_info", "add_contact_info_cancel", "addContactInfo");
    const auto top = RQGuestScreenStyle::addFormTop(*view(), localized("guest_rider"), localized("add_basic_contact_info"));
    m_scrollView = top.scrollView;
    m_avatarHeaderView = top.header;
    m_messageLabel = top.message;

    // The fields are members of the form, so they get it as a weak delegate; a strong one would
    // form a cycle.
    const auto delegate = std::weak_ptr<platform::TextFieldDelegate>(sharedAs<RQAddContactInfoViewController>());
    m_nameTextField = styledTextField();
    m_nameTextField->setPlaceholder(localized("first_name_example") + " " + localized("last_name_example"));
    m_nameTextField->setText(m_name);
    // Autocorrection would replace names, and likewise the address below, with dictionary words.
    m_nameTextField->setAutocorrectionType(platform::TextAutocorrectionType::No);
    m_nameTextField->setAccessibilityIdentifier("addContactInfo.name");

    m_emailTextField = styledTextField();
    m_emailTextField->setPlaceholder(localized("email_placeholder"));
    m_emailTextField->setKeyboardType(platform::KeyboardType::EmailAddress);
    m_emailTextField->setText(m_email);
    m_emailTextField->setAutocorrectionType(platform::TextAutocorrectionType::No);
    m_emailTextField->setAccessibilityIdentifier("addContactInfo.email");

    m_mobileTextField = styledTextField();
    m_mobileTextField->setPlaceholder(localized("enter_phone_number"));
    m_mobileTextField->setKeyboardType(platform::KeyboardType::PhonePad);
    // The field has no delegate yet and formatting happens only in shouldChangeCharactersInRange,
    // so a prefilled number shows exactly as given until the first edit.
    m_mobileTextField->setText(m_phoneNumber);
    m_mobileTextField->setAccessibilityIdentifier("addContactInfo.mobile");

    for (const auto& field : { m_nameTextField, m_emailTextField, m_mobileTextField }) {
        field->setDelegate(delegate);
        m_scrollView->addSubview(field);
    }

    m_confirmButton = RQButton::buttonWithStyle(kContactConfirmButtonStyle);
    m_confirmButton->setTitle(localizedCapitals("confirm"));
    m_confirmButton->setAccessibilityIdentifier("addContactInfo.confirm");
    // Covers touches on the button only; textFieldShouldReturn registers the same event name
    // itself.
    RQRegisterEventNameForControlEvents(*m_confirmButton, "add_contact_info_confirm", platform::ControlEvent::TouchUpInside);
    m_confirmButton->addTarget(
        this, [](RQAddContactInfoViewController& self, platform::Control&) { self.confirmButtonPressed(); },
        platform::ControlEvent::TouchUpInside);
    m_scrollView->addSubview(m_confirmButton);
    // The scrolling content must not cover the title bar, or cancel could not be reached.
    view()->bringSubviewToFront(*titleBar());
}

// Stacks everything downwards from the bottom of the message. With the message ending at 200, the
// fields start at 220, 275 and 330, the button spans 400 to 445 and the content is 465 high.
void RQAddContactInfoViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double w = bounds.width();
    const double messageBottom = RQGuestScreenStyle::layOutFormTop({ m_scrollView, m_avatarHeaderView, m_messageLabel }, bounds, 0.3223);
    // A view narrower than both margins together (40) gets fields of width zero, not a negative
    // width.
    const double fieldWidth = std::max(0.0, w - 2 * kContactSide);
    double y = messageBottom + 20;
    for (const auto& field : { m_nameTextField, m_emailTextField, m_mobileTextField }) {
        field->setFrame({ kContactSide, y, fieldWidth, kContactFieldHeight });
        y += kContactFieldHeight + 10;
    }
    m_confirmButton->setFrame({ kContactSide, m_mobileTextField->frame().maxY() + 25, fieldWidth, kContactFieldHeight });
    m_scrollView->setContentSize({ w, m_confirmButton->frame().maxY() + 20 });
}

void RQAddContactInfoViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto delegate = m_delegate.lock())
        delegate->addContactInfoViewControllerDidCancel(*this);
}

// Serves the button and the return key. The texts are copied to locals first, so the delegate may
// dismiss the form while it still uses them. With the delegate gone, nothing happens.
void RQAddContactInfoViewController::confirmButtonPressed()
{
    // Whatever field holds the keyboard gives it up before the texts are read.
    if (auto window = view()->window())
        window->endEditing(true);
    const std::string name = m_nameTextField->text();
    const std::string email = m_emailTextField->text();
    const std::string phoneNumber = m_mobileTextField->text();
    if (auto delegate = m_delegate.lock())
        delegate->addContactInfoViewControllerDidConfirm(*this, name, email, phoneNumber);
}

std::shared_ptr<RQInsetTextField> RQAddContactInfoViewController::styledTextField()
{
    return RQGuestScreenStyle::makeField("");
}

// Scrolls the avatar header out of sight. With the header ending at 120 and a top inset of 64 the
// offset is 56, which puts content position 120 right at the lower edge of the inset.
void RQAddContactInfoViewController::textFieldDidBeginEditing(platform::TextField&)
{
    // The fields come up under the title bar, above the keyboard.
    const double y = m_avatarHeaderView->frame().maxY() - m_scrollView->contentInset().top;
    m_scrollView->setContentOffset({ 0, y }, platform::Animated::Yes);
}

// Only the mobile field is rewritten; the others accept the change as typed. The edit is first
// applied to a copy of the text, then the formatted result is set. Returning false matters: true
// would let the field insert the replacement a second time.
bool RQAddContactInfoViewController::shouldChangeCharactersInRange(
    platform::TextField& field, platform::TextRange range, std::string_view replacement)
{
    if (&field != m_mobileTextField.get())
        return true;
    // The number is shown nationally formatted after every key; the raw change is not applied.
    const auto changed = platform::replacingUtf16Range(field.text(), range, replacement);
    field.setText(RQPhoneNumberFormatter::formattedPhoneNumber(changed, true));
    return false;
}

// Return walks from name to e-mail to mobile, and on the mobile field confirms the form.
bool RQAddContactInfoViewController::textFieldShouldReturn(platform::TextField& field)
{
    if (&field == m_nameTextField.get()) {
        m_emailTextField->becomeFirstResponder();
    } else if (&field == m_emailTextField.get()) {
        m_mobileTextField->becomeFirstResponder();
    } else if (&field == m_mobileTextField.get()) {
        RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("add_contact_info_confirm"));
        confirmButtonPressed();
    }
    return true;
}

} // namespace rider
