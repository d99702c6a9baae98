/*
 * Builds a caption with a line on either side and leaves their placement to constraints. create()
 * makes the shared view first, then buildParts() adds the three subviews and ties them together.
 * The caption is the anchor: it is centred in the view, and each line stretches between it and a
 * side edge, so a longer text shortens both lines.
 */
#include "rider/UI/RQSeparatorLabelView.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"

namespace rider {

using platform::LayoutAttribute;
using platform::LayoutConstraint;

namespace {
constexpr double kSeparatorInset = 10;
} // namespace

std::shared_ptr<RQSeparatorLabelView> RQSeparatorLabelView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQSeparatorLabelView>(Passkey(), frame);
    view->buildParts();
    return view;
}

RQSeparatorLabelView::RQSeparatorLabelView(Passkey, const platform::Rect& frame)
    : View(frame)
{
}

RQSeparatorLabelView::~RQSeparatorLabelView() = default;

void RQSeparatorLabelView::buildParts()
{
    m_leftSeparatorView = platform::View::create();
    m_rightSeparatorView = platform::View::create();
    for (const auto& separator : { m_leftSeparatorView, m_rightSeparatorView }) {
        separator->setBackgroundColor(RQColor::tavoGrey80());
        // Without this, the constraints derived from the autoresizing mask would compete with the
        // explicit ones below.
        separator->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(separator);
    }
    m_textLabel = platform::Label::create();
    m_textLabel->setBackgroundColor(platform::Color::clear());
    m_textLabel->setTextColor(RQColor::tavoBlack60());
    m_textLabel->setFont(RQFont::narrowNews12());
    m_textLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_textLabel);

    // The pins take a shared pointer to the view, so this works only once create() has one.
    auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    const double hairline = platform::Screen::main().hairlineWidth();
    const auto& left = m_leftSeparatorView;
    const auto& right = m_rightSeparatorView;
    const auto& label = m_textLabel;
    LayoutConstraint::activate({
        pin(left, LayoutAttribute::Left, self, LayoutAttribute::Left, kSeparatorInset),
        pin(left, LayoutAttribute::Right, label, LayoutAttribute::Left, -kSeparatorInset),
        pin(left, LayoutAttribute::CenterY, label, LayoutAttribute::CenterY),
        pin(left, LayoutAttribute::Height, hairline),
        pin(right, LayoutAttribute::Left, label, LayoutAttribute::Right, kSeparatorInset),
        pin(right, LayoutAttribute::Right, self, LayoutAttribute::Right, -kSeparatorInset),
        pin(right, LayoutAttribute::CenterY, label, LayoutAttribute::CenterY),
        pin(right, LayoutAttribute::Height, hairline),
        pin(label, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX),
        pin(label, LayoutAttribute::Top, self, LayoutAttribute::Top),
        pin(label, LayoutAttribute::Bottom, self, LayoutAttribute::Bottom),
    });
}

} // namespace rider
