/*
 * Builds and lays out a payment row that has two shapes: a plain one, with an invitation or a logo
 * and information line under the title, and a choice one with two radio rows. build() creates the
 * subviews once, setPaymentProfile() decides which texts are hidden and what the information line
 * says, and layoutSubviews() picks the shape through showsRewardsChoice() and places everything.
 * The later steps use the subviews without null checks, so build() has to run first. A tap travels
 * from a radio button to the delegate and changes nothing here; the selection is drawn from
 * m_rewardsPreference at the next layout.
 */
#include "rider/Payment/RQAmexPaymentProfileCell.h"

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace rider {

namespace {

constexpr double kAmexLearnMoreWidth = 80;
constexpr double kAmexSideInset = 10;
constexpr double kAmexInfoGap = 5;
// Ten points below the top of the second row, which starts at 45.
constexpr double kAmexLogoTop = 55;
// Lower than the 45 points of a full row, so in the choice layout the title's middle moves up,
// from 22.5 to 18 for a title that starts at 0.
constexpr double kAmexChoiceTitleHeight = 36;
// Lifts the title of the use-points row to leave room for the information line, which lies over
// the bottom of that same row.
constexpr double kAmexUseTitleBottomInset = 12;
constexpr double kAmexLogoGap = 8;

std::string amexCellText(const std::string& key)
{
    return capitals(RQSharedLocalizationRider()->amex_localizationForStringKey(key));
}

// A missing picture counts as 0 by 0, so the frames and insets computed from it stay defined.
platform::Size amexCellImageSize(const std::shared_ptr<const platform::Image>& image)
{
    return image ? image->size() : platform::Size {};
}

platform::Path amexCellLine(double fromX, double y, double toX)
{
    platform::Path path;
    path.moveTo({ fromX, y });
    path.lineTo({ toX, y });
    return path;
}

} // namespace

const RQPaymentProfileCellClass& RQAmexPaymentProfileCell::cellClass()
{
    static const RQPaymentProfileCellClass cls { "RQAmexPaymentProfileCell", &RQAmexPaymentProfileCell::cellForTableView };
    return cls;
}

// The view context matters only for a new cell. A reused one keeps the context it was built with,
// and build() creates the second separator by that context, so one table has to keep to one
// context.
std::shared_ptr<RQPaymentProfileCell> RQAmexPaymentProfileCell::cellForTableView(platform::TableView& table, unsigned viewContext)
{
    // The cast gives null both when the table has no cell to offer and when the cell is of another
    // class; either way a new one is made.
    if (auto reused = std::dynamic_pointer_cast<RQAmexPaymentProfileCell>(table.dequeueReusableCell(cellReuseIdentifier())))
        return reused;
    return RQMakePaymentProfileCell<RQAmexPaymentProfileCell>(cellReuseIdentifier(), viewContext);
}

RQAmexPaymentProfileCell::RQAmexPaymentProfileCell(
    platform::TableViewCellStyle style, const std::string& reuseIdentifier, unsigned viewContext)
    : RQPaymentProfileCell(style, reuseIdentifier, viewContext)
{
}

RQAmexPaymentProfileCell::~RQAmexPaymentProfileCell() = default;

// Makes one radio row as a button with its picture at the right edge and its title at the left.
// The insets depend on the width at build time, so layoutSubviews() sets them again for the real
// width. The caller adds the target and the subview.
std::shared_ptr<RQButton> RQAmexPaymentProfileCell::makeRadioRow(double y, const std::string& titleKey)
{
    const double width = contentView()->bounds().width();
    auto row = RQButton::buttonWithStyle(29);
    row->setFrame({ 0, y, width, kRewardsRowHeight });
    row->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    auto normal = platform::Image::named("radio_btn_normal.png");
    auto selected = platform::Image::named("radio_btn_selected.png");
    row->setImage(normal, platform::ControlState::Normal);
    row->setImage(selected, platform::ControlState::Selected);
    // The combined state needs its own picture so that a chosen row still looks chosen while it is
    // pressed.
    row->setImage(selected, platform::ControlState::Selected | platform::ControlState::Highlighted);
    row->setTitle(amexCellText(titleKey), platform::ControlState::Normal);
    const double pictureWidth = amexCellImageSize(normal).width;
    // The left inset pushes the picture to the right: with a width of 320 and a picture 20 wide it
    // is 320 - 20 - 10 = 290, so the picture ends 10 points before the edge.
    row->setImageEdgeInsets({ 0, width - pictureWidth - kAmexSideInset, 0, 0 });
    row->setTitleEdgeInsets({ 0, 20, 0, pictureWidth + kAmexSideInset });
    row->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
    if (auto title = row->titleLabel())
        title->setTextAlignment(platform::TextAlignment::Left);
    row->setAdjustsImageWhenHighlighted(false);
    // Rows start hidden; layoutSubviews() shows them once the profile calls for the choice.
    row->setHidden(true);
    return row;
}

void RQAmexPaymentProfileCell::build()
{
    RQPaymentProfileCell::build();
    using namespace platform::AutoresizingMask;
    auto& content = contentView();
    const double width = content->bounds().width();
    const double titleLeft = cardTitleLabel()->frame().minX();
    // One device pixel in points, for example 0.5 on a screen of scale 2.
    const double hairline = 1.0 / platform::Screen::main().scale();

    m_separator = platform::ShapeLayer::create();
    m_separator->setStrokeColor(RQColor::tavoGrey80());
    m_separator->setFillColor(platform::Color::clear());
    m_separator->setLineWidth(hairline);
    content->layer()->addSublayer(m_separator);
    // Only the trip payment list can show two radio rows, so only there is a line between them
    // needed. Elsewhere m_separator2 stays null and its users have to check it.
    if (viewContext() == kRQCardListContextTripPayment) {
        m_separator2 = platform::ShapeLayer::create();
        m_separator2->setStrokeColor(RQColor::tavoGrey80());
        m_separator2->setFillColor(platform::Color::clear());
        m_separator2->setLineWidth(hairline);
        content->layer()->addSublayer(m_separator2);
    }

    // The invitation and its link fill the second row.
    m_rewardsForRidesLabel = platform::Label::create(
        { titleLeft, kRewardsRowHeight, width - kAmexSideInset - kAmexLearnMoreWidth - titleLeft, kRewardsRowHeight });
    m_rewardsForRidesLabel->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    m_rewardsForRidesLabel->setFont(RQFont::narrowNews13());
    m_rewardsForRidesLabel->setText(amexCellText("amex_enroll_promo"));
    m_rewardsForRidesLabel->setTextColor(RQColor::tavoBlack80());
    m_rewardsForRidesLabel->setTextAlignment(platform::TextAlignment::Left);
    content->addSubview(m_rewardsForRidesLabel);

    // Starts where the invitation ends. With a width of 320 and a title at 60, the invitation
    // covers 60 to 230 and this label 230 to 310. The flexible left margin keeps it at the right
    // edge when the row widens.
    m_learnMoreLabel = platform::Label::create(
        { width - kAmexSideInset - kAmexLearnMoreWidth, kRewardsRowHeight, kAmexLearnMoreWidth, kRewardsRowHeight });
    m_learnMoreLabel->setAutoresizingMask(FlexibleLeftMargin | FlexibleBottomMargin);
    m_learnMoreLabel->setFont(RQFont::narrowNews10());
    m_learnMoreLabel->setText(amexCellText("amex_learn_more"));
    m_learnMoreLabel->setTextColor(RQColor::tavoAccentBlue100());
    m_learnMoreLabel->setTextAlignment(platform::TextAlignment::Right);
    content->addSubview(m_learnMoreLabel);

    m_rewardsLogoImageView = platform::ImageView::create(platform::Image::named("amex_rewards_logo.png"));
    m_rewardsLogoImageView->setAutoresizingMask(FlexibleBottomMargin | FlexibleHeight);
    content->addSubview(m_rewardsLogoImageView);

    m_earnPointsButton = makeRadioRow(kRewardsRowHeight, "amex_choose_earn");
    m_earnPointsButton->setAccessibilityIdentifier("cardList.earnPoints");
    m_earnPointsButton->addTarget(this, &RQAmexPaymentProfileCell::selectEarnPoints, platform::ControlEvent::TouchUpInside);
    content->addSubview(m_earnPointsButton);
    m_usePointsButton = makeRadioRow(2 * kRewardsRowHeight, "amex_choose_burn");
    m_usePointsButton->setAccessibilityIdentifier("cardList.usePoints");
    const auto pictureWidth = amexCellImageSize(platform::Image::named("radio_btn_normal.png")).width;
    // Replaces the insets from makeRadioRow() to add the bottom one; the others keep the same
    // values.
    m_usePointsButton->setTitleEdgeInsets({ 0, 20, kAmexUseTitleBottomInset, pictureWidth + kAmexSideInset });
    m_usePointsButton->addTarget(this, &RQAmexPaymentProfileCell::selectUsePoints, platform::ControlEvent::TouchUpInside);
    content->addSubview(m_usePointsButton);

    m_rewardsInfoLabel = platform::Label::create();
    m_rewardsInfoLabel->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    m_rewardsInfoLabel->setFont(RQFont::narrowNews10());
    m_rewardsInfoLabel->setText(amexCellText("amex_inform_earn"));
    m_rewardsInfoLabel->setTextColor(RQColor::tavoBlack80());
    m_rewardsInfoLabel->setTextAlignment(platform::TextAlignment::Left);
    // In the choice layout this label lies on top of the use-points button, having been added
    // after it. Taps have to pass through it to reach the button.
    m_rewardsInfoLabel->setUserInteractionEnabled(false);
    m_rewardsInfoLabel->sizeToFit();
    content->addSubview(m_rewardsInfoLabel);
}

// The base stores the profile first, because the rest reads it back through paymentProfile(). A
// missing profile or missing rewards counts as not enrolled: the invitation and link show, the
// logo and information line are hidden.
void RQAmexPaymentProfileCell::setPaymentProfile(std::shared_ptr<RQPaymentProfile> profile)
{
    RQPaymentProfileCell::setPaymentProfile(std::move(profile));
    // The conditional yields a temporary, and the const reference keeps it alive to the end of the
    // function.
    const auto& rewards = paymentProfile() ? paymentProfile()->rewardsProfile() : nullptr;
    const bool enrolled = rewards && rewards->enrollmentStatus() == kRQRewardsEnrollmentEnrolled;
    m_rewardsForRidesLabel->setHidden(enrolled);
    m_learnMoreLabel->setHidden(enrolled);
    m_rewardsLogoImageView->setHidden(!enrolled);
    m_rewardsInfoLabel->setHidden(!enrolled);
    if (!enrolled)
        return;
    const auto eligibility = rewards->eligibilityType();
    if (eligibility == kRQRewardsEligibilityEarnOnly) {
        m_rewardsInfoLabel->setText(amexCellText("amex_inform_earn"));
    } else if (eligibility == kRQRewardsEligibilityBurnAndEarn) {
        // A card that can spend points shows its balance in the trip list and the burn-and-earn
        // text in the payment menu, but only while rewards are enabled. Otherwise it gets the same
        // text as a card that can only earn.
        if (viewContext() == kRQCardListContextTripPayment && rewards->enabled())
            m_rewardsInfoLabel->setText(capitals(rewards->balanceDescription()));
        else if (viewContext() == kRQCardListContextPaymentMenu && rewards->enabled())
            m_rewardsInfoLabel->setText(amexCellText("amex_inform_burn_earn"));
        else
            m_rewardsInfoLabel->setText(amexCellText("amex_inform_earn"));
    }
    setNeedsLayout();
}

// Worked out afresh from the current profile at each layout, so no stored flag has to be kept in
// step with it.
bool RQAmexPaymentProfileCell::showsRewardsChoice() const
{
    const auto& rewards = paymentProfile() ? paymentProfile()->rewardsProfile() : nullptr;
    return viewContext() == kRQCardListContextTripPayment && rewards
        && rewards->eligibilityType() == kRQRewardsEligibilityBurnAndEarn && rewards->enabled();
}

// Passes the cell's highlight on to both radio buttons, so the whole row looks pressed together.
// Without animation the change is wrapped, so that no implicit one slips in.
void RQAmexPaymentProfileCell::setHighlighted(bool highlighted, platform::Animated animated)
{
    RQPaymentProfileCell::setHighlighted(highlighted, animated);
    const auto apply = [&] {
        m_earnPointsButton->setHighlighted(highlighted);
        m_usePointsButton->setHighlighted(highlighted);
    };
    if (animated == platform::Animated::Yes)
        apply();
    else
        withoutImplicitAnimation(apply);
}

void RQAmexPaymentProfileCell::prepareForReuse()
{
    RQPaymentProfileCell::prepareForReuse();
    // The delegate belongs to the previous use of the cell, so the owner has to set it again, or
    // taps on the radio rows go unreported.
    m_delegate.reset();
}

// The base lays out first and this method then corrects its frames; in the other order the base
// could overwrite them. Each branch below also undoes what the other one set, because one cell can
// change shape when its profile changes.
void RQAmexPaymentProfileCell::layoutSubviews()
{
    RQPaymentProfileCell::layoutSubviews();
    const auto& content = contentView();
    const double width = content->bounds().width();
    const double height = content->bounds().height();
    const double titleLeft = cardTitleLabel()->frame().minX();
    const double firstRowMiddle = kRewardsRowHeight / 2;

    // The card picture stays on the first row.
    auto picture = imageView()->frame();
    // Centres the picture on 22.5, whatever the row's full height: a picture 25 high gets y = 10.
    // Its x and size stay as the base left them.
    imageView()->setFrame({ picture.x(), firstRowMiddle - picture.height() / 2, picture.width(), picture.height() });

    withoutImplicitAnimation([&] {
        // The layer covers the whole content from its origin, so the path can use content
        // coordinates directly.
        m_separator->setFrame({ 0, 0, width, height });
        m_separator->setPath(amexCellLine(titleLeft, kRewardsRowHeight, width));
    });

    const auto logoSize = amexCellImageSize(m_rewardsLogoImageView->image());
    const double infoHeight = std::ceil(m_rewardsInfoLabel->font().lineHeight());
    auto title = cardTitleLabel()->frame();
    if (showsRewardsChoice()) {
        if (m_separator2) {
            withoutImplicitAnimation([&] {
                m_separator2->setFrame({ 0, 0, width, height });
                m_separator2->setPath(amexCellLine(titleLeft, 2 * kRewardsRowHeight, width));
            });
        }
        // The logo shares the title's line, after its text, so that neither covers the other.
        cardTitleLabel()->setFrame({ title.x(), title.y(), title.width(), kAmexChoiceTitleHeight });
        // Read again because the logo is centred on the title's new, lower height, not on the one
        // the base gave it.
        title = cardTitleLabel()->frame();
        // The measured text can be wider than the label. Taking the smaller width keeps the logo
        // next to what is visible: for a text of 200 in a label of 150 it starts at titleLeft +
        // 150 + 8.
        const double textWidth = std::ceil(platform::TextLayout::measure(cardTitleLabel()->text(), cardTitleLabel()->font()).width);
        m_rewardsLogoImageView->setFrame({ titleLeft + std::min(textWidth, title.width()) + kAmexLogoGap,
            title.midY() - logoSize.height / 2, logoSize.width, logoSize.height });
        m_rewardsInfoLabel->setFrame({ titleLeft, height - kAmexInfoGap - infoHeight, width - kAmexSideInset - titleLeft, infoHeight });
        // The radio rows are drawn in by the mask's line width on both sides so that they do not
        // cover its outline: a line of 1 in a width of 320 gives x = 1 and a width of 318.
        const double line = maskLayer()->lineWidth();
        const double pictureWidth = amexCellImageSize(m_earnPointsButton->imageForState(platform::ControlState::Normal)).width;
        // Both tuples need exactly the same types for the list to compile, hence a double for y in
        // each. A preference that is neither of the two values, such as the initial 0, leaves both
        // rows unselected.
        for (const auto& [row, y, selected] : { std::tuple { m_earnPointsButton, kRewardsRowHeight, m_rewardsPreference == kRQRewardsPreferenceEarnPoints },
                 std::tuple { m_usePointsButton, 2 * kRewardsRowHeight, m_rewardsPreference == kRQRewardsPreferenceUsePoints } }) {
            row->setFrame({ line, y, width - 2 * line, kRewardsRowHeight });
            const double rowWidth = row->bounds().width();
            row->setImageEdgeInsets({ 0, rowWidth - pictureWidth - kAmexSideInset, 0, 0 });
            row->setTitleEdgeInsets({ 0, kRadioTitleLeftInset, row == m_usePointsButton ? kAmexUseTitleBottomInset : 0.0,
                pictureWidth + kAmexSideInset });
            row->setSelected(selected);
            row->setHidden(false);
        }
    } else {
        cardTitleLabel()->setFrame({ title.x(), title.y(), title.width(), kRewardsRowHeight });
        m_earnPointsButton->setHidden(true);
        m_usePointsButton->setHidden(true);
        // An empty path wipes the line left by an earlier choice layout while keeping the layer
        // for the next one.
        if (m_separator2)
            m_separator2->setPath(platform::Path {});
        m_rewardsLogoImageView->setFrame({ titleLeft, kAmexLogoTop, logoSize.width, logoSize.height });
        m_rewardsInfoLabel->setFrame({ titleLeft, m_rewardsLogoImageView->frame().maxY() + kAmexInfoGap,
            width - kAmexSideInset - titleLeft, infoHeight });
    }

    // The check mark and the warning stay on the first row.
    for (const auto& picture : { selectedImageView(), expiredImageView() }) {
        const auto frame = picture->frame();
        picture->setFrame({ frame.x(), firstRowMiddle - frame.height() / 2, frame.width(), frame.height() });
    }
}

// Holds the cell for the length of the call, since the delegate may cause the table to let go of
// it. shared_from_this() requires the cell to be owned by a shared_ptr. With the delegate gone the
// tap does nothing.
void RQAmexPaymentProfileCell::selectEarnPoints()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->paymentProfileCellRewardsPreferenceTypeSelected(*this, kRQRewardsPreferenceEarnPoints);
}

void RQAmexPaymentProfileCell::selectUsePoints()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->paymentProfileCellRewardsPreferenceTypeSelected(*this, kRQRewardsPreferenceUsePoints);
}

} // namespace rider
