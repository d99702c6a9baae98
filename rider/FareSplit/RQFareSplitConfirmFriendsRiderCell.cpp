/*
 * Draws one fare split participant as a table row and runs its two-tap removal. build() lays out
 * the labels once from the participant's data and, where removal is allowed, adds a button with a
 * spinner over the same spot. After that, m_confirming and the visibility of the button and
 * spinner carry the state: uninviteTapped() first asks, then tells the delegate, and the row spins
 * until hideUninviteButtonSpinner() is called. After a failure, call that first and
 * showUninviteFailureMessage() second, because the message is placed from the button's restored
 * frame.
 */
#include "rider/FareSplit/RQFareSplitConfirmFriendsRiderCell.h"

#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQPhoneNumberFormatter.h"
#include "rider/UI/RQSpinnerView.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace rider {

namespace {

constexpr double kRiderCellInset = 15;
constexpr double kRiderCellPillWidth = 72;
constexpr double kRiderCellFailureWidth = 120;

std::string riderCellUpper(const std::string& text)
{
    return platform::Locale::current().uppercaseString(text);
}

// The status text a row shows and whether the name is dimmed, by participant status.
struct RiderCellStatusLook {
    const char* textKey; // Null: none.
    bool dimmed;
};

// Statuses 2 to 6 dim the name, and 3, 4 and 6 add a text. Anything else, including 7 and the 0
// that build() passes for a missing status, shows a plain name with no text.
RiderCellStatusLook riderCellStatusLook(std::int64_t status)
{
    switch (status) {
    case 2: // Pending
    case 5: // NoAccount: the outcome list names them in its own section.
        return { nullptr, true };
    case 3:
        return { "fare_split_canceled", true };
    case 4:
        return { "fare_split_declined", true };
    case 6:
        return { "fare_split_invalid_number", true };
    default:
        return { nullptr, false };
    }
}

} // namespace

// build() is private and runs only here, so a row constructed directly has no subviews. `client`
// must not be null, since build() dereferences it.
std::shared_ptr<RQFareSplitConfirmFriendsRiderCell> RQFareSplitConfirmFriendsRiderCell::create(
    std::shared_ptr<RQFareSplitRider> client, double width, double height)
{
    auto cell = std::make_shared<RQFareSplitConfirmFriendsRiderCell>(std::move(client));
    cell->build(width, height);
    return cell;
}

RQFareSplitConfirmFriendsRiderCell::RQFareSplitConfirmFriendsRiderCell(std::shared_ptr<RQFareSplitRider> client)
    : RQTableViewCell(platform::TableViewCellStyle::Default, {})
    , m_client(std::move(client))
{
}

