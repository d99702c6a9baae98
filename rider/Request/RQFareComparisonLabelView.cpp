/*
 * Stacks a small caption over a larger value, both centred, and can replace the value with a
 * cross-fade. A second value label shares the first one's frame and is invisible outside a fade:
 * the new text fades in on it, then is handed to the first label. A generation counter, shared by
 * the setter and the fade's completion, keeps a completion from overwriting text set after its
 * fade began.
 */
#include "rider/Request/RQFareComparisonLabelView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include <algorithm>

namespace rider {

namespace {

constexpr double kFareLabelTypeSize = 8;
constexpr double kFareLabelInfoSize = 12;
constexpr double kFareLabelLineGap = 2;

} // namespace

std::shared_ptr<platform::Label> RQFareComparisonLabelView::labelWithFontSize(
    double size, const std::string& text, const platform::Color& colour)
{
    auto label = platform::Label::create();
    label->setTextColor(colour);
    label->setText(text);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(RQFont::bookWithFontSize(size));
    return label;
}

std::shared_ptr<RQFareComparisonLabelView> RQFareComparisonLabelView::create()
{
    // The labels exist only after build(); a view made with the constructor alone has null ones.
    auto view = std::make_shared<RQFareComparisonLabelView>();
    view->build();
    return view;
}

RQFareComparisonLabelView::RQFareComparisonLabelView() = default;

RQFareComparisonLabelView::~RQFareComparisonLabelView() = default;

void RQFareComparisonLabelView::build()
{
    m_typeLabel = labelWithFontSize(kFareLabelTypeSize, "", RQColor::tavoBlack80());
    m_infoLabel = labelWithFontSize(kFareLabelInfoSize, "", RQColor::tavoBlack95());
    // Same size and colour as the value label, so the hand-over at the end of a fade does not
    // show.
    m_labelForCrossfade = labelWithFontSize(kFareLabelInfoSize, "", RQColor::tavoBlack95());
    m_labelForCrossfade->setAlpha(0);
    m_containerView = platform::View::create();
    m_containerView->addSubview(m_typeLabel);
    m_containerView->addSubview(m_infoLabel);
    m_containerView->addSubview(m_labelForCrossfade);
    addSubview(m_containerView);
}

platform::Size RQFareComparisonLabelView::intrinsicContentSize() const
{
    return { -1, kIntrinsicHeight };
}

void RQFareComparisonLabelView::layoutSubviews()
{
    View::layoutSubviews();
    const auto b = bounds();
    const double width = std::max(0.0, b.width() - 2 * kInset);
    const auto type = m_typeLabel->sizeThatFits({ width, 1000 });
    const auto info = m_infoLabel->sizeThatFits({ width, 1000 });
    // Caption, gap and value are centred as one block: heights of 10 and 14 make 26, which starts
    // at y = 37 in a view 100 high.
    const double height = type.height + kFareLabelLineGap + info.height;
    m_containerView->setFrame({ kInset, (b.height() - height) / 2, width, height });
    m_typeLabel->setFrame({ 0, 0, width, type.height });
    m_infoLabel->setFrame({ 0, type.height + kFareLabelLineGap, width, info.height });
    m_labelForCrossfade->setFrame(m_infoLabel->frame());
    alignFrame(*m_containerView);
}

void RQFareComparisonLabelView::setTypeText(const std::string& text)
{
    m_typeLabel->setText(text);
    setNeedsLayout();
}

void RQFareComparisonLabelView::setInformationText(const std::string& text, bool animated)
{
    if (m_infoLabel->text() == text)
        return;
    // Makes the completion of a fade still running stale, whether the new text fades or not.
    ++m_crossFadeGeneration;
    if (animated && platform::Animation::areAnimationsEnabled()) {
        crossFadeLabel(text);
        return;
    }
    m_infoLabel->setText(text);
    // Undoes the alphas of an unfinished fade, whose completion will now return early.
    m_infoLabel->setAlpha(1);
    m_labelForCrossfade->setAlpha(0);
    setNeedsLayout();
}

void RQFareComparisonLabelView::crossFadeLabel(const std::string& text)
{
    m_labelForCrossfade->setFrame(m_infoLabel->frame());
    m_labelForCrossfade->setText(text);
    m_labelForCrossfade->setAlpha(0);
    // Taken after the increment: if this fade holds 1 and another text raises the counter to 2,
    // this completion does nothing.
    const unsigned generation = m_crossFadeGeneration;
    platform::Animation::animate(defaultAnimationSpeed(),
        [this] {
            m_infoLabel->setAlpha(0);
            m_labelForCrossfade->setAlpha(1);
        },
        [weak = weakAs<RQFareComparisonLabelView>(), text, generation](bool) {
            // The weak reference lets the view go away while a fade is pending.
            auto self = weak.lock();
            if (!self || self->m_crossFadeGeneration != generation)
                return;
            // setInformationText compares against this label, so it must end up holding the new
            // text.
            self->m_infoLabel->setText(text);
            self->m_infoLabel->setAlpha(1);
            self->m_labelForCrossfade->setAlpha(0);
        });
}

} // namespace rider
