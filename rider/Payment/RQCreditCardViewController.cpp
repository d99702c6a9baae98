/*
 * Shows a stored credit card and lets the rider change its expiry, postal code, country and use
 * case, or start deleting it. Each editable value has a read-only label and an edit control at the
 * same place, and the edit mode decides which one shows. Typed input is checked and copied into
 * members as it comes in; saving encrypts the code and date, sends them to the service and leaves
 * edit mode only after a good answer. refreshInfo refills everything from the profile, so it also
 * undoes unsaved edits. The controls must exist before it runs.
 */
#include "rider/Payment/RQCreditCardViewController.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQCreditCardFieldEncryption.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace rider {

namespace {

constexpr double kCreditCardWidth = 300;
constexpr double kCreditCardHeight = 177;
constexpr double kCreditCardTopGap = 13;
// The expiry, postal code and security code share this row inside the card; their x positions,
// except the security code's, are worked out in layoutSubviews.
constexpr double kCreditCardRowY = 90;
constexpr double kCreditCardRowHeight = 32;
constexpr double kCreditCardCaptionGap = 5;
constexpr double kCreditCardSecurityGap = 8;
constexpr double kCreditCardFieldCornerRadius = 2;
constexpr unsigned kCreditCardFlagButtonStyle = 14;
constexpr unsigned kCreditCardUseCaseButtonStyle = 8;
// These indexes must follow the order of the titles given to the action sheet in
// useCaseButtonTapped.
constexpr int kCreditCardUseCasePersonalButton = 0;
constexpr int kCreditCardUseCaseBusinessButton = 1;

std::string creditCardUpper(const std::string& key)
{
    return platform::Locale::current().uppercaseString(localized(key));
}

// Accepts ASCII digits only and returns true for empty text, so callers that need at least one
// digit must check for emptiness themselves.
bool creditCardIsDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::shared_ptr<platform::Label> creditCardLabel(const platform::Rect& frame, const platform::Color& colour,
    platform::TextAlignment alignment = platform::TextAlignment::Left)
{
    auto label = platform::Label::create();
    label->setFrame(frame);
    label->setFont(RQFont::narrowMedium15());
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(platform::Color::clear());
    return label;
}

// Fields start fully transparent; applyPartsForMode makes them visible once the mode is known.
std::shared_ptr<platform::TextField> creditCardField(const platform::Rect& frame, platform::TextAlignment alignment)
{
    auto field = platform::TextField::create(frame);
    field->setBackgroundColor(RQColor::whiteColor());
    field->layer()->setCornerRadius(kCreditCardFieldCornerRadius);
    field->setFont(RQFont::narrowMedium15());
    field->setTextAlignment(alignment);
    field->setKeyboardType(platform::KeyboardType::NumberPad);
    field->setReturnKeyType(platform::ReturnKeyType::Done);
    field->setContentVerticalAlignment(platform::ContentVerticalAlignment::Center);
    field->setAlpha(0);
    return field;
}

// Shown or hidden by opacity, taking touches only while shown.
void creditCardShow(platform::View& view, bool shown)
{
    view.setAlpha(shown ? 1 : 0);
    view.setUserInteractionEnabled(shown);
}

// Measures with unlimited width, which gives the natural width of the text whatever the label's
// present frame is.
double creditCardTextWidth(const platform::Label& label)
{
    return label.sizeThatFits({ std::numeric_limits<double>::max(), label.frame().height() }).width;
}

// Gives 0 when the formatted year is not plain digits, which avoids a throwing stoi. With 0 the
// decade check in changeExpiry refuses nothing, and the full date is still checked when the last
// digit is typed.
int creditCardCurrentYear()
{
    const auto year = platform::DateFormatter::string(platform::Clock::current().secondsSince1970(), "yyyy");
    return creditCardIsDigits(year) && !year.empty() ? std::stoi(year) : 0;
}

void creditCardSaveAlert(const std::string& message)
{
    RQAlertController::alertControllerWithTitle(localized("error"), message, 0)->show();
}

// Whether the service took the card's change; when it did not, the rider has been told.
bool creditCardSaveSucceeded(const platform::Json* answer)
{
    // A missing answer or one that is not a JSON object counts as a failure, and it must be caught
    // here because the checks below read fields from it.
    if (!answer || !answer->is_object()) {
        creditCardSaveAlert(localized("service_error_message"));
        return false;
    }
    // The service can report a failure inside the answer itself; its own description is preferred,
    // with the general message as the fallback.
    if (RQPaymentProfileViewController::serviceText(answer, "messageType") == "Error") {
        creditCardSaveAlert(RQPaymentProfileViewController::serviceText(answer, "description").value_or(localized("service_error_message")));
        return false;
    }
    const auto kind = RQHandleApiResponseError(*answer, true);
    if (kind == RQApiResponseErrorKind::None)
        return true;
    if (kind == RQApiResponseErrorKind::BadRequest || kind == RQApiResponseErrorKind::Status418) {
        // The shared check leaves these two kinds to the screen; a save that failed is always
        // reported, in the service's words when it gave any.
        std::optional<std::string> message;
        if (const auto* apiResponse = platform::jsonFind(*answer, "apiResponse")) {
            const platform::Json* data = platform::jsonFind(*apiResponse, "data");
            message = RQPaymentProfileViewController::serviceText(data, "subhead");
            if (!message)
                message = RQPaymentProfileViewController::serviceText(data, "title");
        }
        creditCardSaveAlert(message.value_or(localized("service_error_message")));
    }
    // Reached for every kind other than None, so a failure never passes as a save even when no
    // alert was shown here.
    return false;
}

} // namespace

