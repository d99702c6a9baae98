/*
 * Shows the chosen payment method in a row, with an optional disclosure band above it. Setting the
 * payment info subscribes the button to it and to its expense info; each observed change then
 * refreshes just the parts that depend on it. The profile and rewards preference select one of
 * three faces (no card, card or points), and the face decides which parts show and whether the
 * expense icon gets any width. layoutSubviews turns that state into frames, working inwards from
 * the right edge. Buttons have to come from create, since the other methods use parts that the
 * constructor does not build.
 */
#include "rider/Request/RQChangeCreditCardFlatButton.h"

#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQUseCreditsIndicatorView.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace rider {

namespace {

constexpr double kDisclosureInset = 10;
constexpr double kCardImageLeft = 12;
constexpr double kCardInfoGap = 10;
constexpr double kTrailingInset = 14;
// Used twice in layoutSubviews: between the expense icon and the trailing part, and between the
// payment row's accessibility element and the credits indicator. A change moves both.
constexpr double kExpenseIconGap = 5;
constexpr double kRewardsLogoLeft = 10;
constexpr double kRewardsLogoTop = 13;
constexpr double kPointsGap = 5;
constexpr double kPointsHeight = 13;

// A view without a picture counts as zero by zero, so the layout can use the result without
// checking for an image.
platform::Size imageSize(const platform::ImageView& view)
{
    return view.image() ? view.image()->size() : platform::Size {};
}

std::shared_ptr<platform::Label> makeCardButtonLabel(const platform::Font& font, const platform::Color& colour)
{
    auto label = platform::Label::create();
    label->setFont(font);
    label->setTextColor(colour);
    label->setBackgroundColor(platform::Color::clear());
    label->setUserInteractionEnabled(false);
    return label;
}

} // namespace

std::shared_ptr<RQChangeCreditCardFlatButton> RQChangeCreditCardFlatButton::create(
    const platform::Rect& frame, unsigned roundedCorners)
{
    auto button = std::make_shared<RQChangeCreditCardFlatButton>(frame, roundedCorners);
    // Runs after construction, so the parts are added to a button that a shared_ptr already owns.
    button->buildParts();
    return button;
}

RQChangeCreditCardFlatButton::RQChangeCreditCardFlatButton(const platform::Rect& frame, unsigned roundedCorners)
    : RQFlatButton(frame, roundedCorners)
{
}

RQChangeCreditCardFlatButton::~RQChangeCreditCardFlatButton() = default;

void RQChangeCreditCardFlatButton::buildParts()
{
    setUseSoftWhiteBackgroundTouchColor(true);
    setAccessibilityLabel(localized("credit_card"));
    setAccessibilityTraits(platform::AccessibilityTrait::Button);

    // Touches fall through the row to the button.
    m_row = platform::View::create();
    m_row->setUserInteractionEnabled(false);
    addSubview(m_row);

    m_changeLabel = makeCardButtonLabel(RQFont::narrowMedium10(), RQColor::tavoBlack40());
    m_changeLabel->setText(capitals(localized("change")));
    m_row->addSubview(m_changeLabel);

    m_useCreditsIndicator = RQUseCreditsIndicatorView::create();
    m_useCreditsIndicator->setText(capitals(localized("credits")));
    m_row->addSubview(m_useCreditsIndicator);

    m_cardImageView = platform::ImageView::create(nullptr);
    m_row->addSubview(m_cardImageView);

    m_cardInfoLabel = makeCardButtonLabel(RQFont::narrowNewsWithFontSize(13), RQColor::tavoBlack60());
    m_row->addSubview(m_cardInfoLabel);

    m_pointsLabel = makeCardButtonLabel(RQFont::narrowNewsWithFontSize(10), RQColor::tavoBlack60());
    m_pointsLabel->setAdjustsFontSizeToFitWidth(true);
    m_pointsLabel->setMinimumScaleFactor(0.8);
    m_pointsLabel->setHidden(true);
    m_row->addSubview(m_pointsLabel);

    m_rewardsLogo = platform::ImageView::create(platform::Image::named("amex_rewards_logo.png"));
    m_rewardsLogo->setHidden(true);
    m_row->addSubview(m_rewardsLogo);

    m_expenseIcon = platform::ImageView::create(platform::Image::named("concur.png"));
    m_row->addSubview(m_expenseIcon);

    m_disclosureLabel = makeCardButtonLabel(RQFont::narrowNewsWithFontSize(10), RQColor::tavoBlack40());
    m_disclosureLabel->setAdjustsFontSizeToFitWidth(true);
    m_disclosureLabel->setMinimumScaleFactor(0.8);
    m_disclosureLabel->setNumberOfLines(3);
    m_disclosureLabel->setTextAlignment(platform::TextAlignment::Center);
    addSubview(m_disclosureLabel);
    m_disclosureHairline = platform::View::create();
    m_disclosureHairline->setBackgroundColor(RQColor::tavoGrey40());
    m_disclosureHairline->setUserInteractionEnabled(false);
    m_disclosureLabel->addSubview(m_disclosureHairline);

    // Stands for the payment row while the credits indicator is an element of its own.
    m_rowElement = platform::View::create();
    m_rowElement->setUserInteractionEnabled(false);
    m_rowElement->setAccessibilityLabel(localized("credit_card"));
    m_rowElement->setAccessibilityTraits(platform::AccessibilityTrait::Button);
    addSubview(m_rowElement);

    // These two calls stay last because they use the parts built above. With no payment info yet,
    // they leave the button on the no-card face with the change caption at its right edge.
    setShowsUseCreditsToggle(false);
    paymentProfileChanged();
}

