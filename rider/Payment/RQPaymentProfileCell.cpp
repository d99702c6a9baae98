/*
 * Builds and fills the row of one payment profile. A table either hands back a used row or a new
 * one is constructed and then built; the setters write straight into the parts that build() makes,
 * so build() has to come first. Title, picture and accessibility label follow the profile, while
 * the check mark and the expired warning are switched separately by the caller. A reused row keeps
 * what was last set on it until the setters run again.
 */
#include "rider/Payment/RQPaymentProfileCell.h"

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

namespace rider {

namespace {

// `picture`'s own size, its right edge kRightInset from `width`, centred on `middle`, on whole pixels.
platform::Rect paymentProfileCellPictureFrame(const platform::ImageView& picture, double width, double middle)
{
    // A picture that failed to load counts as 0 by 0, which still gives a valid frame. For a 20 by
    // 20 picture in a row 320 wide with middle 22.5, the frame before rounding starts at x 320 -
    // 15 - 20 = 285 and y 22.5 - 10 = 12.5.
    const auto size = picture.image() ? picture.image()->size() : platform::Size {};
    const platform::Rect frame { width - RQPaymentProfileCell::kPictureRightInset - size.width, middle - size.height / 2,
        size.width, size.height };
    return frame.integral(platform::Screen::main().scale());
}

} // namespace

const RQPaymentProfileCellClass& RQPaymentProfileCell::cellClass()
{
    // Made on the first call and kept for the program's life, so the returned reference stays
    // valid. Two classes compare equal by name alone.
    static const RQPaymentProfileCellClass cls { "RQPaymentProfileCell", &RQPaymentProfileCell::cellForTableView };
    return cls;
}

std::shared_ptr<RQPaymentProfileCell> RQPaymentProfileCell::cellForTableView(platform::TableView& table, unsigned viewContext)
{
    // The cast gives null both when the table has no row to reuse and when the row is of another
    // class; a new row is made in either case. A reused row keeps the viewContext it was
    // constructed with, not the one passed here.
    if (auto reused = std::dynamic_pointer_cast<RQPaymentProfileCell>(table.dequeueReusableCell(cellReuseIdentifier())))
        return reused;
    return create(platform::TableViewCellStyle::Default, cellReuseIdentifier(), viewContext);
}

std::shared_ptr<RQPaymentProfileCell> RQPaymentProfileCell::create(
    platform::TableViewCellStyle, const std::string& reuseIdentifier, unsigned viewContext)
{
    // The style argument has no effect here: the maker constructs the row with the default style
    // and then calls build().
    return RQMakePaymentProfileCell<RQPaymentProfileCell>(reuseIdentifier, viewContext);
}

RQPaymentProfileCell::RQPaymentProfileCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier, unsigned viewContext)
    : RQCardListViewCell(style, reuseIdentifier)
    , m_viewContext(viewContext)
{
}

RQPaymentProfileCell::~RQPaymentProfileCell() = default;

void RQPaymentProfileCell::build()
{
    using namespace platform::AutoresizingMask;
    auto& content = contentView();
    const auto rowBounds = content->bounds();

    // In a row 320 wide the title is 200 wide and ends at 245, which leaves 75 for the pictures at
    // the right end.
    m_cardTitleLabel = platform::Label::create({ kTitleLeft, 0, rowBounds.width() - kTitleWidthReserve, rowBounds.height() });
    m_cardTitleLabel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_cardTitleLabel->setFont(RQFont::narrowNews13());
    m_cardTitleLabel->setTextAlignment(platform::TextAlignment::Left);
    m_cardTitleLabel->setBackgroundColor(platform::Color::clear());
    m_cardTitleLabel->setTextColor(RQColor::tavoBlack80());
    m_cardTitleLabel->setAdjustsFontSizeToFitWidth(true);
    m_cardTitleLabel->setMinimumScaleFactor(0.7);

    m_selectedImageView = platform::ImageView::create(platform::Image::named("card_selected.png"));
    // Centred on the row's actual height with flexible margins above and below, so the check mark
    // stays in the middle when the row's height changes.
    m_selectedImageView->setFrame(paymentProfileCellPictureFrame(*m_selectedImageView, rowBounds.width(), rowBounds.height() / 2));
    m_selectedImageView->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin | FlexibleBottomMargin);
    m_selectedImageView->setHidden(true);

    m_expiredImageView = platform::ImageView::create(platform::Image::named("select_credit_card_expired_warning.png"));
    // Centred at 22.5, half the standard height, with only the bottom margin flexible: in a taller
    // row the warning stays level with the first 45 points instead of moving to the middle.
    m_expiredImageView->setFrame(paymentProfileCellPictureFrame(*m_expiredImageView, rowBounds.width(), kProfileRowHeight / 2));
    m_expiredImageView->setAutoresizingMask(FlexibleLeftMargin | FlexibleBottomMargin);
    m_expiredImageView->setHidden(true);

    content->addSubview(m_selectedImageView);
    content->addSubview(m_expiredImageView);
    content->addSubview(m_cardTitleLabel);
    // The row's own text label stays empty: the title is ours.
    textLabel()->setText("");
}

void RQPaymentProfileCell::setPaymentProfile(std::shared_ptr<RQPaymentProfile> profile)
{
    // A null profile clears the title, picture and label. The title written here is the full one
    // whatever m_showsAccountName says, which is why setShowsAccountName() has to follow.
    m_paymentProfile = std::move(profile);
    m_cardTitleLabel->setText(m_paymentProfile ? m_paymentProfile->cellTitleDescription() : "");
    imageView()->setImage(m_paymentProfile ? platform::Image::named(m_paymentProfile->smallProfileImage()) : nullptr);
    setAccessibilityLabel(m_paymentProfile ? std::optional(m_paymentProfile->accessibilityValue()) : std::nullopt);
    setNeedsLayout();
}

void RQPaymentProfileCell::setShowCheckMark(bool show)
{
    m_showCheckMark = show;
    m_selectedImageView->setHidden(!show);
    // The trait tells assistive technology what the picture shows only visually. The set is
    // replaced as a whole, so a trait given to the row elsewhere does not survive this call.
    setAccessibilityTraits(show ? platform::AccessibilityTrait::Selected : platform::AccessibilityTrait::None);
}

void RQPaymentProfileCell::setShowExpiredWarning(bool show)
{
    m_showExpiredWarning = show;
    m_expiredImageView->setHidden(!show);
}

void RQPaymentProfileCell::setShowsAccountName(bool show)
{
    m_showsAccountName = show;
    // The flag is stored for every kind of profile, but only a PayPal title depends on it. A null
    // profile also fails the cast and returns before the dereference below.
    if (!std::dynamic_pointer_cast<RQPayPalPaymentProfile>(m_paymentProfile))
        return;
    m_cardTitleLabel->setText(show ? m_paymentProfile->cellTitleDescription() : "PAYPAL");
}

} // namespace rider