// The screen must be owned by a shared_ptr, because viewDidLoad and the action handlers call
// shared_from_this.
std::shared_ptr<RQCreditCardViewController> RQCreditCardViewController::create(std::shared_ptr<RQCreditCardPaymentProfile> profile)
{
    return std::make_shared<RQCreditCardViewController>(std::move(profile));
}

RQCreditCardViewController::RQCreditCardViewController(std::shared_ptr<RQCreditCardPaymentProfile> profile)
    : RQPaymentProfileViewController(std::move(profile))
{
}

// Wipes the expiry, security code and postal code, so they do not outlive the screen in its
// members.
RQCreditCardViewController::~RQCreditCardViewController()
{
    clearSecrets();
}

// Gives null when there is no profile or when it is not a credit card, so callers have to check
// the result.
std::shared_ptr<RQCreditCardPaymentProfile> RQCreditCardViewController::cardProfile() const
{
    return std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(paymentProfile());
}

// Builds the controls once, all hidden or in their starting state, then lets refreshInfo fill them
// and choose what shows. Delegates are set here and not in the constructor, where shared_from_this
// cannot be used yet.
void RQCreditCardViewController::viewDidLoad()
{
    RQPaymentProfileViewController::viewDidLoad();
    titleBar()->setTitle(creditCardUpper("credit_card"), false);
    auto& view = *this->view();
    const auto self = std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this());

    auto card = platform::ImageView::create(platform::Image::named("credit_card_background.png"));
    // Image views ignore touches by default, and the fields and buttons placed on the card would
    // then get none.
    card->setUserInteractionEnabled(true);
    // Centres the card and rounds to whole points: a view 375 wide gives (375 - 300) / 2 = 37.5,
    // which becomes 38.
    card->setFrame({ std::round((view.bounds().width() - kCreditCardWidth) / 2), titleBar()->frame().maxY() + kCreditCardTopGap,
        kCreditCardWidth, kCreditCardHeight });
    card->setAccessibilityIdentifier("creditCard.card");
    m_cardBackgroundView = card;
    view.addSubview(card);

    m_cardNumberLabel = creditCardLabel({ 23, 47, 212, 32 }, RQColor::whiteColor());
    m_cardNumberLabel->setAccessibilityIdentifier("creditCard.number");
    m_expiryCaption = creditCardLabel({ 21, kCreditCardRowY, 32, kCreditCardRowHeight }, RQColor::tavoBlack40());
    m_expiryLabel = creditCardLabel({ 61, kCreditCardRowY, 56, kCreditCardRowHeight }, RQColor::whiteColor());
    m_expiryLabel->setAccessibilityIdentifier("creditCard.expiry");
    m_expiryField = creditCardField({ 0, kCreditCardRowY, 56, kCreditCardRowHeight }, platform::TextAlignment::Center);
    m_expiryField->setAccessibilityIdentifier("creditCard.expiryField");

    // The flag starts invisible and disabled; layoutSubviews shows it once a country is known, and
    // applyPartsForMode enables it for editing.
    m_flagButton = RQButton::buttonWithStyle(kCreditCardFlagButtonStyle);
    m_flagButton->setFrame({ 0, 89.5, 30, 30 });
    m_flagButton->setAccessibilityLabel(localized("select_country"));
    m_flagButton->setAccessibilityIdentifier("creditCard.flag");
    m_flagButton->setAlpha(0);
    m_flagButton->setEnabled(false);
    m_flagButton->addTarget(this, &RQCreditCardViewController::flagButtonTapped, platform::ControlEvent::TouchUpInside);
    alignFrame(*m_flagButton);

    m_postalCodeCaption = creditCardLabel({ 0, kCreditCardRowY, 32, kCreditCardRowHeight }, RQColor::tavoBlack40(), platform::TextAlignment::Right);
    m_postalCodeLabel = creditCardLabel({ 0, kCreditCardRowY, 62, kCreditCardRowHeight }, RQColor::whiteColor());
    m_postalCodeLabel->setAccessibilityIdentifier("creditCard.postalCode");
    m_postalCodeField = creditCardField({ 0, kCreditCardRowY, 62, kCreditCardRowHeight }, platform::TextAlignment::Center);
    m_postalCodeField->setAccessibilityIdentifier("creditCard.postalCodeField");
    m_securityCodeField = creditCardField({ 238, kCreditCardRowY, 52, kCreditCardRowHeight }, platform::TextAlignment::Center);
    m_securityCodeField->setAccessibilityIdentifier("creditCard.securityCodeField");
    // Only these three fields take typing, so only they report to this screen. They stay closed to
    // touches until edit mode opens them.
    for (const auto& field : { m_expiryField, m_postalCodeField, m_securityCodeField }) {
        field->setDelegate(self);
        field->setUserInteractionEnabled(false);
    }

    m_useCaseLabel = creditCardLabel({ 21, 136, 202, 32 }, RQColor::whiteColor());
    m_useCaseLabel->layer()->setCornerRadius(kCreditCardFieldCornerRadius);
    m_useCaseLabel->setAccessibilityIdentifier("creditCard.useCase");
    alignFrame(*m_useCaseLabel);
    m_cardBrandImageView = platform::ImageView::create();
    m_cardBrandImageView->setFrame({ 238, 137, 52, 32 });
    m_cardBrandImageView->setAccessibilityIdentifier("creditCard.brand");

    m_useCaseButton = RQButton::buttonWithStyle(kCreditCardUseCaseButtonStyle);
    const double useCaseWidth = 218.5;
    // Ends 8 points left of the brand image: 238 - 8 - 218.5 puts the left edge at 11.5.
    m_useCaseButton->setFrame({ m_cardBrandImageView->frame().minX() - 8 - useCaseWidth, 137, useCaseWidth, 32 });
    alignFrame(*m_useCaseButton);
    m_useCaseButton->setAccessibilityIdentifier("creditCard.useCaseButton");
    m_useCaseButton->addTarget(this, &RQCreditCardViewController::useCaseButtonTapped, platform::ControlEvent::TouchUpInside);
    creditCardShow(*m_useCaseButton, false);
    // This field is only the white backing that shows the chosen use case. It never takes input;
    // the button with the same frame receives the tap.
    m_useCaseField = creditCardField(m_useCaseButton->frame(), platform::TextAlignment::Left);
    // An empty left view 10 points wide keeps the text away from the field's edge.
    auto margin = platform::View::create();
    margin->setFrame({ 0, 0, 10, 32 });
    m_useCaseField->setLeftView(margin);
    m_useCaseField->setLeftViewMode(platform::TextFieldViewMode::Always);
    m_useCaseField->setEnabled(false);
    m_useCaseField->setUserInteractionEnabled(false);
    alignFrame(*m_useCaseField);

    for (const std::shared_ptr<platform::View>& part : std::initializer_list<std::shared_ptr<platform::View>> { m_cardNumberLabel,
             m_expiryCaption, m_expiryLabel, m_expiryField, m_flagButton, m_postalCodeCaption, m_postalCodeLabel,
             m_postalCodeField, m_securityCodeField, m_useCaseLabel, m_useCaseField, m_useCaseButton, m_cardBrandImageView })
        card->addSubview(part);

    // The delete controls belong to the base screen; they are placed below the card and raised so
    // that the card does not cover them.
    placeDeleteControlsAt(card->frame().maxY() + 10);
    view.bringSubviewToFront(*deleteButton());
    view.bringSubviewToFront(*deleteInfoLabel());

    if (const auto profile = cardProfile())
        m_country = profile->billingCountryISO2().value_or("");
    // Runs after all parts exist, since it writes to them without null checks. updateStrings
    // follows because the postal caption depends on the country set here.
    refreshInfo();
    updateStrings();
}

