/*
 * Shows a centred text label on a grey rounded ground, with its width driven by constraints and
 * its height by the intrinsic size. create() puts the label into the badge and asks for
 * constraints, and updateConstraints() then builds the two side pins and the vertical centring.
 * Both updateConstraints() and layoutSubviews() take the margin from textMargin(), so a text that
 * appears or vanishes later is picked up at the next layout.
 */
#include "rider/UI/RQBadgeView.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

namespace rider {

using platform::LayoutAttribute;
using platform::LayoutConstraint;

std::shared_ptr<RQBadgeView> RQBadgeView::create(const platform::Rect& frame)
{
    auto badge = std::make_shared<RQBadgeView>(frame);
    badge->addSubview(badge->m_textLabel);
    badge->setNeedsUpdateConstraints();
    return badge;
}

RQBadgeView::RQBadgeView(const platform::Rect& frame)
    : View(frame)
    , m_textLabel(platform::Label::create())
{
    setBackgroundColor(RQColor::tavoGrey120());
    layer()->setCornerRadius(2);
    m_textLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_textLabel->setFont(RQFont::h4());
    m_textLabel->setTextColor(RQColor::whiteColor());
    m_textLabel->setTextAlignment(platform::TextAlignment::Center);
    m_textLabel->setContentHuggingPriority(1000, platform::LayoutAxis::Horizontal);
}

RQBadgeView::~RQBadgeView() = default;

platform::Size RQBadgeView::intrinsicContentSize() const
{
    return { platform::kNoIntrinsicMetric, kHeight };
}

double RQBadgeView::textMargin() const
{
    return m_textLabel->text().empty() ? 0 : kTextMargin;
}

void RQBadgeView::updateConstraints()
{
    LayoutConstraint::deactivate(m_labelConstraints);
    const double margin = textMargin();
    auto self = sharedAs<View>();
    // layoutSubviews() finds the side margins by position, so the left pin must stay first and the
    // right pin second. The right pin names the badge before the label, which lets one positive
    // margin serve both sides: a label 20 wide gives 5 + 20 + 5 = 30.
    m_labelConstraints = {
        pin(m_textLabel, LayoutAttribute::Left, self, LayoutAttribute::Left, margin),
        pin(self, LayoutAttribute::Right, m_textLabel, LayoutAttribute::Right, margin),
        pin(m_textLabel, LayoutAttribute::CenterY, self, LayoutAttribute::CenterY),
    };
    LayoutConstraint::activate(m_labelConstraints);
    View::updateConstraints();
}

} // namespace rider

namespace rider {

void RQBadgeView::layoutSubviews()
{
    // The text may have come or gone since the constraints were made.
    if (m_labelConstraints.size() >= 2 && m_labelConstraints[0]->constant() != textMargin()) {
        // Changing the constants keeps the active constraints in place, and doing it before the
        // base call lets that layout work with the new margins.
        m_labelConstraints[0]->setConstant(textMargin());
        m_labelConstraints[1]->setConstant(textMargin());
    }
    View::layoutSubviews();
}

} // namespace rider
