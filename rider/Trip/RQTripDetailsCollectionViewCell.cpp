/*
 * Builds the trip card in three separate steps. Setup creates the views and their fixed styling
 * once, a receipt then writes its content into them, and the constraint pass swaps the base row
 * layout for the card's own. One label serves two purposes, holding either the star string or a
 * word for a ride that did not take place. Filling the card therefore sets that label's colour and
 * text first, and the star colouring builds on whatever the label holds at that moment.
 */
#include "rider/Trip/RQTripDetailsCollectionViewCell.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace rider {

namespace {

// Also fixes the photo's corner radius and the card's top edge, both of which are worked out from
// half of it.
constexpr double kTripCardPhotoSide = 75;
// Upper limit for a rating. It has to equal the number of characters in the star string below.
constexpr int kTripCardStars = 5;
constexpr const char* kTripCardStarsText = "★★★★★";

// The byte offset just past the first `count` characters of UTF-8 `text` (its length when it holds
// fewer).
std::size_t utf8PrefixLength(const std::string& text, int count)
{
    // A star takes three bytes in UTF-8, so a count of 3 gives offset 9 and all five stars give
    // 15. A zero or negative count gives 0.
    std::size_t offset = 0;
    for (int i = 0; i < count && offset < text.size(); ++i) {
        ++offset;
        // Bytes of the form 10xxxxxx continue the current character. Skipping them keeps the cut
        // from landing inside a star.
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
            ++offset;
    }
    return offset;
}

// Gives the two small captions one look. The caller sets the text; a long translation shrinks to
// 0.8 of the font size at the least.
std::shared_ptr<platform::Label> tripCardCaption()
{
    auto label = platform::Label::create();
    label->setTextColor(RQColor::tavoBlack60());
    label->setFont(RQFont::news10());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.8);
    return label;
}

} // namespace

std::shared_ptr<RQTripDetailsCollectionViewCell> RQTripDetailsCollectionViewCell::create(const platform::Rect& frame)
{
    return make<RQTripDetailsCollectionViewCell>(frame);
}

RQTripDetailsCollectionViewCell::~RQTripDetailsCollectionViewCell() = default;

void RQTripDetailsCollectionViewCell::setUp()
{
    // The base goes first so that the card's styling below has the last word.
    RQCollectionViewCell::setUp();
    setBackgroundColor(RQColor::clearColor());
    containerView()->setBackgroundColor(RQColor::whiteColor());
    selectedBackgroundView()->setBackgroundColor(RQColor::clearColor());
    topSeparatorView()->setHidden(true);
    bottomSeparatorView()->setHidden(true);
    // The photo stands above the card's top edge: it cannot be clipped by the cell.
    setClipsToBounds(false);

    const auto& photo = imageView();
    setImageViewStyle(1);
    photo->setContentMode(platform::ContentMode::ScaleAspectFill);
    // Half the side, 37.5, turns the square into a circle. This holds only while updateConstraints
    // keeps the photo at 75 by 75.
    photo->layer()->setCornerRadius(kTripCardPhotoSide / 2);
    photo->layer()->setBorderWidth(2);
    photo->layer()->setBorderColor(RQColor::whiteColor());
    photo->setBackgroundColor(RQColor::tavoGrey60());
    // The picture is scaled to fill, so without clipping it would show outside the round border.
    photo->setClipsToBounds(true);
    // The photo goes into the content view, beside the card and not inside it, so that it can
    // stand over the card's edge.
    contentView()->addSubview(photo);
    m_photo = RQTripPictureSlot(photo);

    const auto& card = containerView()->layer();
    card->setShadowColor(RQColor::blackColor());
    // The negative offset throws the shadow upwards, along the card's top edge.
    card->setShadowOffset({ 0, -1 });
    card->setShadowOpacity(0.1);
    card->setShadowRadius(1);

    textLabel()->setTextAlignment(platform::TextAlignment::Center);
    textLabel()->setFont(RQFont::news12());
    infoTextLabel()->setTextAlignment(platform::TextAlignment::Center);
    infoTextLabel()->setTextColor(RQColor::blackColor());
    infoTextLabel()->setFont(RQFont::news15());

    m_ratingLabel = platform::Label::create();
    m_ratingLabel->setTextAlignment(platform::TextAlignment::Center);
    m_ratingLabel->setTextColor(RQColor::tavoGrey100());
    m_ratingLabel->setFont(RQFont::news15());
    m_ratingLabel->setText(kTripCardStarsText);
    m_ratingTitleLabel = tripCardCaption();
    m_infoTextTitleLabel = tripCardCaption();
    // This caption is the same for every receipt and is set once; the rating caption depends on
    // the trip's status and is set with the receipt.
    m_infoTextTitleLabel->setText(capitals(localized("total_fare")));

    m_button = RQButton::buttonWithStyle(35);
    m_button->setTitle(capitals(localized("report_an_issue")), platform::ControlState::Normal);
    if (const auto& title = m_button->titleLabel())
        title->setMinimumScaleFactor(0.8);
    m_button->setAccessibilityIdentifier("tripDetails.reportIssue");

    // These views are placed by updateConstraints alone. Constraints derived from their frames
    // would conflict with those.
    for (const std::shared_ptr<platform::View>& view : std::initializer_list<std::shared_ptr<platform::View>> {
             m_ratingLabel, m_ratingTitleLabel, m_infoTextTitleLabel, m_button }) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerView()->addSubview(view);
    }
    // Keeps the photo drawn over the card where the two overlap.
    contentView()->bringSubviewToFront(*photo);
}