// Resets the screen's values from the profile and drops what was typed. It is used on load, after
// a save and after discarded changes.
void RQCreditCardViewController::refreshInfo()
{
    auto profile = cardProfile();
    if (!profile)
        return;
    // The rider's list may hold a newer object for the same card, for instance after a save, so
    // the one with the same uuid replaces the screen's copy. Without a match the present profile
    // stays in use.
    if (const auto& profiles = RQSharedRider()->paymentProfiles()) {
        for (const auto& candidate : *profiles) {
            auto card = std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(candidate);
            if (card && card->uuid() == profile->uuid()) {
                setPaymentProfile(card);
                profile = card;
                break;
            }
        }
    }
    m_useCase = profile->useCase();
    if (m_useCase == kRQPaymentUseCasePersonal || m_useCase == kRQPaymentUseCaseBusiness)
        showUseCase();
    m_cardNumberLabel->setText("•••• •••• •••• " + profile->lastDigits().value_or(""));
    m_cardBrandImageView->setImage(platform::Image::named(profile->largeProfileImage()));
    m_securityCodeField->setPlaceholder(creditCardUpper("security_code_abbr"));
    // The code is not part of the profile data read here, so the rider has to type it again for
    // each save.
    m_securityCode.clear();

    m_country = profile->billingCountryISO2().value_or("");
    const std::string zip = profile->billingZip().value_or("");
    // The postal code is shown only when the profile has both a postal code and a country;
    // applyPartsForMode and layoutSubviews both rely on this flag.
    m_showsPostalCode = !zip.empty() && !m_country.empty();
    if (m_showsPostalCode) {
        m_postalCodeLabel->setText(zip);
        m_postalCodeField->setText(zip);
        m_postalCode = zip;
    }

    // Cleared first, so a profile without a readable expiry leaves both empty, which keeps Save
    // disabled while editing.
    m_month.clear();
    m_year.clear();
    if (const auto& expiry = profile->expirationDate()) {
        const double seconds = std::chrono::duration<double>(expiry->time_since_epoch()).count();
        // A fixed locale and UTC keep the result independent of the device: a date at the edge of
        // a month could otherwise slip into the neighbouring month in another time zone.
        const auto yearMonth = platform::DateFormatter::string(seconds, "yyyy MM", "en_US_POSIX", "UTC");
        // Expects text such as "2027 03": characters 0 to 3 are the year and those from 5 on the
        // month. Anything else is skipped, so stoi gets digits only.
        if (yearMonth.size() == 7 && creditCardIsDigits(yearMonth.substr(0, 4)) && creditCardIsDigits(yearMonth.substr(5))) {
            const int year = std::stoi(yearMonth.substr(0, 4));
            const int month = std::stoi(yearMonth.substr(5));
            m_year = platform::SecretText(std::to_string(year));
            m_month = platform::SecretText(std::to_string(month));
            // March 2027 is stored as "3" and "2027" but shown as "03/27", since 2027 % 2000 is
            // 27.
            std::string shown = (month < 10 ? "0" : "") + std::to_string(month) + "/" + std::to_string(year % 2000);
            m_expiryLabel->setText(shown);
            m_expiryField->setText(shown);
            // The local copy of the date is wiped once both controls have it.
            platform::wipeText(shown);
        }
    }
    // Visibility depends on m_showsPostalCode and the layout on m_country, so both steps wait
    // until those are set.
    applyPartsForMode();
    layoutSubviews();
}

