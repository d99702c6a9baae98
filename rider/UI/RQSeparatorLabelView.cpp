#include "rider/UI/RQSeparatorLabelView.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"

namespace rider {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;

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
        separator->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(separator);
    }
    m_textLabel = platform::Label::create();
    m_textLabel->setBackgroundColor(platform::Color::clear());
    m_textLabel->setTextColor(RQColor::tavoBlack60());
    m_textLabel->setFont(RQFont::narrowNews12());
    m_textLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_textLabel);

    auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    auto constrain = [](const std::shared_ptr<platform::View>& a, LayoutAttribute attributeA,
                         const std::shared_ptr<platform::View>& b, LayoutAttribute attributeB, double constant) {
        return LayoutConstraint::create(a, attributeA, LayoutRelation::Equal, b, attributeB, 1, constant);
    };
    const double hairline = platform::Screen::main().hairlineWidth();
    const auto& left = m_leftSeparatorView;
    const auto& right = m_rightSeparatorView;
    const auto& label = m_textLabel;
    LayoutConstraint::activate({
        constrain(left, LayoutAttribute::Left, self, LayoutAttribute::Left, kSeparatorInset),
        constrain(left, LayoutAttribute::Right, label, LayoutAttribute::Left, -kSeparatorInset),
        constrain(left, LayoutAttribute::CenterY, label, LayoutAttribute::CenterY, 0),
        LayoutConstraint::create(left, LayoutAttribute::Height, LayoutRelation::Equal, hairline),
        constrain(right, LayoutAttribute::Left, label, LayoutAttribute::Right, kSeparatorInset),
        constrain(right, LayoutAttribute::Right, self, LayoutAttribute::Right, -kSeparatorInset),
        constrain(right, LayoutAttribute::CenterY, label, LayoutAttribute::CenterY, 0),
        LayoutConstraint::create(right, LayoutAttribute::Height, LayoutRelation::Equal, hairline),
        constrain(label, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX, 0),
        constrain(label, LayoutAttribute::Top, self, LayoutAttribute::Top, 0),
        constrain(label, LayoutAttribute::Bottom, self, LayoutAttribute::Bottom, 0),
    });
}

} // namespace rider