void RQFareSplitConfirmFriendsRiderCell::build(double width, double height)
{
    setFrame({ 0, 0, width, height });
    // Laid out for this width; the list's own width then moves the right-hand parts.
    contentView()->setFrame({ 0, 0, width, height });
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const auto& content = contentView();
    const auto& client = *m_client;
    const std::string name = client.name().value_or("");
    const std::string digits = client.mobileDigits().value_or("");
    const std::string number = digits.empty()
        ? std::string()
        : RQPhoneNumberFormatter::nationalNumberFormat(digits, client.mobileCountryISO2().value_or(""));

    // Removal: the initiator takes out anyone but itself; anyone else only leaves.
    const bool removable = RQFareSplit::sharedInstance()->selfIsFareSplitInitiator() ? !client.isInitiator() : client.isSelf();
    // `right` is where the text must end. In a 320 by 45 row a removable participant leaves a
    // 45-point square for the button, so text ends at 275; otherwise it ends at 305, one inset
    // from the edge.
    const double right = removable ? width - height : width - kRiderCellInset;
    const double x = kRiderCellInset;

    m_nameLabel = platform::Label::create();
    m_nameLabel->setFont(RQFont::narrowMedium13());
    m_nameLabel->setTextColor(RQColor::tavoBlack90());
    m_nameLabel->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    content->addSubview(m_nameLabel);
    // Two lines need both a name and a number. With one of them missing, m_nameLabel takes the
    // full height and shows the other, and m_numberLabel stays null, which is why it is checked
    // below.
    if (!name.empty() && !digits.empty()) {
        // Each line as tall as its font's whole line.
        m_nameLabel->setFrame({ x, 6, right - x, 17 });
        m_nameLabel->setText(riderCellUpper(name));
        m_numberLabel = platform::Label::create({ x, 23, right - x, 15 });
        m_numberLabel->setFont(RQFont::narrowNews11());
        m_numberLabel->setTextColor(RQColor::tavoGrey120());
        m_numberLabel->setText(number);
        m_numberLabel->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
        content->addSubview(m_numberLabel);
    } else {
        m_nameLabel->setFrame({ x, 0, right - x, height });
        m_nameLabel->setText(digits.empty() ? riderCellUpper(name) : number);
    }

    const auto look = riderCellStatusLook(client.fareSplitStatus().value_or(0));
    if (look.dimmed)
        m_nameLabel->setAlpha(0.4);
    if (look.textKey) {
        m_statusLabel = platform::Label::create();
        m_statusLabel->setFont(RQFont::narrowNews11());
        m_statusLabel->setTextColor(RQColor::redColor());
        m_statusLabel->setTextAlignment(platform::TextAlignment::Right);
        m_statusLabel->setText(localized(look.textKey));
        m_statusLabel->sizeToFit();
        const double statusWidth = m_statusLabel->frame().width();
        m_statusLabel->setFrame({ right - statusWidth, 0, statusWidth, height });
        m_statusLabel->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
        content->addSubview(m_statusLabel);
        // Name and number give way to the status, with a gap of 10. With `right` at 275 and a
        // status 50 wide, the status starts at 225 and the text gets 275 - 50 - 15 - 10 = 200.
        const double textWidth = right - statusWidth - x - 10;
        m_nameLabel->setFrame({ x, m_nameLabel->frame().y(), textWidth, m_nameLabel->frame().height() });
        if (m_numberLabel)
            m_numberLabel->setFrame({ x, m_numberLabel->frame().y(), textWidth, m_numberLabel->frame().height() });
    }

    if (!removable)
        return;
    // Button and spinner are created together, so hideUninviteButtonSpinner() checks only the
    // button before it uses both.
    m_uninviteButton = platform::Button::create({ width - height, 0, height, height });
    m_uninviteButton->setImage(platform::Image::named("close_black"), platform::ControlState::Normal);
    m_uninviteButton->setImage(platform::Image::named("close_blue"), platform::ControlState::Highlighted);
    m_uninviteButton->setAccessibilityIdentifier(kRemoveIdentifier);
    m_uninviteButton->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
    m_uninviteButton->titleLabel()->setFont(RQFont::news12());
    m_uninviteButton->addTarget(this, &RQFareSplitConfirmFriendsRiderCell::uninviteTapped, platform::ControlEvent::TouchUpInside);
    content->addSubview(m_uninviteButton);
    m_uninviteSpinner = RQSpinnerView::create({ width - height + (height - 16) / 2, (height - 16) / 2, 16, 16 });
    m_uninviteSpinner->setSpinnerSchema(1);
    m_uninviteSpinner->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
    m_uninviteSpinner->setHidden(true);
    content->addSubview(m_uninviteSpinner);
}