// Null is accepted: the button then shows the no-card face, with the credits indicator off and the
// expense icon hidden. The old observation ends before the pointer is replaced, so the button no
// longer hears from the previous payment info.
void RQChangeCreditCardFlatButton::setPaymentInfo(std::shared_ptr<RQPaymentInfo> paymentInfo)
{
    m_paymentObservation.reset();
    m_paymentInfo = std::move(paymentInfo);
    if (m_paymentInfo)
        m_paymentObservation = m_paymentInfo->addPropertyObserver(*this);
    observeExpenseInfo();
    paymentProfileChanged();
    m_useCreditsIndicator->setOn(m_paymentInfo && m_paymentInfo->useCredits().value_or(false));
    updateExpenseIconVisibility();
    m_row->bringSubviewToFront(*m_useCreditsIndicator);
    setNeedsLayout();
}

// Follows the expense info currently held by the payment info. The same object, or none both
// before and after, keeps the present state; otherwise the old observation ends before the new one
// begins.
void RQChangeCreditCardFlatButton::observeExpenseInfo()
{
    auto expenseInfo = m_paymentInfo ? m_paymentInfo->expenseInfo() : nullptr;
    if (expenseInfo == m_observedExpenseInfo)
        return;
    m_expenseObservation.reset();
    m_observedExpenseInfo = std::move(expenseInfo);
    if (m_observedExpenseInfo)
        m_expenseObservation = m_observedExpenseInfo->addPropertyObserver(*this);
}

// Receives the changes of both observed models and tells them apart by address. Without an expense
// info the comparison fails and the key is read as one of the payment info's. Unlisted keys are
// ignored.
void RQChangeCreditCardFlatButton::observeValueForKey(platform::Model& object, std::string_view key, platform::PropertyChange)
{
    if (&object == m_observedExpenseInfo.get()) {
        if (key == "expensingTrip")
            updateExpenseIconVisibility();
        return;
    }
    if (key == "paymentProfile" || key == "rewardsPreference") {
        paymentProfileChanged();
    } else if (key == "useCredits") {
        m_useCreditsIndicator->setOn(m_paymentInfo && m_paymentInfo->useCredits().value_or(false));
    } else if (key == "expenseInfo") {
        observeExpenseInfo();
        updateExpenseIconVisibility();
    }
}