// Writes the name to the label and the field together, so both modes show the same choice. Any
// value other than business reads as personal; refreshInfo therefore calls this only for the two
// known values.
void RQCreditCardViewController::showUseCase()
{
    const std::string name = creditCardUpper(m_useCase == kRQPaymentUseCaseBusiness ? "business" : "personal");
    m_useCaseLabel->setText(name);
    m_useCaseField->setText(name);
}

// Must run again whenever m_country changes, because the caption text depends on it and its new
// width moves the rest of the row.
void RQCreditCardViewController::updateStrings()
{
    m_expiryCaption->setText(creditCardUpper("expiration_abbr"));
    m_postalCodeCaption->setText(m_country == "US" ? "ZIP" : creditCardUpper("postal_code"));
    deleteButton()->setTitle(creditCardUpper("delete_card"));
    deleteInfoLabel()->setText(localized("delete_default_error_message"));
    layoutSubviews();
}

// Lays the row out from left to right, each part starting where the one before it ends: expiry
// caption, expiry, flag, postal caption, postal code. The security code stays fixed at the right
// and sets the limit. It can be repeated freely, as positions start from the expiry caption's
// fixed left edge.
void RQCreditCardViewController::layoutSubviews()
{
    // Layout can be asked for before viewDidLoad has made the card; there is nothing to place
    // then.
    if (!m_cardBackgroundView)
        return;
    const bool hasCountry = !m_country.empty();
    // Stays 0 without a country, so the postal caption moves into the space the hidden flag would
    // take.
    double flagWidth = 0;
    if (hasCountry) {
        m_flagButton->setImage(RQCountryInfo::flagForISO2(m_country));
        m_flagButton->setAlpha(1);
        flagWidth = m_flagButton->frame().width();
    } else {
        m_flagButton->setAlpha(0);
    }
    // US and French postal codes are digits only, while other countries may use letters or signs,
    // which the number pad cannot type.
    m_postalCodeField->setKeyboardType(m_country == "US" || m_country == "FR" ? platform::KeyboardType::NumberPad
                                                                            : platform::KeyboardType::NumbersAndPunctuation);

    auto place = [](platform::View& view, double x) {
        auto frame = view.frame();
        frame.origin.x = x;
        view.setFrame(frame);
    };
    setWidth(*m_expiryCaption, static_cast<float>(creditCardTextWidth(*m_expiryCaption)));
    m_expiryCaption->setAlpha(1);
    place(*m_expiryLabel, m_expiryCaption->frame().maxX() + kCreditCardCaptionGap);
    // The field sits exactly over its label, so the date does not jump when the mode changes.
    place(*m_expiryField, m_expiryLabel->frame().minX());
    place(*m_flagButton, m_expiryLabel->frame().maxX());
    place(*m_postalCodeCaption, m_flagButton->frame().minX() + flagWidth);
    m_postalCodeCaption->setAlpha(m_showsPostalCode ? 1 : 0);

    const double captionWidth = creditCardTextWidth(*m_postalCodeCaption);
    const double limit = m_securityCodeField->frame().minX() - kCreditCardSecurityGap;
    // The limit is 238 - 8 = 230. With an expiry caption 25 wide, the expiry runs from 51 to 107
    // and a 30 wide flag puts the postal caption at 137. Then 137 + caption + 5 + 62 reaches 230
    // once the caption is 26 wide or more.
    if (m_postalCodeCaption->frame().minX() + captionWidth + kCreditCardCaptionGap + m_postalCodeField->frame().width() >= limit) {
        // No room for the caption: the postal code takes its place, and when even that is too
        // wide, the expiry gives up its caption as well.
        m_postalCodeCaption->setAlpha(0);
        place(*m_postalCodeLabel, m_postalCodeCaption->frame().minX());
        place(*m_postalCodeField, m_postalCodeCaption->frame().minX());
        // Without its caption the postal code still ends past 230 when the expiry caption is wider
        // than 56 and the flag shows. Everything then shifts left: expiry at 21, flag at 77,
        // postal code at 107.
        if (m_postalCodeField->frame().maxX() > limit) {
            m_expiryCaption->setAlpha(0);
            place(*m_expiryLabel, m_expiryCaption->frame().minX());
            place(*m_expiryField, m_expiryCaption->frame().minX());
            place(*m_flagButton, m_expiryLabel->frame().maxX());
            place(*m_postalCodeLabel, m_flagButton->frame().minX() + flagWidth);
        }
    } else {
        setWidth(*m_postalCodeCaption, static_cast<float>(captionWidth));
        place(*m_postalCodeLabel, m_postalCodeCaption->frame().maxX() + kCreditCardCaptionGap);
    }
    // Common to all branches: the field follows wherever the label ended up.
    place(*m_postalCodeField, m_postalCodeLabel->frame().minX());
    alignFrame(*m_flagButton);
}

