/*
 * Stacks a logo, a notice, a phone number and a second notice, with constraints that run from the
 * view's top to its bottom so that the content decides the height. create() constructs the view
 * and then calls build(), which fills in the labels; layoutSubviews() relies on them and later
 * fits the notices' wrap width to the width the view is given.
 */
#include "rider/Payment/RQSetupPaytmAlertView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQWalletLabel.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace rider {

namespace {

using A = platform::LayoutAttribute;

// The wallet's name as the link notice spells it.
constexpr const char* kSetupPaytmWalletName = "PayTM";

} // namespace

std::shared_ptr<RQSetupPaytmAlertView> RQSetupPaytmAlertView::create(
    const std::string& mobileNumber, const platform::Rect& frame)
{
    auto view = std::make_shared<RQSetupPaytmAlertView>(frame);
    view->build(mobileNumber);
    return view;
}

// The labels stay null until build() has run, and layoutSubviews() uses them unchecked, so views
// have to come from create().
RQSetupPaytmAlertView::RQSetupPaytmAlertView(const platform::Rect& frame)
    : platform::View(frame)
{
}

RQSetupPaytmAlertView::~RQSetupPaytmAlertView() = default;

void RQSetupPaytmAlertView::build(const std::string& mobileNumber)
{
    const auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    auto logo = platform::ImageView::create(platform::Image::named("paytm_logo.png"));
    logo->setTranslatesAutoresizingMaskIntoConstraints(false);
    logo->setAccessibilityIdentifier("setupPaytm.logo");
    addSubview(logo);

    auto linkNotice = m_linkNoticeLabel = RQWalletLabel(RQFont::h6(), RQColor::tavoBlack60(), 2);
    linkNotice->setText(localized("wallet_link_notice", { kSetupPaytmWalletName }));
    addSubview(linkNotice);

    m_numberLabel = RQWalletLabel(RQFont::h1(), RQColor::blackColor(), 1);
    m_numberLabel->setText(mobileNumber);
    m_numberLabel->setAccessibilityIdentifier("setupPaytm.number");
    addSubview(m_numberLabel);

    auto createNotice = m_createNoticeLabel = RQWalletLabel(RQFont::h6(), RQColor::tavoBlack60(), 2);
    createNotice->setText(localized("wallet_create_notice"));
    addSubview(createNotice);

    // The last pin ties the lower notice to the view's bottom. Without it the chain would be open
    // and the height would no longer follow from the texts.
    platform::LayoutConstraint::activate({
        pin(logo, self, A::Top),
        pin(logo, self, A::CenterX),
        pin(linkNotice, A::Top, logo, A::Bottom, 20),
        pin(linkNotice, self, A::Left),
        pin(linkNotice, self, A::Right),
        pin(m_numberLabel, A::Top, linkNotice, A::Bottom, 10),
        pin(m_numberLabel, self, A::Left),
        pin(m_numberLabel, self, A::Right),
        pin(createNotice, A::Top, m_numberLabel, A::Bottom, 10),
        pin(createNotice, self, A::Left),
        pin(createNotice, self, A::Right),
        pin(createNotice, self, A::Bottom),
    });
}

// With a zero frame at creation the wrap width isn't known in build(), so it is set here. The
// number label is left out because it has a single line.
void RQSetupPaytmAlertView::layoutSubviews()
{
    const double width = bounds().width();
    bool changed = false;
    for (const auto& notice : { m_linkNoticeLabel, m_createNoticeLabel }) {
        // Only a new width is written and leads to another pass. At a steady 280 points the second
        // pass finds 280 in both labels and asks for nothing, which ends the cycle; an
        // unconditional request would repeat forever.
        if (notice->preferredMaxLayoutWidth() != width) {
            notice->setPreferredMaxLayoutWidth(width);
            changed = true;
        }
    }
    platform::View::layoutSubviews();
    // The notices' heights follow their new width in the next pass.
    if (changed)
        setNeedsLayout();
}

} // namespace rider