// Chooses the face and fills in its texts and picture. Labels of a face that is not showing may
// keep old text, because they are hidden below and set again before their face returns.
void RQChangeCreditCardFlatButton::paymentProfileChanged()
{
    const auto profile = m_paymentInfo ? m_paymentInfo->paymentProfile() : nullptr;
    std::shared_ptr<platform::Image> picture;
    if (profile)
        picture = platform::Image::named(profile->smallProfileImage());
    // Used both when there is no profile and when the profile's image name yields no picture: a
    // default-constructed profile supplies the name instead.
    if (!picture)
        picture = platform::Image::named(std::make_shared<RQPaymentProfile>()->smallProfileImage());
    m_cardImageView->setImage(picture);

    if (!profile) {
        m_face = Face::NoCard;
        m_cardInfoLabel->setText(capitals(localized("no_credit_card")));
        m_accessibilityValue = localized("no_credit_card");
    } else {
        m_cardInfoLabel->setText(profile->requestViewDescription());
        m_accessibilityValue = profile->accessibilityValue();
        const auto& rewards = profile->rewardsProfile();
        // All four conditions must hold for the points face; a profile with enabled, eligible
        // rewards but another preference gets the card face. Reading m_paymentInfo needs no check
        // here, because a profile can only have come from it.
        const bool spendsPoints = rewards && rewards->enabled() && rewards->eligibilityType() == 1
            && m_paymentInfo->rewardsPreference() == kRQRewardsPreferenceUsePoints;
        m_face = spendsPoints ? Face::Points : Face::Card;
        if (spendsPoints)
            m_pointsLabel->setText(capitals(rewards->balanceDescription()));
    }
    // The points face replaces the card picture and text with the logo and balance. The no-card
    // face keeps the picture and text views, which then hold the fallback picture and the no-card
    // wording.
    const bool points = m_face == Face::Points;
    m_cardImageView->setHidden(points);
    m_cardInfoLabel->setHidden(points);
    m_pointsLabel->setHidden(!points);
    m_rewardsLogo->setHidden(!points);
    m_rowElement->setAccessibilityValue(m_accessibilityValue);
    // Must follow the choice of m_face: the card face is the one that may reserve room for the
    // expense icon.
    expenseServiceIconWillHide(m_face != Face::Card);
    setNeedsLayout();
}

// Sets the width reserved for the icon, not its hidden flag. If the picture is 20 points wide, a
// linked rider expensing the trip on the card face gets 20; if any of these fails, the width is 0
// and the card text may use the space. An unset expensing value counts as not expensing.
void RQChangeCreditCardFlatButton::expenseServiceIconWillHide(bool hide)
{
    const auto& expenseInfo = m_paymentInfo ? m_paymentInfo->expenseInfo() : nullptr;
    const bool expensed = expenseInfo && expenseInfo->isExpensingTrip().value_or(false);
    const bool shows = !hide && RQSharedRider()->isLinkedToConcur() && expensed;
    m_expenseIconWidth = shows ? imageSize(*m_expenseIcon).width : 0;
    setNeedsLayout();
}

// Tests the expensing value alone. The linked account and the face act through the width, which is
// 0 when either rules the icon out.
void RQChangeCreditCardFlatButton::updateExpenseIconVisibility()
{
    // Only shown or hidden: the width it takes stays what the face decided.
    const auto& expenseInfo = m_paymentInfo ? m_paymentInfo->expenseInfo() : nullptr;
    m_expenseIcon->setHidden(!(expenseInfo && expenseInfo->isExpensingTrip().value_or(false)));
}

// Swaps the part at the right edge and, with it, the accessibility structure.
// isAccessibilityElement reads the same flag, so the button is one element while the row element
// and the indicator are not, and the reverse; keep these in step, or a screen reader meets the row
// twice or not at all.
void RQChangeCreditCardFlatButton::setShowsUseCreditsToggle(bool shows)
{
    m_showsUseCreditsToggle = shows;
    m_useCreditsIndicator->setHidden(!shows);
    m_changeLabel->setHidden(shows);
    m_rowElement->setIsAccessibilityElement(shows);
    m_useCreditsIndicator->setIsAccessibilityElement(shows);
    setNeedsLayout();
}

std::string RQChangeCreditCardFlatButton::paymentDisclosureString() const
{
    return m_disclosureLabel->text();
}