// Handles both taps, told apart by m_confirming. The first only reshapes the button and returns;
// the second swaps it for the spinner and tells the delegate. Either one hides the failure text of
// an earlier attempt.
void RQFareSplitConfirmFriendsRiderCell::uninviteTapped()
{
    if (m_failureLabel)
        m_failureLabel->setHidden(true);
    if (!m_confirming) {
        // The cross widens into the pill that asks once more.
        m_confirming = true;
        const auto frame = m_uninviteButton->frame();
        // The button grows to the left: the 45-point square at x 275 becomes 66 by 29 at x 248,
        // leaving 6 free on the right. The corner radius below, 14.5, is half that height and
        // rounds the ends fully.
        m_uninviteButton->setFrame({ frame.maxX() - kRiderCellPillWidth, frame.y() + 8, kRiderCellPillWidth - 6, frame.height() - 16 });
        m_uninviteButton->setImage(nullptr, platform::ControlState::Normal);
        m_uninviteButton->setImage(nullptr, platform::ControlState::Highlighted);
        m_uninviteButton->setTitle(riderCellUpper(localized("fare_split_remove")));
        m_uninviteButton->setTitleColor(platform::Color::white());
        m_uninviteButton->setBackgroundColor(RQColor::tavoAccentBlue100());
        m_uninviteButton->layer()->setCornerRadius((frame.height() - 16) / 2);
        // The pill reaches into the space where the status text ends, so the text stays hidden
        // until hideUninviteButtonSpinner().
        if (m_statusLabel)
            m_statusLabel->setHidden(true);
        return;
    }
    // Cleared before the delegate is told, so that a button given back after a failure asks again
    // at its next tap.
    m_confirming = false;
    m_uninviteButton->setHidden(true);
    m_uninviteSpinner->setHidden(false);
    m_uninviteSpinner->startAnimating();
    if (auto delegate = m_delegate.lock())
        delegate->fareSplitClientsTableViewCellUninviteButtonTouchUpInside(*this);
}

void RQFareSplitConfirmFriendsRiderCell::hideUninviteButtonSpinner()
{
    if (!m_uninviteButton)
        return;
    // The present size is used, not the one given to build(), because the list may have resized
    // the row since then.
    const double height = frame().height();
    m_uninviteButton->setFrame({ frame().width() - height, 0, height, height });
    m_uninviteButton->setTitle(std::nullopt);
    m_uninviteButton->setBackgroundColor(platform::Color::clear());
    m_uninviteButton->setImage(platform::Image::named("close_black"), platform::ControlState::Normal);
    m_uninviteButton->setImage(platform::Image::named("close_blue"), platform::ControlState::Highlighted);
    m_uninviteButton->setHidden(false);
    m_uninviteSpinner->stopAnimating();
    m_uninviteSpinner->setHidden(true);
    if (m_statusLabel)
        m_statusLabel->setHidden(false);
}

void RQFareSplitConfirmFriendsRiderCell::showUninviteFailureMessage()
{
    // Beside a status text, the failure sits under it.
    const double height = frame().height();
    // Taken from the button, which must be back in its square: from 275 the 120-wide label starts
    // at 155, while from the pill's 248 it would start at 128.
    const double right = m_uninviteButton ? m_uninviteButton->frame().x() : frame().width() - kRiderCellInset;
    if (!m_failureLabel) {
        m_failureLabel = platform::Label::create({ right - kRiderCellFailureWidth, 0, kRiderCellFailureWidth, height });
        m_failureLabel->setFont(RQFont::narrowNews11());
        m_failureLabel->setTextColor(RQColor::redColor());
        m_failureLabel->setTextAlignment(platform::TextAlignment::Right);
        m_failureLabel->setText(localized("fare_split_uninvite_error_message"));
        m_failureLabel->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
        contentView()->addSubview(m_failureLabel);
    }
    if (m_statusLabel) {
        // The two boxes overlap, each two thirds of the height: in a 45-point row the status
        // covers 0 to 30 and the failure 15 to 45, which puts their centres at 15 and 30.
        m_statusLabel->setFrame({ m_statusLabel->frame().x(), 0, m_statusLabel->frame().width(), height * 2 / 3 });
        m_failureLabel->setFrame({ m_failureLabel->frame().x(), height / 3, m_failureLabel->frame().width(), height * 2 / 3 });
    }
    m_failureLabel->setHidden(false);
}

} // namespace rider