// Cells are reused, so every text is written each time. A missing name or fare becomes an empty
// text and does not leave the previous trip's on show.
void RQTripDetailsCollectionViewCell::updateWithTripReceipt(const RQTripReceipt& receipt)
{
    m_photo.load(receipt.driverImageURL());
    textLabel()->setText(capitals(receipt.driverName().value_or(std::string())));
    infoTextLabel()->setText(receipt.fareTotal().value_or(std::string()));
    const auto status = receipt.status();
    // Only these two statuses show stars. Both branches set colour, text and caption, because the
    // cell may last have shown the other kind.
    if (status != RQTripReceiptStatus::Completed && status != RQTripReceiptStatus::FareSplit) {
        m_ratingLabel->setTextColor(RQColor::tavoBlack80());
        m_ratingLabel->setText(capitals(localized("ride")));
        m_ratingTitleLabel->setText(capitals(localized("canceled")));
    } else {
        // Colour and text must be set before setRating, which reads both back from the label.
        m_ratingLabel->setTextColor(RQColor::tavoGrey100());
        m_ratingLabel->setText(kTripCardStarsText);
        setRating(receipt.ratingStars());
        m_ratingTitleLabel->setText(capitals(localized("your_rating")));
    }
    setNeedsUpdateConstraints();
}

void RQTripDetailsCollectionViewCell::setRating(int rating)
{
    // A rating of 3 darkens bytes 0 to 9 and leaves two stars light; 7 is clamped to 5 and darkens
    // all 15 bytes; -1 darkens none.
    const auto text = m_ratingLabel->text();
    platform::TextAttributes light { m_ratingLabel->font(), m_ratingLabel->textColor() };
    platform::AttributedString stars(text, light);
    // Copying the light attributes keeps the font the same, so the two runs differ in colour only.
    auto dark = light;
    dark.color = RQColor::tavoBlack80();
    stars.setAttributes(0, utf8PrefixLength(text, std::clamp(rating, 0, kTripCardStars)), dark);
    m_ratingLabel->setAttributedText(stars);
}

void RQTripDetailsCollectionViewCell::updateConstraints()
{
    // The base must lay out first, since its constraints are taken away below before the card's
    // are added.
    RQCollectionViewCell::updateConstraints();
    using A = platform::LayoutAttribute;
    const auto& content = contentView();
    const auto& card = containerView();
    std::shared_ptr<platform::View> photo = imageView();
    std::shared_ptr<platform::View> name = textLabel();
    std::shared_ptr<platform::View> fare = infoTextLabel();
    std::shared_ptr<platform::View> fareTitle = m_infoTextTitleLabel;
    std::shared_ptr<platform::View> rating = m_ratingLabel;
    std::shared_ptr<platform::View> ratingTitle = m_ratingTitleLabel;
    std::shared_ptr<platform::View> button = m_button;

    // The base laid the cell out as a plain row: the card places its own parts, the card's top
    // edge included.
    removeLayoutConstraintsOf({ card, photo, name, fare, content });
    // This is 22.5: the photo spans 0 to 75, so 22.5 points stand above the card and 52.5 lie over
    // it. The name, 60 below the card's top, then starts 7.5 under the photo.
    const double cardTop = kTripCardPhotoSide / 2 - 15;
    // The captions fill the room between the photo and the card's sides. In a card 320 wide the
    // photo spans 122.5 to 197.5, so the rating caption runs from 15 to 117.5 and the fare caption
    // from 202.5 to 300. The value labels take their widths from the captions above them.
    Constraints c {
        pin(photo, A::Width, kTripCardPhotoSide),
        pin(photo, A::Height, kTripCardPhotoSide),
        pin(photo, content, A::CenterX),
        pin(photo, content, A::Top),
        pin(card, A::Top, content, A::Top, cardTop),
        pin(card, content, A::Left),
        pin(card, content, A::Right),
        pin(card, content, A::Bottom),
        // The name keeps its width of 125 in the middle; the card is far wider than 155.
        pin(name, A::Top, card, A::Top, 60),
        pin(name, card, A::CenterX),
        pin(name, A::Width, 125),
        pin(fareTitle, A::Top, card, A::Top, 20),
        pin(fareTitle, A::Right, card, A::Right, -20),
        pin(fareTitle, A::Left, photo, A::Right, 5),
        pin(fare, A::Top, fareTitle, A::Bottom, 2.5),
        pin(fare, fareTitle, A::Left),
        pin(fare, fareTitle, A::Right),
        pin(ratingTitle, fareTitle, A::Top),
        pin(ratingTitle, A::Left, card, A::Left, 15),
        pin(ratingTitle, A::Right, photo, A::Left, -5),
        pin(rating, A::Top, ratingTitle, A::Bottom, 2.5),
        pin(rating, ratingTitle, A::Left),
        pin(rating, ratingTitle, A::Right),
        pin(button, A::Width, 160),
        pin(button, A::Height, 30),
        pin(button, card, A::CenterX),
        pin(button, A::Bottom, card, A::Bottom, -20),
    };
    addLayoutConstraints(c);
}

} // namespace rider