// Repeats the row layout after the base has finished its own.
void RQCreditCardViewController::viewDidLayoutSubviews()
{
    RQPaymentProfileViewController::viewDidLayoutSubviews();
    layoutSubviews();
}

// Swaps each label with its edit control according to the mode, without moving anything. It must
// be called after any change of mode or of m_showsPostalCode.
void RQCreditCardViewController::applyPartsForMode()
{
    const bool editing = isEditing();
    creditCardShow(*m_useCaseLabel, !editing);
    creditCardShow(*m_useCaseButton, editing);
    // Only the opacity changes here, since this field must stay closed to touches and leave them
    // to the button.
    m_useCaseField->setAlpha(editing ? 1 : 0);
    creditCardShow(*m_expiryLabel, !editing);
    creditCardShow(*m_expiryField, editing);
    creditCardShow(*m_postalCodeLabel, !editing && m_showsPostalCode);
    creditCardShow(*m_postalCodeField, editing && m_showsPostalCode);
    creditCardShow(*m_securityCodeField, editing);
    // The flag stays visible in both modes, but the country can be changed only while editing.
    m_flagButton->setEnabled(editing);
}

// Starts each edit with an empty security code. The date from refreshInfo is kept, so Save can be
// enabled at once when the profile has an expiry.
void RQCreditCardViewController::viewDidEnterEditMode()
{
    RQPaymentProfileViewController::viewDidEnterEditMode();
    m_securityCodeField->setText("");
    m_securityCode.clear();
    applyPartsForMode();
    updateSaveButton();
    RQPaymentWindowSeam::shared().hideForegroundViewControllerCompletely(true);
}

void RQCreditCardViewController::viewDidExitEditMode()
{
    RQPaymentProfileViewController::viewDidExitEditMode();
    resignAllFields();
    // The typed code goes with edit mode.
    m_securityCodeField->setText("");
    m_securityCode.clear();
    applyPartsForMode();
    RQPaymentWindowSeam::shared().showForegroundViewControllerPartially(true);
}

