/*
 * Lays out one participant of a fare split as a table row and runs the two-step removal of that
 * participant. The factory builds the views, adds the remove button where removal is offered, and
 * starts the picture load. A tap on that button widens its circle into a pill and puts a
 * confirmation layer over the host view; declining folds the pill back, while accepting turns it
 * into a spinner and then tells the delegate. The steps share m_removeState, which several
 * animation completions check so that a stale one does not disturb a newer step. After an accept
 * the spinner stays until hideUninviteButtonSpinner is called.
 */
#include "rider/FareSplit/RQFareSplitRidersTableViewCell.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQPhoneNumberFormatter.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"

#include <cmath>
#include <numbers>

namespace rider {

namespace {

constexpr double kRidersCellAvatarSide = 24;
constexpr double kRidersCellSpinnerSide = 16;
constexpr double kRidersCellDimmedAlpha = 0.4;

// How a participant's status shows in the row.
struct RidersCellStatusDisplay {
    bool spinner { false };
    // Null means that the row gets no status label at all; textIsRed has no effect then.
    const char* textKey { nullptr };
    bool textIsRed { true };
    // Applies to the name label. The picture's dimming is decided separately, in loadPicture.
    bool dimmed { false };
};

// Maps a status to what build adds to the row. A value without a case of its own gets the same
// plain display as an accepted one: no spinner, no text, full opacity.
RidersCellStatusDisplay ridersCellStatusDisplay(std::int64_t status, bool showNoAccountText)
{
    switch (status) {
    case kRQFareSplitStatusAccepted:
        return {};
    case kRQFareSplitStatusPending:
        return { .spinner = true, .dimmed = true };
    case kRQFareSplitStatusCanceled:
        return { .textKey = "fare_split_canceled", .dimmed = true };
    case kRQFareSplitStatusDeclined:
        return { .textKey = "fare_split_declined", .dimmed = true };
    case kRQFareSplitStatusNoAccount:
        // The spinner and the dimming stay in either case; the flag decides only whether the
        // explanation appears, in grey rather than in the red of the final failures.
        return { .spinner = true,
            .textKey = showNoAccountText ? "fare_split_no_account" : nullptr,
            .textIsRed = false,
            .dimmed = true };
    case kRQFareSplitStatusInvalidNumber:
        return { .textKey = "fare_split_invalid_number", .dimmed = true };
    default:
        return {};
    }
}

std::string ridersCellLocalized(const char* key)
{
    return RQSharedLocalizationRider()->localizationForStringKey(key);
}

// Starts the new spinner at the master's current angle, so that spinners created at different
// moments turn in step. Without a master it starts at 0.
std::shared_ptr<RQSpinnerView> ridersCellSpinner(const platform::Rect& frame, const std::shared_ptr<RQSpinnerView>& master)
{
    auto spinner = RQSpinnerView::create(frame);
    spinner->setSpinnerSchema(1);
    spinner->startAnimatingAtAngle(master ? master->currentAnimationAngle() : 0);
    return spinner;
}

// The fallback of 16 keeps the button geometry usable when the image can't be found: the circle is
// then 16 + 10 = 26 points wide.
double ridersCellImageWidth(const char* name)
{
    const auto image = platform::Image::named(name);
    return image ? image->size().width : 16;
}

} // namespace

// Construction takes two steps because buildRemoveButton calls shared_from_this, which works only
// once a shared_ptr owns the row. Calling build from the constructor would throw there.
std::shared_ptr<RQFareSplitRidersTableViewCell> RQFareSplitRidersTableViewCell::initWithClient(
    std::shared_ptr<RQFareSplitRider> client, const std::shared_ptr<RQSpinnerView>& spinnerToCopyAngle,
    bool showNoAccountText, std::string reuseIdentifier)
{
    platform::assertMainThread();
    auto cell = std::make_shared<RQFareSplitRidersTableViewCell>(std::move(client), std::move(reuseIdentifier));
    cell->build(spinnerToCopyAngle, showNoAccountText);
    return cell;
}

// A null client is replaced by an empty one, so the other methods can use m_client without a
// check; such a row has no name, number or picture of its own.
RQFareSplitRidersTableViewCell::RQFareSplitRidersTableViewCell(
    std::shared_ptr<RQFareSplitRider> client, std::string reuseIdentifier)
    : RQTableViewCell(platform::TableViewCellStyle::Subtitle, std::move(reuseIdentifier))
    , m_client(client ? std::move(client) : std::make_shared<RQFareSplitRider>())
{
}

RQFareSplitRidersTableViewCell::~RQFareSplitRidersTableViewCell()
{
    // The confirmation layer lives in another view; it must not outlive the row that answers it.
    if (m_uninviteButtonModalView)
        m_uninviteButtonModalView->removeFromSuperview();
}

// Picks one of three placeholder pictures from the first byte of the name, or of the number if
// there is no name, so the same rider keeps the same one. "Anna" starts with 65, and 65 % 3 = 2;
// with neither text the index is 0. The cast to unsigned char matters for non-ASCII names, whose
// bytes could otherwise be negative and give a negative index.
int RQFareSplitRidersTableViewCell::silhouetteIndex(const RQFareSplitRider& client)
{
    const std::string text = client.name().value_or("") + client.mobileDigits().value_or("");
    if (text.empty())
        return 0;
    return static_cast<unsigned char>(text.front()) % 3;
}

// Computes all frames from the bounds at the time of the call; later width changes are left to the
// autoresizing masks. The order counts: the name label is first given the full width and is
// narrowed once the status text has been measured.
void RQFareSplitRidersTableViewCell::build(const std::shared_ptr<RQSpinnerView>& spinnerToCopyAngle, bool showNoAccountText)
{
    using platform::AutoresizingMask::FlexibleLeftMargin;
    using platform::AutoresizingMask::FlexibleWidth;
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // The row draws its own labels, so the ones that come with the cell style are hidden.
    textLabel()->setHidden(true);
    if (detailTextLabel())
        detailTextLabel()->setHidden(true);
    const double h = bounds().height();
    const double w = bounds().width();
    auto& content = *contentView();

    // The same margin is used above, below and beside the avatar. In a row 44 high it is (44 - 24)
    // / 2 = 10, which puts the name at x = 10 + 24 + 10 = 44.
    const double inset = (h - kRidersCellAvatarSide) / 2;
    m_avatarView = platform::View::create({ inset, inset, kRidersCellAvatarSide, kRidersCellAvatarSide });
    m_avatarView->layer()->setBorderWidth(2 / platform::Screen::main().scale());
    m_avatarView->layer()->setBorderColor(RQColor::tavoBlack100());
    m_avatarView->layer()->setCornerRadius(kRidersCellAvatarSide / 2);
    m_avatarView->layer()->setMasksToBounds(true);
    // Invisible until showPicture has an image to fade in.
    m_avatarView->setAlpha(0);
    m_avatarImageView = platform::ImageView::create();
    m_avatarImageView->setFrame(m_avatarView->bounds());
    m_avatarImageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    m_avatarView->addSubview(m_avatarImageView);
    content.addSubview(m_avatarView);

    const double nameX = m_avatarView->frame().maxX() + inset;
    const auto& name = m_client->name();
    const auto& digits = m_client->mobileDigits();
    // An empty string counts as missing, just like an unset value, so it does not reserve a line
    // of its own.
    const bool hasName = name && !name->empty();
    const bool hasDigits = digits && !digits->empty();
    const std::string formattedNumber
        = hasDigits ? RQPhoneNumberFormatter::nationalNumberFormat(*digits, m_client->mobileCountryISO2().value_or("")) : "";

    // Position for the two-line layout: the name covers y 8 to 21, and the number, 4 points below,
    // covers 25 to 36.
    m_nameLabel = platform::Label::create({ nameX, 8, w - nameX - 10, 13 });
    m_nameLabel->setTextColor(RQColor::tavoBlack90());
    m_nameLabel->setFont(RQFont::narrowMedium13());
    m_nameLabel->setBackgroundColor(platform::Color::clear());
    m_nameLabel->setAutoresizingMask(FlexibleWidth);
    m_nameLabel->setText(platform::Locale::current().uppercaseString(name.value_or("")));
    content.addSubview(m_nameLabel);
    if (hasName && hasDigits) {
        m_numberLabel = platform::Label::create({ nameX, m_nameLabel->frame().maxY() + 4, m_nameLabel->frame().width(), 11 });
        m_numberLabel->setTextColor(RQColor::tavoGrey120());
        m_numberLabel->setFont(RQFont::narrowNews11());
        m_numberLabel->setBackgroundColor(platform::Color::clear());
        m_numberLabel->setAutoresizingMask(FlexibleWidth);
        m_numberLabel->setText(formattedNumber);
        content.addSubview(m_numberLabel);
    } else {
        // With a single text the label takes the full row height instead of the upper line. If
        // there are digits here, the name must be missing, as the branch above takes rows with
        // both, so the number replaces the empty name.
        m_nameLabel->setFrame({ nameX, 0, m_nameLabel->frame().width(), h });
        if (hasDigits)
            m_nameLabel->setText(formattedNumber);
    }

    const auto display = ridersCellStatusDisplay(m_client->fareSplitStatus().value_or(0), showNoAccountText);
    if (display.spinner) {
        // The ring reaches 2 points past the avatar on each side: with an inset of 10 it covers 8
        // to 36 around an avatar at 10 to 34. It is a sibling of the avatar view because that view
        // clips its content and starts out transparent.
        const double side = kRidersCellAvatarSide + 4;
        m_avatarSpinner = ridersCellSpinner({ inset - 2, inset - 2, side, side }, spinnerToCopyAngle);
        m_avatarSpinner->setUserInteractionEnabled(false);
        content.addSubview(m_avatarSpinner);
    }
    if (display.dimmed)
        m_nameLabel->setAlpha(kRidersCellDimmedAlpha);

    // The rider may take anyone but the initiator out of a split they started, and only
    // themselves out of another's.
    const bool offersRemoval = RQFareSplit::sharedInstance()->selfIsFareSplitInitiator() ? !m_client->isInitiator()
                                                                                         : m_client->isSelf();
    // Right limit for the status and failure texts. A removable row keeps a square as wide as the
    // row is high for the button: 320 by 44 gives 276. Otherwise a margin of 15 gives 305.
    const double rightEdge = offersRemoval ? w - h : w - 15;

    if (display.textKey) {
        m_fareSplitStatusTextLabel = platform::Label::create();
        m_fareSplitStatusTextLabel->setBackgroundColor(platform::Color::clear());
        m_fareSplitStatusTextLabel->setTextAlignment(platform::TextAlignment::Right);
        m_fareSplitStatusTextLabel->setFont(RQFont::narrowNews11());
        m_fareSplitStatusTextLabel->setAutoresizingMask(FlexibleLeftMargin);
        m_fareSplitStatusTextLabel->setText(ridersCellLocalized(display.textKey));
        m_fareSplitStatusTextLabel->setTextColor(display.textIsRed ? platform::Color::red() : RQColor::tavoBlack40());
        // Done after the text and font are set, because the measured width decides both where the
        // label starts and how much room the name keeps. The measured height is then replaced by
        // the row's.
        m_fareSplitStatusTextLabel->sizeToFit();
        const double width = m_fareSplitStatusTextLabel->frame().width();
        m_fareSplitStatusTextLabel->setFrame({ rightEdge - width, 0, width, h });
        content.addSubview(m_fareSplitStatusTextLabel);
        // Ends the name 10 points before the status. With the limit at 276 and a status 60 wide,
        // the status starts at 216 and the name gets 216 - 44 - 10 = 162 points.
        const double nameWidth = m_fareSplitStatusTextLabel->frame().x() - nameX - 10;
        m_nameLabel->setFrame({ nameX, m_nameLabel->frame().y(), nameWidth, m_nameLabel->frame().height() });
        if (m_numberLabel)
            m_numberLabel->setFrame({ nameX, m_numberLabel->frame().y(), nameWidth, m_numberLabel->frame().height() });
    }

    // Created hidden in each row, removable or not, so the methods that show and hide the failure
    // need no null check.
    m_uninviteFailureLabel = platform::Label::create({ rightEdge - 120, 0, 120, h });
    m_uninviteFailureLabel->setHidden(true);
    m_uninviteFailureLabel->setText(ridersCellLocalized("fare_split_uninvite_error_message"));
    m_uninviteFailureLabel->setTextColor(platform::Color::red());
    m_uninviteFailureLabel->setBackgroundColor(platform::Color::clear());
    m_uninviteFailureLabel->setTextAlignment(platform::TextAlignment::Right);
    m_uninviteFailureLabel->setFont(RQFont::narrowNews11());
    m_uninviteFailureLabel->setAutoresizingMask(FlexibleLeftMargin);
    content.addSubview(m_uninviteFailureLabel);

    if (offersRemoval)
        buildRemoveButton(rightEdge, spinnerToCopyAngle);
    // Comes after the avatar views exist, since showPicture writes to them.
    loadPicture();
}

// Adds the parts of the removal control. They stay null in rows that do not offer removal, which
// is why hideUninviteButtonSpinner tests the button first.
void RQFareSplitRidersTableViewCell::buildRemoveButton(double rightEdge, const std::shared_ptr<RQSpinnerView>& spinnerToCopyAngle)
{
    using platform::AutoresizingMask::FlexibleLeftMargin;
    const double h = bounds().height();
    const double w = bounds().width();
    auto& content = *contentView();
    const double s = ridersCellImageWidth("close_gray.png") + 10;

    // Centres the circle in the square to the right of the limit. With h = 44 and s = 26 it sits 9
    // points in from each side of that square.
    m_uninviteButtonBackground = platform::View::create({ rightEdge + (h - s) / 2, (h - s) / 2, s, s });
    m_uninviteButtonBackground->setBackgroundColor(RQColor::tavoAccentBlue100());
    m_uninviteButtonBackground->layer()->setCornerRadius(s / 2);
    // The clipping is what hides the remove label while the circle is closed. With 16-point
    // crosses the cross covers 5 to 21 and the label starts at 26, exactly the circle's right
    // edge; widening the view brings the label into sight.
    m_uninviteButtonBackground->layer()->setMasksToBounds(true);
    m_uninviteButtonBackground->setHidden(true);
    // The circle is decoration behind the button, which is added later and takes the touches.
    m_uninviteButtonBackground->setUserInteractionEnabled(false);
    m_uninviteButtonBackground->setAutoresizingMask(FlexibleLeftMargin);
    content.addSubview(m_uninviteButtonBackground);

    m_uninviteButtonAnimatedXImageView = platform::ImageView::create(platform::Image::named("close_white.png"));
    const auto cross = m_uninviteButtonAnimatedXImageView->frame().size;
    m_uninviteButtonAnimatedXImageView->setFrame({ (s - cross.width) / 2, (s - cross.height) / 2, cross.width, cross.height });
    m_uninviteButtonBackground->addSubview(m_uninviteButtonAnimatedXImageView);

    m_uninviteButtonRemoveLabel = platform::Label::create();
    m_uninviteButtonRemoveLabel->setText(ridersCellLocalized("fare_split_remove"));
    m_uninviteButtonRemoveLabel->setFont(RQFont::news12());
    m_uninviteButtonRemoveLabel->setTextColor(platform::Color::white());
    m_uninviteButtonRemoveLabel->setBackgroundColor(platform::Color::clear());
    m_uninviteButtonRemoveLabel->sizeToFit();
    const auto labelSize = m_uninviteButtonRemoveLabel->frame().size;
    m_uninviteButtonRemoveLabel->setFrame({ m_uninviteButtonAnimatedXImageView->frame().maxX() + 5,
        (s - labelSize.height) / 2, labelSize.width, labelSize.height });
    alignFrame(*m_uninviteButtonRemoveLabel);
    m_uninviteButtonBackground->addSubview(m_uninviteButtonRemoveLabel);

    m_uninviteButton = RQButton::buttonWithStyle(14);
    m_uninviteButton->setFrame({ w - h, 0, h, h });
    m_uninviteButton->setAutoresizingMask(FlexibleLeftMargin);
    m_uninviteButton->setImage(platform::Image::named("close_gray.png"), platform::ControlState::Normal);
    m_uninviteButton->setImage(platform::Image::named("close_white.png"), platform::ControlState::Highlighted);
    m_uninviteButton->setAccessibilityIdentifier(kRemoveIdentifier);
    m_uninviteButton->setAccessibilityLabel(ridersCellLocalized("fare_split_remove"));
    alignFrame(*m_uninviteButton);
    auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(shared_from_this());
    using namespace platform::ControlEvent;
    // Dragging back inside counts as pressing again, so the circle returns after the finger has
    // left the button and come back.
    m_uninviteButton->addTarget(self.get(), &RQFareSplitRidersTableViewCell::_uninviteButtonTouchDown, TouchDown | TouchDragInside);
    m_uninviteButton->addTarget(
        self.get(), &RQFareSplitRidersTableViewCell::_uninviteButtonTouchDragOutside, TouchDragOutside | TouchUpOutside);
    m_uninviteButton->addTarget(self.get(), &RQFareSplitRidersTableViewCell::_uninviteButtonTouchUpInside, TouchUpInside);
    content.addSubview(m_uninviteButton);

    // Read after alignFrame, so that the spinner is centred on the frame the button really ended
    // up with.
    const auto button = m_uninviteButton->frame();
    m_uninviteSpinner = ridersCellSpinner({ button.midX() - kRidersCellSpinnerSide / 2,
                                              button.midY() - kRidersCellSpinnerSide / 2, kRidersCellSpinnerSide,
                                              kRidersCellSpinnerSide },
        spinnerToCopyAngle);
    // The spinner is already turning while hidden; accepting the removal just has to reveal it.
    m_uninviteSpinner->setHidden(true);
    m_uninviteSpinner->setUserInteractionEnabled(false);
    m_uninviteSpinner->setAutoresizingMask(FlexibleLeftMargin);
    content.addSubview(m_uninviteSpinner);
}

// Shows the client's picture, or a silhouette if there is no address or the load does not succeed.
// Both paths end in showPicture, so the avatar appears in either case.
void RQFareSplitRidersTableViewCell::loadPicture()
{
    // A missing status also compares unequal to accepted and gives the dimmed value.
    const double imageAlpha = m_client->fareSplitStatus() == kRQFareSplitStatusAccepted ? 1 : kRidersCellDimmedAlpha;
    // Captures the bare pointer and is copied into the load callback, so it may be called there
    // only after the weak pointer has been locked.
    const auto silhouette = [this] {
        return platform::Image::named("faresplit_silhouette_" + std::to_string(silhouetteIndex(*m_client)) + ".png");
    };
    const auto& url = m_client->pictureURL();
    if (!url || url->empty()) {
        showPicture(silhouette(), imageAlpha);
        return;
    }
    // The weak pointer keeps a slow load from holding on to a row that the table has dropped.
    platform::ImageLoader::shared()->load(*url, {},
        [weak = weak_from_this(), imageAlpha, silhouette](const platform::ImageLoadResult& result) {
            auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(weak.lock());
            if (!self)
                return;
            const bool loaded = result.outcome == platform::ImageLoadResult::Outcome::Loaded;
            self->showPicture(loaded ? result.image : silhouette(), imageAlpha);
        });
}

// Fades the avatar in while its picture grows from 90 percent to full size. The status is read
// again here for the border colour.
void RQFareSplitRidersTableViewCell::showPicture(std::shared_ptr<const platform::Image> image, double imageAlpha)
{
    m_avatarImageView->setImage(std::move(image));
    m_avatarImageView->setTransform(platform::AffineTransform::scale(0.9, 0.9));
    if (m_client->fareSplitStatus() != kRQFareSplitStatusAccepted)
        m_avatarView->layer()->setBorderColor(RQColor::tavoGrey120());
    // The dimming goes on the image, while the fade below runs on the surrounding view up to 1. A
    // pending rider thus ends with a picture at 0.4 inside a border at full strength.
    m_avatarImageView->setAlpha(imageAlpha);
    platform::Animation::animate(kPictureDuration, [this] {
        m_avatarView->setAlpha(1);
        m_avatarImageView->setTransform(platform::AffineTransform::identity());
    });
}

// Runs on touch down and again as the finger moves inside the button, so it must be harmless when
// repeated. The state moves only from Idle, which leaves a removal already under way untouched.
void RQFareSplitRidersTableViewCell::_uninviteButtonTouchDown()
{
    if (m_removeState == RemoveState::Idle)
        m_removeState = RemoveState::Pressed;
    m_uninviteButtonBackground->setHidden(false);
}

// Counterpart of the touch down: takes back Pressed and hides the circle, but leaves the later
// states alone.
void RQFareSplitRidersTableViewCell::_uninviteButtonTouchDragOutside()
{
    if (m_removeState == RemoveState::Pressed)
        m_removeState = RemoveState::Idle;
    m_uninviteButtonBackground->setHidden(true);
}

// Opens the confirmation. The touch layer is put in place first with both of its buttons hidden,
// then two chained animations widen the circle and slide the label in, and the buttons become
// visible at the end. This way a second quick tap can't confirm the removal before its label can
// be read.
void RQFareSplitRidersTableViewCell::_uninviteButtonTouchUpInside()
{
    auto modal = modalPresentationView();
    m_uninviteButton->setHidden(true);
    m_uninviteButtonBackground->setHidden(false);
    hideUninviteFailureMessage();
    const double h = bounds().height();
    const double w = bounds().width();
    const auto background = m_uninviteButtonBackground->frame();
    // The gap to the right of the circle stays constant, so the pill grows to the left only. In a
    // row 320 by 44 with a 26-point circle at 285, the gap is 320 - 311 = 9.
    const double e = w - background.maxX();
    // Width of the open pill. A label 50 wide and a radius of 13 give 50 + 13 + 6 = 69, so the
    // pill runs from 320 - 9 - 69 = 242 to 311.
    const double c = m_uninviteButtonRemoveLabel->frame().width() + m_uninviteButtonBackground->layer()->cornerRadius() + 6;
    // Set before the animations start, because their completions go on only while this state
    // holds.
    m_removeState = RemoveState::Confirming;

    // Without a view to cover, the row itself takes the layer.
    platform::View& host = modal ? *modal : static_cast<platform::View&>(*this);
    m_uninviteButtonModalView = platform::View::create(host.bounds());
    m_uninviteButtonModalView->setBackgroundColor(platform::Color::clear());
    host.addSubview(m_uninviteButtonModalView);
    auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(shared_from_this());
    using namespace platform::ControlEvent;
    // Covers the whole layer, so a tap anywhere beside the accept button cancels. The accept
    // button is added after it and therefore lies on top.
    m_uninviteButtonModalDeclineButton = RQButton::buttonWithStyle(8);
    m_uninviteButtonModalDeclineButton->setFrame(m_uninviteButtonModalView->bounds());
    m_uninviteButtonModalDeclineButton->setHidden(true);
    m_uninviteButtonModalDeclineButton->setAccessibilityIdentifier(kCancelRemoveIdentifier);
    m_uninviteButtonModalDeclineButton->addTarget(
        self.get(), &RQFareSplitRidersTableViewCell::_uninviteButtonModalDeclineButtonTouchUpInside, TouchUpInside);
    m_uninviteButtonModalView->addSubview(m_uninviteButtonModalDeclineButton);

    // The layer may belong to another view, so the row's origin has to be converted into its
    // coordinates before the accept button can be laid over the pill.
    const auto origin = convertPoint({ 0, 0 }, m_uninviteButtonModalView.get());
    m_uninviteButtonModalAcceptButton = RQButton::buttonWithStyle(8);
    // Covers the pill and the gap beside it over the full row height: with the numbers above, x
    // 242 to 320 in the row.
    m_uninviteButtonModalAcceptButton->setFrame({ origin.x + w - c - e, origin.y, e + c, h });
    m_uninviteButtonModalAcceptButton->setHidden(true);
    m_uninviteButtonModalAcceptButton->setAccessibilityIdentifier(kConfirmRemoveIdentifier);
    m_uninviteButtonModalAcceptButton->setAccessibilityLabel(m_uninviteButtonRemoveLabel->text());
    m_uninviteButtonModalAcceptButton->addTarget(self.get(),
        &RQFareSplitRidersTableViewCell::_uninviteButtonModalAcceptButtonTouchDownInside, TouchDown | TouchDragInside);
    m_uninviteButtonModalAcceptButton->addTarget(self.get(),
        &RQFareSplitRidersTableViewCell::_uninviteButtonModalAcceptButtonTouchDragOutside,
        TouchDragOutside | TouchUpOutside);
    m_uninviteButtonModalAcceptButton->addTarget(
        self.get(), &RQFareSplitRidersTableViewCell::_uninviteButtonModalAcceptButtonTouchUpInside, TouchUpInside);
    m_uninviteButtonModalView->addSubview(m_uninviteButtonModalAcceptButton);

    platform::AnimationOptions linear;
    linear.curve = platform::AnimationCurve::Linear;
    // First phase: the pill widens, the cross makes a quarter turn and fades, and the status text
    // gives way to the pill.
    platform::Animation::animate(
        kPillDuration, platform::Duration::zero(), linear,
        [&] {
            m_uninviteButtonBackground->setFrame({ w - e - c, background.y(), c, background.height() });
            m_uninviteButtonAnimatedXImageView->setTransform(platform::AffineTransform::rotation(-std::numbers::pi / 2));
            m_uninviteButtonAnimatedXImageView->setAlpha(0.33);
            if (m_fareSplitStatusTextLabel)
                m_fareSplitStatusTextLabel->setAlpha(0);
        },
        [weak = weak_from_this(), c, linear](bool) {
            // The row may be gone, or the confirmation closed, by the time the pill is open.
            // Starting the second phase then would move the label away from its resting place.
            auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(weak.lock());
            if (!self || self->m_removeState != RemoveState::Confirming)
                return;
            auto& cross = *self->m_uninviteButtonAnimatedXImageView;
            auto& label = *self->m_uninviteButtonRemoveLabel;
            // A cross looks the same after a quarter turn, so this jump back is not seen, and the
            // next turn starts from zero.
            cross.setTransform(platform::AffineTransform::identity());
            platform::Animation::animate(
                kCrossDuration, platform::Duration::zero(), linear,
                [&] {
                    auto frame = cross.frame();
                    // Moves the cross just past the pill's left edge, where it is clipped away.
                    cross.setFrame({ -frame.width(), frame.y(), frame.width(), frame.height() });
                    cross.setAlpha(0);
                    cross.setTransform(platform::AffineTransform::rotation(-std::numbers::pi / 4));
                    const auto size = label.frame().size;
                    // Centres the label in the open pill: (69 - 50) / 2 = 9.5 in the example.
                    label.setFrame({ (c - size.width) / 2, label.frame().y(), size.width, size.height });
                },
                [weak = self->weak_from_this()](bool) {
                    auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(weak.lock());
                    if (!self || self->m_removeState != RemoveState::Confirming)
                        return;
                    if (self->m_uninviteButtonModalDeclineButton)
                        self->m_uninviteButtonModalDeclineButton->setHidden(false);
                    if (self->m_uninviteButtonModalAcceptButton)
                        self->m_uninviteButtonModalAcceptButton->setHidden(false);
                    // The cross is outside the clipped area by now, so restoring its look is
                    // invisible.
                    self->m_uninviteButtonAnimatedXImageView->setTransform(platform::AffineTransform::identity());
                    self->m_uninviteButtonAnimatedXImageView->setAlpha(1);
                });
        });
}

// Closes the confirmation without removing anyone and returns the row to its resting look. Does
// nothing when no confirmation is open, so it may be called at any time.
void RQFareSplitRidersTableViewCell::removeUninviteButtonModalDeclineButton()
{
    if (!m_uninviteButtonModalView)
        return;
    // Changed before the views go, so that an opening animation still in progress stops at its
    // next completion and does not reveal buttons again.
    m_removeState = RemoveState::Idle;
    m_uninviteButtonModalDeclineButton->removeFromSuperview();
    m_uninviteButtonModalAcceptButton->removeFromSuperview();
    m_uninviteButtonModalDeclineButton = nullptr;
    m_uninviteButtonModalAcceptButton = nullptr;
    // The pill may still carry the darker colour of a press on the accept button.
    m_uninviteButtonBackground->setBackgroundColor(RQColor::tavoAccentBlue100());
    const double s = ridersCellImageWidth("close_white.png") + 10;

    auto& cross = *m_uninviteButtonAnimatedXImageView;
    // Takes up the turn at the angle where the opening left off, still invisible, and unwinds it.
    cross.setTransform(platform::AffineTransform::rotation(-std::numbers::pi / 4));
    cross.setAlpha(0);
    platform::AnimationOptions linear;
    linear.curve = platform::AnimationCurve::Linear;
    platform::Animation::animate(kCrossDuration, platform::Duration::zero(), linear, [&] {
        auto frame = cross.frame();
        cross.setTransform(platform::AffineTransform::identity());
        // Since the circle is the image width plus 10, an x of 5 centres the cross for any width.
        // The label follows at 5 + 16 + 5 = 26 for a 16-point cross, again just outside the
        // circle.
        cross.setFrame({ 5, frame.y(), frame.width(), frame.height() });
        cross.setAlpha(0.33);
        auto& label = *m_uninviteButtonRemoveLabel;
        label.setFrame({ cross.frame().maxX() + 5, label.frame().y(), label.frame().width(), label.frame().height() });
    });
    // The rest follows at once rather than after the slide, so that a row that a new list replaces
    // mid-way is left whole.
    const auto button = m_uninviteButton->frame();
    // Shrinks the pill back around the button's centre: with a button at 276 to 320 the middle is
    // 298, and 298 - 13 = 285 is where buildRemoveButton put the circle.
    platform::Animation::animate(kPillDuration, platform::Duration::zero(), linear, [&] {
        cross.setAlpha(1);
        m_uninviteButtonBackground->setFrame({ button.midX() - s / 2, button.midY() - s / 2, s, s });
        if (m_fareSplitStatusTextLabel)
            m_fareSplitStatusTextLabel->setAlpha(1);
    });
    // Made transparent before it is unhidden, so the button fades in instead of flashing at full
    // strength.
    m_uninviteButton->setAlpha(0);
    m_uninviteButton->setHidden(false);
    m_uninviteButtonModalView->removeFromSuperview();
    m_uninviteButtonModalView = nullptr;
    platform::Animation::animate(
        kFadeDuration,
        [&] {
            m_uninviteButton->setAlpha(1);
            m_uninviteButtonBackground->setAlpha(0);
        },
        [weak = weak_from_this()](bool) {
            // If the rider has opened the confirmation again during the fade, the background is in
            // use and must not be hidden.
            auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(weak.lock());
            if (!self || self->m_removeState == RemoveState::Confirming)
                return;
            // Hidden first and only then made opaque, so it does not flash; the next touch down
            // merely has to unhide it.
            self->m_uninviteButtonBackground->setHidden(true);
            self->m_uninviteButtonBackground->setAlpha(1);
        });
}

void RQFareSplitRidersTableViewCell::_uninviteButtonModalDeclineButtonTouchUpInside()
{
    removeUninviteButtonModalDeclineButton();
}

// Darkens the pill while the finger is on the accept button. The button lies in the layer above
// and does not draw the pill, so the row has to recolour it.
void RQFareSplitRidersTableViewCell::_uninviteButtonModalAcceptButtonTouchDownInside()
{
    m_uninviteButtonBackground->setBackgroundColor(RQColor::tavoAccentBlue120());
}

void RQFareSplitRidersTableViewCell::_uninviteButtonModalAcceptButtonTouchDragOutside()
{
    m_uninviteButtonBackground->setBackgroundColor(RQColor::tavoAccentBlue100());
}

// Confirms the removal: closes the layer, folds the pill into an empty circle, replaces that with
// the spinner, and finally calls the delegate. The guard makes a repeated event harmless once the
// layer is gone.
void RQFareSplitRidersTableViewCell::_uninviteButtonModalAcceptButtonTouchUpInside()
{
    if (!m_uninviteButtonModalView)
        return;
    auto protector = shared_from_this(); // The layer's button holds us only weakly.
    // Leaving Confirming stops the opening animation's completions; Waiting also tells
    // hideUninviteButtonSpinner's completion that the spinner is needed again.
    m_removeState = RemoveState::Waiting;
    m_uninviteButtonModalView->removeFromSuperview();
    m_uninviteButtonModalDeclineButton->removeFromSuperview();
    m_uninviteButtonModalAcceptButton->removeFromSuperview();
    m_uninviteButtonModalView = nullptr;
    m_uninviteButtonModalDeclineButton = nullptr;
    m_uninviteButtonModalAcceptButton = nullptr;
    m_uninviteButtonBackground->setBackgroundColor(RQColor::tavoAccentBlue100());
    // The spinner is about to take the cross's place, so the circle closes without it.
    m_uninviteButtonAnimatedXImageView->setHidden(true);
    const double s = ridersCellImageWidth("close_white.png") + 10;
    const auto button = m_uninviteButton->frame();
    platform::Animation::animate(
        kPillDuration,
        [&] {
            m_uninviteButtonBackground->setFrame({ button.midX() - s / 2, button.midY() - s / 2, s, s });
            auto& cross = *m_uninviteButtonAnimatedXImageView;
            cross.setFrame({ 5, cross.frame().y(), cross.frame().width(), cross.frame().height() });
            auto& label = *m_uninviteButtonRemoveLabel;
            // An x equal to the circle's width puts the label just beyond the clipped edge, ready
            // for the next opening.
            label.setFrame({ s, label.frame().y(), label.frame().width(), label.frame().height() });
            if (m_fareSplitStatusTextLabel)
                m_fareSplitStatusTextLabel->setAlpha(1);
        },
        [weak = weak_from_this()](bool) {
            auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(weak.lock());
            if (!self)
                return;
            self->m_uninviteSpinner->setHidden(false);
            // An earlier hideUninviteButtonSpinner may have left the spinner faded out.
            self->m_uninviteSpinner->setAlpha(1);
            // The delegate is told after both the folding and this fade have ended, so the call
            // comes later than the tap by the two durations together. A row destroyed in between
            // makes no call.
            platform::Animation::animate(
                kFadeDuration, [&] { self->m_uninviteButtonBackground->setAlpha(0); },
                [weak = self->weak_from_this()](bool) {
                    auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(weak.lock());
                    if (!self)
                        return;
                    auto protector = self; // The delegate may drop the row.
                    // Puts the circle and its cross back to their resting look while they are out
                    // of sight, so that a later attempt starts clean.
                    self->m_uninviteButtonBackground->setHidden(true);
                    self->m_uninviteButtonBackground->setAlpha(1);
                    self->m_uninviteButtonAnimatedXImageView->setHidden(false);
                    if (auto delegate = self->delegate())
                        delegate->fareSplitClientsTableViewCellUninviteButtonTouchUpInside(*self);
                });
        });
}

// Gives the remove button back after an accepted removal and fades the spinner out. The row can
// then be tapped again.
void RQFareSplitRidersTableViewCell::hideUninviteButtonSpinner()
{
    if (!m_uninviteButton)
        return;
    m_removeState = RemoveState::Idle;
    m_uninviteButton->setAlpha(0);
    m_uninviteButton->setHidden(false);
    platform::Animation::animate(
        kFadeDuration,
        [&] {
            m_uninviteButton->setAlpha(1);
            m_uninviteSpinner->setAlpha(0);
        },
        [weak = weak_from_this()](bool) {
            auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(weak.lock());
            // Another accept during the fade has put the spinner back to use, so it stays visible.
            if (!self || self->m_removeState == RemoveState::Waiting)
                return;
            self->m_uninviteSpinner->setHidden(true);
            self->m_uninviteSpinner->setAlpha(1);
        });
}

// Fades the failure text in and leaves the removal state alone, so the spinner has to be ended
// separately.
void RQFareSplitRidersTableViewCell::showUninviteFailureMessage()
{
    const double h = bounds().height();
    m_uninviteFailureLabel->setAlpha(0);
    m_uninviteFailureLabel->setHidden(false);
    platform::Animation::animate(kFadeDuration, [&] { m_uninviteFailureLabel->setAlpha(1); });
    // Both texts stay readable, the status above the failure.
    if (m_fareSplitStatusTextLabel) {
        auto status = m_fareSplitStatusTextLabel->frame();
        // Each text gets two thirds of the height, so their boxes overlap but their midlines do
        // not: in a row 45 high the status covers 0 to 30 and the failure 15 to 45, with midlines
        // at 15 and 30.
        m_fareSplitStatusTextLabel->setFrame({ status.x(), 0, status.width(), h * 2 / 3 });
        auto failure = m_uninviteFailureLabel->frame();
        m_uninviteFailureLabel->setFrame({ failure.x(), h / 3, failure.width(), h * 2 / 3 });
    }
}

// Fades the failure text out; a new removal attempt calls this first. The frames are put back only
// in the completion, so that nothing jumps while the text can still be seen.
void RQFareSplitRidersTableViewCell::hideUninviteFailureMessage()
{
    if (m_uninviteFailureLabel->isHidden())
        return;
    platform::Animation::animate(
        kFadeDuration, [&] { m_uninviteFailureLabel->setAlpha(0); },
        [weak = weak_from_this()](bool) {
            auto self = std::static_pointer_cast<RQFareSplitRidersTableViewCell>(weak.lock());
            if (!self)
                return;
            // Shown again meanwhile.
            if (self->m_uninviteFailureLabel->alpha() != 0)
                return;
            const double h = self->bounds().height();
            self->m_uninviteFailureLabel->setHidden(true);
            // Opaque again but hidden, the state in which build left it.
            self->m_uninviteFailureLabel->setAlpha(1);
            if (auto& status = self->m_fareSplitStatusTextLabel) {
                // Undoes the split made by showUninviteFailureMessage. Rows without a status text
                // were never split, so there is nothing to restore in them.
                status->setFrame({ status->frame().x(), 0, status->frame().width(), h });
                auto failure = self->m_uninviteFailureLabel->frame();
                self->m_uninviteFailureLabel->setFrame({ failure.x(), 0, failure.width(), h });
            }
        });
}

} // namespace rider