// The text decides whether the band exists, so both the intrinsic height and the layout must be
// refreshed. No text closes the band.
void RQChangeCreditCardFlatButton::setPaymentDisclosureString(const std::optional<std::string>& text)
{
    m_disclosureLabel->setText(text.value_or(""));
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

// The extra height goes to the row, since the band's height is fixed. Parts centred in the row
// move down by half of it, while the rewards logo and points label keep their fixed top.
void RQChangeCreditCardFlatButton::setAdditionalHeight(double height)
{
    m_additionalHeight = height;
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

// The band is either closed or of fixed height, whatever the length of the text; a long text has
// to fit through the label's three lines and font scaling.
double RQChangeCreditCardFlatButton::disclosureHeight() const
{
    return m_disclosureLabel->text().empty() ? 0 : kDisclosureHeight;
}

void RQChangeCreditCardFlatButton::setHighlighted(bool highlighted)
{
    RQFlatButton::setHighlighted(highlighted);
    m_useCreditsIndicator->setHighlighted(highlighted);
    m_rewardsLogo->setHighlighted(highlighted);
    m_cardInfoLabel->setHighlighted(highlighted);
}

platform::Size RQChangeCreditCardFlatButton::intrinsicContentSize() const
{
    return { platform::kNoIntrinsicMetric, kRowHeight + m_additionalHeight + disclosureHeight() };
}

bool RQChangeCreditCardFlatButton::isAccessibilityElement() const
{
    // With the credits indicator the button is a container of two elements.
    return !m_showsUseCreditsToggle;
}

// The row element carries the same value, so the payment method is read out in either
// accessibility structure.
std::string RQChangeCreditCardFlatButton::accessibilityValue() const
{
    return m_accessibilityValue;
}

// Order matters, as each step uses the previous frames. At a width of 320 with a 40-point change
// caption, the caption starts at 320 - 14 - 40 = 266 and the icon ends at 261. With a 20-point
// icon and a 30-point card picture, the card text starts at 12 + 30 + 10 = 52 and may take at most
// 261 - 20 - 52 = 189 points.
void RQChangeCreditCardFlatButton::layoutSubviews()
{
    RQFlatButton::layoutSubviews();
    const auto size = bounds().size;
    const double band = disclosureHeight();
    m_disclosureLabel->setFrame({ kDisclosureInset, 0, std::max(0.0, size.width - 2 * kDisclosureInset), band });
    const double hairline = 0.5;
    // Sits on the band's bottom edge. With the band closed its height is 0 too, so no stray line
    // remains above the row.
    m_disclosureHairline->setFrame({ 0, band - hairline, m_disclosureLabel->bounds().width(), band > 0 ? hairline : 0 });

    m_row->setFrame({ 0, band, size.width, std::max(0.0, size.height - band) });
    const double rowHeight = m_row->bounds().height();
    const double middle = rowHeight / 2;
    // Places a view at the given left edge, centred vertically in the row. The coordinates are the
    // row's own, so the band does not enter into them.
    const auto centred = [&](platform::View& view, double x, platform::Size s) {
        view.setFrame({ x, middle - s.height / 2, s.width, s.height });
    };

    // The change caption or the credits indicator holds the right edge; the expense icon sits left of it.
    auto trailing = m_showsUseCreditsToggle ? std::static_pointer_cast<platform::View>(m_useCreditsIndicator)
                                            : std::static_pointer_cast<platform::View>(m_changeLabel);
    // The indicator has no width of its own: it takes the width its text and icon need.
    const auto trailingSize = m_showsUseCreditsToggle ? m_useCreditsIndicator->sizeThatFits({}) : trailing->intrinsicContentSize();
    centred(*trailing, size.width - kTrailingInset - trailingSize.width, trailingSize);
    const auto iconSize = imageSize(*m_expenseIcon);
    const double iconRight = trailing->frame().minX() - kExpenseIconGap;
    centred(*m_expenseIcon, iconRight - m_expenseIconWidth, { m_expenseIconWidth, iconSize.height });

    const auto cardSize = imageSize(*m_cardImageView);
    centred(*m_cardImageView, kCardImageLeft, cardSize);
    const double infoLeft = kCardImageLeft + cardSize.width + kCardInfoGap;
    const auto infoSize = m_cardInfoLabel->intrinsicContentSize();
    // The text shrinks to the room before the icon, and to zero width on a button too narrow for
    // it, never to a negative one.
    centred(*m_cardInfoLabel, infoLeft, { std::clamp(infoSize.width, 0.0, std::max(0.0, iconRight - m_expenseIconWidth - infoLeft)), infoSize.height });

    const auto logoSize = imageSize(*m_rewardsLogo);
    m_rewardsLogo->setFrame({ kRewardsLogoLeft, kRewardsLogoTop, logoSize.width, logoSize.height });
    // Stacked under the logo rather than centred: with a logo 20 points high, the label runs from
    // 13 + 20 + 5 = 38 to 51.
    m_pointsLabel->setFrame({ kRewardsLogoLeft, kRewardsLogoTop + logoSize.height + kPointsGap,
        std::max(0.0, iconRight - m_expenseIconWidth - kRewardsLogoLeft), kPointsHeight });

    // The row's element ends 5 points before the credits indicator.
    const double elementWidth = m_showsUseCreditsToggle ? m_useCreditsIndicator->frame().minX() - kExpenseIconGap : size.width;
    // A subview of the button, not of the row, so the band is added to its top. The indicator's
    // left edge can be used unchanged because the row starts at x = 0.
    m_rowElement->setFrame({ 0, band, std::max(0.0, elementWidth), rowHeight });
}

} // namespace rider