void RQCreditCardViewController::viewWillAppear(bool animated)
{
    RQPaymentProfileViewController::viewWillAppear(animated);
    const auto profile = cardProfile();
    // The old date stays visible in red while the stored parts are emptied, which disables Save.
    // textFieldDidBeginEditing then sees both parts empty and blanks the field.
    if (isEditing() && profile && profile->isExpired()) {
        // An expired date must be typed anew.
        m_expiryField->setTextColor(RQColor::redColor());
        m_month.clear();
        m_year.clear();
        updateSaveButton();
    }
}

void RQCreditCardViewController::viewWillDisappear(bool animated)
{
    RQPaymentProfileViewController::viewWillDisappear(animated);
    // Leaving for good while editing (a deleted card, a closed editor): the panel container's
    // foreground screen comes back as leaving edit mode would bring it.
    if (isEditing() && (isMovingFromParentViewController() || isBeingDismissed()))
        RQPaymentWindowSeam::shared().showForegroundViewControllerPartially(animated);
}

void RQCreditCardViewController::textFieldDidBeginEditing(platform::TextField& field)
{
    // Both parts empty means no usable date is held, so the old text is removed and the red colour
    // goes back to black for the new one.
    if (&field == m_expiryField.get() && m_month.empty() && m_year.empty()) {
        field.setText("");
        field.setTextColor(platform::Color::black());
    }
}

// Works out the text as it would be after the edit and passes it to the handler for that field.
// False means the handler has set the text itself or refused the edit; true lets the text field
// apply it.
bool RQCreditCardViewController::shouldChangeCharactersInRange(platform::TextField& field, platform::TextRange range, std::string_view replacement)
{
    std::string current = field.text();
    // Start and length are clamped to the present text, because substr throws when the start lies
    // past the end.
    const std::size_t start = std::min(range.location, current.size());
    const std::size_t length = std::min(range.length, current.size() - start);
    std::string newText = current.substr(0, start) + std::string(replacement) + current.substr(start + length);
    // Card input passes through these plain strings, so each is wiped as soon as it is no longer
    // needed.
    platform::wipeText(current);
    bool apply = true;
    if (&field == m_expiryField.get()) {
        apply = changeExpiry(newText, replacement);
    } else if (&field == m_securityCodeField.get()) {
        apply = changeSecurityCode(newText, replacement);
    } else if (&field == m_postalCodeField.get()) {
        if (newText.size() > kMaximumPostalCodeLength)
            newText.resize(kMaximumPostalCodeLength);
        // The shortened text is stored and shown together, so what is saved matches what the rider
        // sees.
        m_postalCode = newText;
        field.setText(newText);
        apply = false;
    }
    platform::wipeText(newText);
    // The edit may have completed or broken the date, so the button is set again after each one.
    updateSaveButton();
    return apply;
}

// Keeps the text in the form MM/YY and stores the month and year only when each is complete. It
// sets the field itself and always returns false, because the slash and the leading zero are not
// typed by the rider.
bool RQCreditCardViewController::changeExpiry(const std::string& newText, std::string_view typed)
{
    auto& field = *m_expiryField;
    // Deleting steps back through the same form: "12/27" becomes "12/2" and loses the year, then
    // "12/", then "1", which loses the month.
    if (typed.empty()) {
        switch (newText.size()) {
        case 1:
            m_month.clear();
            field.setText(newText);
            break;
        case 2:
            // The slash went: the month's second digit goes with it.
            m_month.clear();
            field.setText(newText.substr(0, 1));
            break;
        case 4:
            // Only one year digit is left, so the stored year no longer holds.
            m_year.clear();
            field.setText(newText);
            break;
        default:
            field.setText(newText);
            break;
        }
        return false;
    }
    // Refuses pasted text with a slash or any other sign; the field stays as it was.
    if (!creditCardIsDigits(typed))
        return false;
    switch (newText.size()) {
    case 1:
        // No month starts with 2 to 9, so "3" is completed to "03/" at once. After 0 or 1 a second
        // digit is awaited.
        if (newText[0] >= '2') {
            m_month = platform::SecretText(std::string("0") + newText);
            field.setText("0" + newText + "/");
        } else {
            field.setText(newText);
        }
        return false;
    case 2: {
        if (!creditCardIsDigits(newText))
            return false;
        const int month = std::stoi(newText);
        // There is no month 0.
        if (month < 1 || month > 12)
            return false;
        m_month = platform::SecretText(newText);
        // The slash is added with the second digit, which is why the year's first digit arrives
        // with a text length of 4.
        field.setText(newText + "/");
        return false;
    }
    case 4: {
        // The decade's first digit: any decade that still has a year to come (cards run past
        // 2039 too).
        const int decade = newText[3] - '0';
        // In 2031 a typed 2 is refused, as 2029 has passed, while a 3 passes because 2039 is still
        // to come.
        if (2000 + decade * 10 + 9 < creditCardCurrentYear())
            return false;
        field.setText(newText);
        return false;
    }
    case 5: {
        // Checks the whole form before stoi, since an edit in the middle of the text can also give
        // five characters.
        if (newText[2] != '/' || !creditCardIsDigits(newText.substr(0, 2)) || !creditCardIsDigits(newText.substr(3)))
            return false;
        const int month = std::stoi(newText.substr(0, 2));
        const int year = 2000 + std::stoi(newText.substr(3));
        // The decade check lets past dates within the current decade through, so the complete date
        // is tested here: "12/27" is tested as month 12 of 2027.
        if (!RQCreditCardExpiryIsValid(month, year))
            return false;
        m_year = platform::SecretText(std::to_string(year));
        field.setText(newText);
        return false;
    }
    // Other lengths are refused, so a sixth character changes nothing.
    default:
        return false;
    }
}

