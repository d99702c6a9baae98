/*
 * Builds a dimming overlay with a centred card and runs it from appearance to removal. The factory
 * creates the view and then its parts; show() puts it on the key window and animates it in, and a
 * tap leads to hide(), which takes it out once the fade has ended. Layout feeds the wrap width to
 * the labels, whose text in turn sets the card's height. Accessibility is told of a screen change
 * at both ends.
 */
#include "rider/UI/RQInfoView.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace rider {

using platform::LayoutAttribute;
using platform::LayoutConstraint;

namespace {

constexpr double kBackdropAlpha = 0.75;
constexpr double kStartScale = 0.7;

std::shared_ptr<platform::Label> makeCardLabel(const platform::Font& font, const platform::Color& color)
{
    auto label = platform::Label::create();
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    // Zero means no limit on lines, so long text makes the card taller instead of being cut.
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setBackgroundColor(RQColor::clearColor());
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace

std::shared_ptr<RQInfoView> RQInfoView::infoViewWithTitle(const std::string& title, const std::string& message)
{
    // Two steps, because buildParts() needs a shared pointer to the view for its constraints, and
    // none exists while the constructor runs.
    auto view = std::make_shared<RQInfoView>(Passkey());
    view->buildParts(title, message);
    return view;
}

RQInfoView::RQInfoView(Passkey)
{
    if (auto window = platform::Window::keyWindow())
        setFrame(window->bounds());
}

RQInfoView::~RQInfoView() = default;

void RQInfoView::buildParts(const std::string& title, const std::string& message)
{
    // The dimming is in the colour, not the view's alpha, which would fade the card too and which
    // show() and hide() animate.
    setBackgroundColor(RQColor::blackColor().withAlpha(kBackdropAlpha));

    m_containerView = platform::View::create();
    m_containerView->setBackgroundColor(RQColor::whiteColor());
    auto card = m_containerView->layer();
    card->setShadowColor(RQColor::blackColor());
    card->setShadowOpacity(0.35);
    card->setShadowRadius(4);
    card->setShadowOffset({ 0, 1.5 });
    card->setCornerRadius(2);
    m_containerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_containerView);

    m_titleLabel = makeCardLabel(RQFont::narrowMedium14(), RQColor::tavoBlack80());
    m_containerView->addSubview(m_titleLabel);
    m_messageLabel = makeCardLabel(RQFont::book12(), RQColor::tavoBlack60());
    m_containerView->addSubview(m_messageLabel);

    auto self = sharedAs<platform::View>();
    const auto& container = m_containerView;
    // No height is given: the chain from card top through title and message to card bottom fixes
    // it. Where the outer view comes first in a pin, the margin stays positive on the right and
    // bottom edges. The message hangs from the title's baseline, so the title's descenders reach
    // into that gap.
    LayoutConstraint::activate({
        pin(container, LayoutAttribute::Left, self, LayoutAttribute::Left, kCardSideMargin),
        pin(self, LayoutAttribute::Right, container, LayoutAttribute::Right, kCardSideMargin),
        pin(container, LayoutAttribute::CenterY, self, LayoutAttribute::CenterY),
        pin(m_titleLabel, LayoutAttribute::Left, container, LayoutAttribute::Left, kCardPadding),
        pin(container, LayoutAttribute::Right, m_titleLabel, LayoutAttribute::Right, kCardPadding),
        pin(m_titleLabel, LayoutAttribute::Top, container, LayoutAttribute::Top, kCardPadding),
        pin(m_messageLabel, LayoutAttribute::Left, m_titleLabel, LayoutAttribute::Left),
        pin(m_messageLabel, LayoutAttribute::Right, m_titleLabel, LayoutAttribute::Right),
        pin(m_messageLabel, LayoutAttribute::Top, m_titleLabel, LayoutAttribute::Baseline, kCardPadding),
        pin(container, LayoutAttribute::Bottom, m_messageLabel, LayoutAttribute::Bottom, kCardPadding),
    });

    // The setters write straight into the labels, so both must exist by now.
    setTitle(title);
    setMessage(message);

    m_tapRecognizer = platform::TapGestureRecognizer::create();
    m_tapRecognizer->addTarget(this, &RQInfoView::backgroundTapped);
    addGestureRecognizer(m_tapRecognizer);
}

// An overlay 320 wide leaves 320 - 2 * (18 + 16) = 252 for text, the same width the constraints
// give the labels. With an empty frame the sum is -68, which is raised to 0. The shadow comes last
// because it needs the card's new bounds.
void RQInfoView::layoutSubviews()
{
    // Multi-line labels size to their text only once they know the width they wrap at; the card's
    // width follows the overlay's, so the wrap width is known before the constraints are solved.
    const double textWidth = std::max(0.0, bounds().width() - 2 * (kCardSideMargin + kCardPadding));
    m_titleLabel->setPreferredMaxLayoutWidth(textWidth);
    m_messageLabel->setPreferredMaxLayoutWidth(textWidth);
    View::layoutSubviews();
    // A fixed shadow shape spares finding it from the card's pixels.
    m_containerView->layer()->setShadowPath(platform::Path::rect(m_containerView->bounds()));
}

void RQInfoView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    // This also runs when the view is added; only removal is announced here, while show()
    // announces the arrival.
    if (!superview())
        platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged);
}

void RQInfoView::show()
{
    auto window = platform::Window::keyWindow();
    if (!window)
        return;
    // From here the window holds the view, so a caller may drop its own pointer.
    window->addSubview(sharedAs<platform::View>());
    // Starting values for the animation, set on each call so that a view hidden earlier can be
    // shown again.
    m_containerView->setTransform(platform::AffineTransform::scale(kStartScale, kStartScale));
    setAlpha(0);
    auto weakSelf = weakAs<RQInfoView>();
    animate(true, defaultAnimationSpeed(),
        [this] {
            m_containerView->setTransform(platform::AffineTransform::identity());
            setAlpha(1);
        },
        [weakSelf](bool) {
            if (auto self = weakSelf.lock())
                platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, self->m_titleLabel);
        });
}

void RQInfoView::hide()
{
    auto weakSelf = weakAs<RQInfoView>();
    // Removal waits for the completion; done at once, it would leave no fade to see.
    animate(true, defaultAnimationSpeed(), [this] { setAlpha(0); },
        [weakSelf](bool) {
            if (auto self = weakSelf.lock())
                self->removeFromSuperview();
        });
}

void RQInfoView::setTitle(const std::string& title)
{
    // The comparison uses the text as given, since the capitals exist only in the label.
    if (title == m_title)
        return;
    m_title = title;
    m_titleLabel->setText(platform::Locale::current().uppercaseString(m_title));
    // A new text can change the card's height, and the shadow shape is renewed only in layout.
    setNeedsLayout();
}

void RQInfoView::setMessage(const std::string& message)
{
    if (message == m_message)
        return;
    m_message = message;
    m_messageLabel->setText(m_message);
    setNeedsLayout();
}

void RQInfoView::backgroundTapped(platform::GestureRecognizer&)
{
    hide();
}

} // namespace rider