// Stores the code once it has the length the card's brand calls for; until then the text field
// just shows the digits. Saving reads the stored code and not the field's text.
bool RQCreditCardViewController::changeSecurityCode(const std::string& newText, std::string_view typed)
{
    // Any deletion makes the code incomplete, so the stored one is dropped and must be completed
    // again.
    if (typed.empty()) {
        m_securityCode.clear();
        return true;
    }
    if (!creditCardIsDigits(typed))
        return false;
    const auto profile = cardProfile();
    const auto full = static_cast<std::size_t>(RQCardCodeLengthForBrand(profile ? profile->typeRemoteIdentifier() : ""));
    // Extra digits are cut off: with a length of 3, typing 4 after "123" leaves "123".
    if (newText.size() >= full) {
        std::string code = newText.substr(0, full);
        m_securityCode = platform::SecretText(code);
        m_securityCodeField->setText(code);
        platform::wipeText(code);
        return false;
    }
    return true;
}

// Needs both parts of the date. The security code is not required here; viewDidSaveChanges asks
// for it with an alert instead. Outside edit mode the button is left alone.
void RQCreditCardViewController::updateSaveButton()
{
    if (!isEditing())
        return;
    if (auto save = titleBar()->rightButton())
        save->setEnabled(!m_month.empty() && !m_year.empty());
}

bool RQCreditCardViewController::textFieldShouldReturn(platform::TextField& field)
{
    field.resignFirstResponder();
    return true;
}

void RQCreditCardViewController::textFieldDidEndEditing(platform::TextField& field)
{
    field.resignFirstResponder();
}

void RQCreditCardViewController::resignAllFields()
{
    for (const auto& field : { m_expiryField, m_postalCodeField, m_securityCodeField, m_useCaseField })
        field->resignFirstResponder();
}

// Closes the keyboard first, then offers the two use cases. The choice comes back through
// actionSheetClickedButtonAtIndex.
void RQCreditCardViewController::useCaseButtonTapped()
{
    resignAllFields();
    m_useCaseSheet = platform::ActionSheet::create(localized("edit_card_use_case"),
        std::dynamic_pointer_cast<platform::ActionSheetDelegate>(shared_from_this()), localized("cancel"), std::nullopt,
        { localized("personal"), localized("business") });
    m_useCaseSheet->setActionSheetStyle(platform::ActionSheetStyle::BlackTranslucent);
    std::shared_ptr<platform::View> host = view();
    // When the screen is embedded and not presented modally, the sheet is shown over the parent's
    // view instead of this screen's own.
    if (!wasPresentedModally()) {
        if (auto parent = parentViewController())
            host = parent->view();
    }
    m_useCaseSheet->showInView(*host);
}

// Changes only the screen's own value; the service learns of it on save. Cancel matches neither
// index and leaves the choice as it was.
void RQCreditCardViewController::actionSheetClickedButtonAtIndex(platform::ActionSheet&, int buttonIndex)
{
    if (buttonIndex == kCreditCardUseCasePersonalButton)
        m_useCase = kRQPaymentUseCasePersonal;
    else if (buttonIndex == kCreditCardUseCaseBusinessButton)
        m_useCase = kRQPaymentUseCaseBusiness;
    else
        return;
    showUseCase();
}

// The picker reports a chosen country and a plain close through two separate interfaces, both
// served by this screen.
void RQCreditCardViewController::flagButtonTapped()
{
    auto picker = RQCountryListViewController::create();
    const auto self = shared_from_this();
    picker->setModalDelegate(std::dynamic_pointer_cast<RQModalViewControllerDelegate>(self));
    picker->setDelegate(std::dynamic_pointer_cast<RQCountryListViewControllerDelegate>(self));
    presentViewController(picker, platform::Animated::Yes);
}

void RQCreditCardViewController::countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2)
{
    // Set before updateStrings, which reads it for the caption and, through the layout, for the
    // flag and the keyboard type.
    m_country = iso2;
    updateStrings();
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQCreditCardViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQCreditCardViewController::viewDidSaveChanges()
{
    // Replaces the base's save: edit mode ends only once the service has taken the change.
    resignAllFields();
    // Empty also covers a code that was started but never reached full length, since
    // changeSecurityCode stores only complete ones.
    if (m_securityCode.empty()) {
        RQAlertController::alertControllerWithTitle(localized("cvv_missing_title"), localized("cvv_missing_message"), 0)->show();
        return;
    }
    // A second tap while a request is running is ignored, so the same change is not sent twice.
    if (m_saving)
        return;
    const auto profile = cardProfile();
    if (!profile)
        return;
    // Month and year are not tested here; the Save button is enabled only while both are filled.
    auto values = RQCreditCardEncryptedValues(m_securityCode, m_month, m_year);
    if (!values) {
        // Without the encryption nothing may leave the device: the rider is told the card was not
        // saved.
        RQAlertController::alertControllerWithTitle(localized("error"), localized("service_error_message"), 0)->show();
        return;
    }
    // With neither known use case the key is left out of the request.
    if (m_useCase == kRQPaymentUseCasePersonal)
        (*values)["use_case"] = "personal";
    else if (m_useCase == kRQPaymentUseCaseBusiness)
        (*values)["use_case"] = "business";
    // Country and postal code go together; without a country neither is sent.
    if (!m_country.empty()) {
        (*values)["billing_country_iso2"] = m_country;
        (*values)["billing_zip"] = m_postalCode;
    }
    // Set only after the checks that can return early, so a refused attempt does not block the
    // next one. Both callbacks lead to methods that reset it.
    m_saving = true;
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
    RQServiceRider::sharedInstance()->updateCardForUUID(profile->uuid().value_or(""), *values,
        RQUserLocation::sharedInstance()->location(), RQSharedRider()->token(), {},
        blockWhileScreenLives([](RQPaymentProfileViewController& self, const RQDispatchResponse& response) {
            static_cast<RQCreditCardViewController&>(self).saveAnswered(response.json.get());
        }),
        blockWhileScreenLives([](RQPaymentProfileViewController& self, const RQDispatchResponse&) {
            static_cast<RQCreditCardViewController&>(self).saveFailed();
        }));
}

// Handles any answer that arrived, including one that reports an error. On failure the screen
// stays in edit mode with the typed values, so the rider can correct them and try again.
void RQCreditCardViewController::saveAnswered(const platform::Json* answer)
{
    m_saving = false;
    // The loading display goes before the answer is judged, because judging it may show an alert.
    RQPaymentWindowSeam::shared().hideLoading();
    if (!creditCardSaveSucceeded(answer))
        return;
    RQPaymentWindowSeam::shared().flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
    // A screen opened for viewing goes back to viewing. One opened directly in edit mode hands the
    // card to its delegate instead.
    if (!loadedInEditMode()) {
        // Edit mode must end first, as refreshInfo picks the visible controls by the current mode.
        setEditing(false);
        refreshInfo();
        return;
    }
    // Prefers the rider's stored object for this uuid and falls back to the screen's own profile
    // when there is no uuid or no match.
    const auto uuid = paymentProfile() ? paymentProfile()->uuid() : std::nullopt;
    auto renewed = uuid ? RQSharedRider()->paymentProfileForUUID(*uuid) : nullptr;
    if (!renewed)
        renewed = paymentProfile();
    auto protector = shared_from_this(); // The delegate closes this screen.
    if (auto delegate = this->delegate().lock())
        delegate->paymentProfileViewControllerDidSelectPaymentProfile(*this, renewed);
}

// Called when the request itself failed. Edit mode and the typed values are kept for another try.
void RQCreditCardViewController::saveFailed()
{
    m_saving = false;
    auto& seam = RQPaymentWindowSeam::shared();
    seam.hideLoading();
    seam.showNetworkErrorAlert();
}

// Refilling from the profile undoes the edits. updateStrings is needed too, since the country may
// have gone back and refreshInfo does not set the captions.
void RQCreditCardViewController::viewDidDiscardChanges()
{
    RQPaymentProfileViewController::viewDidDiscardChanges();
    refreshInfo();
    updateStrings();
}

// Closes the keyboard after the base's own preparation for the deletion.
void RQCreditCardViewController::paymentProfileWillBeDeleted()
{
    RQPaymentProfileViewController::paymentProfileWillBeDeleted();
    resignAllFields();
}

bool RQCreditCardViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const
{
    return orientation == platform::InterfaceOrientation::Portrait;
}

// Empties the secret members and also wipes the postal code, which is an ordinary string and so
// needs an explicit wipe.
void RQCreditCardViewController::clearSecrets()
{
    m_month.clear();
    m_year.clear();
    m_securityCode.clear();
    platform::wipeText(m_postalCode);
}

} // namespace rider
