/*
 * Builds the alert's view tree once, fits it to its texts and buttons during layout, and fades it
 * in and out. The factory makes the tree first, because the texts and buttons go into views it
 * creates. Later changes to a text ask for a new layout, which places title, content, button row
 * and box in that order, each from the result of the one before. Layout also tags the buttons, and
 * that tag is the index a press carries through buttonPressed to the delegate and the closing
 * fade. The delegate is held weakly, so it is locked again at each point of use.
 */
#include "rider/UI/RQAlertView.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQKeyboardVisibilityProviderSeam.h"
#include "rider/UI/ViewAdditions.h"

#include <cmath>
#include <limits>

namespace rider {

using platform::Color;
using platform::Rect;
namespace Mask = platform::AutoresizingMask;

namespace {

constexpr double kBoxWidth = 250;
// The shadow picture's margin around the dark box.
constexpr double kShadowInset = 12;
constexpr double kSideInset = 12;
constexpr double kButtonHeight = 38;
constexpr double kButtonSpacing = 5;

std::shared_ptr<platform::Label> makeWhiteTextLabel(const platform::Font& font)
{
    auto label = std::make_shared<platform::Label>();
    label->setFont(font);
    label->setTextColor(RQColor::whiteColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    // Zero lifts the limit on lines, so a long text wraps and fittingHeight can report its full
    // height.
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setBackgroundColor(Color::clear());
    label->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleBottomMargin);
    return label;
}

// Measures at the width the label already has and leaves the height open, so the label's width
// must be right before the call.
double fittingHeight(const platform::Label& label)
{
    return label.sizeThatFits({ label.bounds().width(), std::numeric_limits<double>::max() }).height;
}

} // namespace

// MARK: - Button

std::shared_ptr<RQAlertViewButton> RQAlertViewButton::create(const Rect& frame, bool cancelButton)
{
    auto button = std::make_shared<RQAlertViewButton>();
    button->setFrame(frame);
    button->m_cancelButton = cancelButton;
    button->applyLook();
    return button;
}

void RQAlertViewButton::applyLook()
{
    setTitleColor(RQColor::tavoBlack80(), platform::ControlState::Normal);
    setTitleColor(RQColor::whiteColor(), platform::ControlState::Highlighted);
    titleLabel()->setFont(RQFont::narrowMedium13());
    titleLabel()->setAdjustsFontSizeToFitWidth(true);
    setContentEdgeInsets({ 0, 4, 0, 3 });
    auto layer = this->layer();
    layer->setMasksToBounds(true);
    layer->setCornerRadius(5);
    layer->setBorderColor(RQColor::whiteColor());
    layer->setBorderWidth(2);
    updateColors();
}

void RQAlertViewButton::setCancelButton(bool cancelButton)
{
    m_cancelButton = cancelButton;
    updateColors();
}

void RQAlertViewButton::stateDidChange()
{
    RQButton::stateDidChange();
    updateColors();
}

// The background sits on the layer, outside the per-state title colours, so it has to be set again
// on each state change. It is the counterpart of those colours: a dark title on grey normally, a
// white title on dark while highlighted.
void RQAlertViewButton::updateColors()
{
    layer()->setBackgroundColor(isHighlighted() ? RQColor::tavoBlack80() : RQColor::tavoGrey120());
}

// MARK: - Alert view

std::shared_ptr<RQAlertView> RQAlertView::alertViewWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& message)
{
    // The empty delegate means that a press on the single button closes the alert without asking
    // anyone.
    return create(title, message, {}, RQSharedLocalizationRider()->localizationForStringKey("ok"), {});
}

std::shared_ptr<RQAlertView> RQAlertView::create(const std::optional<std::string>& title,
    const std::optional<std::string>& message, std::weak_ptr<RQAlertViewDelegate> delegate,
    const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
{
    auto window = platform::Window::keyWindow();
    auto alert = std::make_shared<RQAlertView>(window ? window->bounds() : Rect {});
    // Has to come before the calls below: addButton needs the container view, and setTitle and
    // setMessage need their labels.
    alert->buildViewTree();
    if (cancelButtonTitle) {
        alert->addButton(*cancelButtonTitle, true);
        // The cancel button is added before the others, so its place in m_buttons is 0. Without
        // one the index stays at -1.
        alert->m_cancelButtonIndex = 0;
    }
    // Inside the loop the name title means a button's title and hides the parameter; setTitle
    // below gets the parameter again.
    for (const auto& title : otherButtonTitles)
        alert->addButton(title, false);
    alert->setTitle(title);
    alert->setMessage(message);
    alert->setDelegate(std::move(delegate));
    return alert;
}

RQAlertView::RQAlertView(const Rect& frame)
    : View(frame)
{
    setBackgroundColor(RQColor::whiteColor().withAlpha(0.5));
    // The vignette in draw() is computed from the bounds, so a new size needs a new drawing and
    // not a stretched old one.
    setContentMode(platform::ContentMode::Redraw);
}

// Defined here, where Json.h is included, because destroying the unique_ptr to Json needs the
// complete type.
RQAlertView::~RQAlertView() = default;

void RQAlertView::buildViewTree()
{
    const double width = bounds().width();
    const double height = bounds().height();

    m_shadowView = platform::ImageView::create(resizableImageNamed("loading_shadow", { 14, 14, 14, 14 }));
    // The box starts as a square, and layoutSubviews later changes its height around the centre
    // set here. In a window of 320 by 568 it starts at x 35 and y 99.4, so the centre is at about
    // y 224 and a box 141 high later begins near y 154.
    m_shadowView->setFrame({ (width - kBoxWidth) * 0.5, height * 0.175, kBoxWidth, kBoxWidth });
    alignFrame(*m_shadowView);
    // The buttons are descendants of this image view, so it has to take part in touch handling for
    // presses to reach them.
    m_shadowView->setUserInteractionEnabled(true);
    addSubview(m_shadowView);

    // The shadow margin leaves 250 - 2 * 12 = 226 points for the dark backing, the container and
    // the spinner's view. They are siblings, so showSpinner can fade the container while the
    // backing stays. The flexible sizes make them follow the box when layout changes its height.
    const Rect inner = m_shadowView->bounds().insetBy(kShadowInset, kShadowInset);
    auto backing = View::create(inner);
    backing->setBackgroundColor(RQColor::tavoBlack80());
    backing->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
    m_shadowView->addSubview(backing);

    m_containerView = View::create(inner);
    m_containerView->setBackgroundColor(Color::clear());
    m_containerView->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
    m_shadowView->addSubview(m_containerView);

    const double containerWidth = m_containerView->bounds().width();
    m_titleLabel = makeWhiteTextLabel(RQFont::narrowMedium14());
    // Only x and width last, 202 points out of 226; y and height are set anew by layoutSubviews.
    m_titleLabel->setFrame({ kSideInset, 20, containerWidth - 2 * kSideInset, 14 });
    m_containerView->addSubview(m_titleLabel);

    m_contentView = View::create({ kSideInset, m_titleLabel->frame().maxY(), containerWidth - 2 * kSideInset, 14 });
    m_containerView->addSubview(m_contentView);

    m_messageLabel = makeWhiteTextLabel(RQFont::book11());
    m_messageLabel->setFrame(m_contentView->bounds());
    m_contentView->addSubview(m_messageLabel);

    m_spinnerContainerView = View::create(inner);
    m_spinnerContainerView->setAutoresizingMask(backing->autoresizingMask());
    m_spinnerContainerView->setAlpha(0);
    m_shadowView->addSubview(m_spinnerContainerView);

    auto spinner = platform::ActivityIndicatorView::create(platform::ActivityIndicatorView::Style::White);
    spinner->setFrame({ (inner.width() - 40) / 2, (inner.height() - 40) / 2, 40, 40 });
    // With all four margins flexible the spinner stays in the middle while the box changes height.
    spinner->setAutoresizingMask(
        Mask::FlexibleLeftMargin | Mask::FlexibleRightMargin | Mask::FlexibleTopMargin | Mask::FlexibleBottomMargin);
    m_spinnerContainerView->addSubview(spinner);
    // The spinner turns from the start, unseen at alpha 0, so showSpinner only has to change
    // alphas.
    spinner->startAnimating();
}

void RQAlertView::addButton(const std::string& title, bool cancelButton)
{
    // The frame is a placeholder until layoutButtons sets the real one.
    auto button = RQAlertViewButton::create({ 0, 0, 100, 100 }, cancelButton);
    button->setTitle(title, platform::ControlState::Normal);
    // The tag is read at the time of the press, so a button moved by setCancelButtonIndex reports
    // its new place.
    button->addTarget(this, [](RQAlertView& self, platform::Control& sender) { self.buttonPressed(sender.tag()); },
        platform::ControlEvent::TouchUpInside);
    m_buttons.push_back(button);
    m_containerView->addSubview(button);
    setNeedsLayout();
}

void RQAlertView::setTitle(const std::optional<std::string>& title)
{
    // Compares with the title as it was given, since only the label holds the upper-cased form.
    if (title == m_title)
        return;
    m_title = title;
    m_titleLabel->setText(title ? platform::Locale::current().uppercaseString(*title) : std::string());
    setNeedsLayout();
}

void RQAlertView::setMessage(const std::optional<std::string>& message)
{
    if (message == m_message)
        return;
    m_message = message;
    m_messageLabel->setText(message.value_or(std::string()));
    setNeedsLayout();
}

// The shared null value lets this return a reference even when nothing was set.
const platform::Json& RQAlertView::userInfo() const
{
    static const platform::Json none;
    return m_userInfo ? *m_userInfo : none;
}

void RQAlertView::setUserInfo(const platform::Json& userInfo)
{
    // Stores a copy made before the old value is released. A reference obtained earlier from
    // userInfo() to the old value is no longer valid afterwards.
    m_userInfo = std::make_unique<platform::Json>(userInfo);
}

void RQAlertView::layoutSubviews()
{
    View::layoutSubviews();

    Rect titleFrame = m_titleLabel->frame();
    // A missing title and an empty one are treated alike: the label is hidden and takes no height.
    const bool hasTitle = !m_titleLabel->text().empty();
    titleFrame.origin.y = hasTitle ? 20 : 0;
    titleFrame.size.height = hasTitle ? fittingHeight(*m_titleLabel) : 0;
    m_titleLabel->setFrame(titleFrame);
    m_titleLabel->setHidden(!hasTitle);

    Rect contentFrame = m_contentView->frame();
    const double titleBottom = titleFrame.maxY();
    // A bottom of 0 occurs when there is no title, and the content then starts at 10. With a title
    // 14 high the bottom is 20 + 14 = 34 and the content starts at 39.
    contentFrame.origin.y = titleBottom == 0 ? 10 : titleBottom + 5;
    // Without a message the content view keeps the height it has, be it the initial 14 or one set
    // through contentView().
    if (m_message) {
        Rect messageFrame = m_messageLabel->frame();
        messageFrame.size.height = fittingHeight(*m_messageLabel);
        m_messageLabel->setFrame(messageFrame);
        contentFrame.size.height = messageFrame.height();
    }
    m_contentView->setFrame(contentFrame);

    // Needs the content frame set above, because the row hangs from its bottom edge.
    layoutButtons();

    // The box grows or shrinks around its centre.
    const double lastBottom = m_buttons.empty() ? m_contentView->frame().maxY() : m_buttons.back()->frame().maxY();
    Rect shadowBounds = m_shadowView->bounds();
    // lastBottom is in container coordinates, and the container is 24 points shorter than the box,
    // which leaves 12 points free under the last element. With a title and a message each 14 high,
    // the content ends at 53, the buttons at 53 + 14 + 38 = 105, and the box becomes 141 high.
    shadowBounds.size.height = lastBottom + 24 + kShadowInset;
    m_shadowView->setBounds(shadowBounds);
    alignFrame(*m_shadowView);
}

void RQAlertView::layoutButtons()
{
    const double n = static_cast<double>(m_buttons.size());
    // Two buttons get (226 - 24 - 5) / 2 = 98.5 points each, a single one gets 202. With no
    // buttons the division yields a value that is not used, as the loop does not run.
    const double width = (m_containerView->bounds().width() - 2 * kSideInset - kButtonSpacing * (n - 1)) / n;
    const double y = m_contentView->frame().maxY() + 14;
    double x = kSideInset;
    int index = 0;
    for (const auto& button : m_buttons) {
        button->setFrame({ x, y, width, kButtonHeight });
        alignFrame(*button);
        button->setTag(index++);
        // Continues from the frame as alignFrame left it, so the gap is measured from the button's
        // actual edge.
        x = button->frame().maxX() + kButtonSpacing;
    }
}

void RQAlertView::setCancelButtonIndex(int index)
{
    auto marked = std::find_if(m_buttons.begin(), m_buttons.end(), [](const auto& b) { return b->isCancelButton(); });
    // The check comes before any change, so a refused index leaves both the order and
    // m_cancelButtonIndex alone. Without a cancel button the index is stored unchecked and nothing
    // moves.
    if (marked != m_buttons.end() && (index < 0 || static_cast<std::size_t>(index) >= m_buttons.size())) {
        platform::logDiagnostic("RQAlertView: cancel button index " + std::to_string(index) + " is outside the "
            + std::to_string(m_buttons.size()) + " buttons; the buttons stay as they were");
        return;
    }
    m_cancelButtonIndex = index;
    if (marked != m_buttons.end()) {
        // Keeps the button alive across the erase, which also invalidates the iterator. The index
        // counts in the final order: moving Cancel in [Cancel, A, B] to 2 leaves [A, B], and
        // inserting at 2 gives [A, B, Cancel].
        auto cancel = *marked;
        m_buttons.erase(marked);
        m_buttons.insert(m_buttons.begin() + index, cancel);
    }
    // Runs at once and not with the next layout pass, so the tags match the new order immediately.
    layoutButtons();
}

void RQAlertView::show()
{
    auto window = platform::Window::keyWindow();
    if (!window) {
        platform::logDiagnostic("RQAlertView: no key window to show the alert on");
        return;
    }
    const auto& keyboardVisible = RQKeyboardVisibilityProviderSeam::shared().keyboardVisible;
    // The seam may be unset, so it is tested before it is called.
    if (keyboardVisible && keyboardVisible() && platform::Screen::main().size().height != 568) {
        Rect frame = m_shadowView->frame();
        frame.origin.y -= kKeyboardLift;
        m_shadowView->setFrame(frame);
    }

    // The starting state, small and transparent, is set outside the animation; the block below
    // then leads to full size and opacity. The lift above is applied first, while the frame is
    // still that of the unscaled box.
    m_shadowView->setTransform(platform::AffineTransform::scale(0.7, 0.7));
    setAlpha(0);
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseOut;
    platform::Animation::animate(
        kAnimationDuration, {}, options,
        [&] {
            m_shadowView->setTransform(platform::AffineTransform::identity());
            setAlpha(1);
        },
        platform::weakBlock(this, [](RQAlertView& self, bool) {
            platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, self.m_titleLabel);
        }));
    window->addSubview(sharedAs<RQAlertView>());
}

void RQAlertView::showSpinner()
{
    platform::Animation::animate(kAnimationDuration, [&] {
        // Title, content and buttons all live in the container, so one alpha hides them together.
        m_containerView->setAlpha(0);
        m_spinnerContainerView->setAlpha(1);
    });
}

void RQAlertView::hide()
{
    hideWithButtonAtIndex(kHiddenButtonIndex);
}

void RQAlertView::buttonPressed(int index)
{
    // One strong reference covers both calls, so the delegate that was asked is also the one told
    // about the press. The press is reported even when the delegate keeps the alert open.
    auto delegate = m_delegate.lock();
    const bool close = !delegate || delegate->alertViewShouldHideAfterTouchUpInsideOfButton(*this, index);
    if (close)
        hideWithButtonAtIndex(index);
    if (delegate)
        delegate->alertViewClickedButtonAtIndex(*this, index);
}

void RQAlertView::hideWithButtonAtIndex(int index)
{
    // The window holds the view until the fade has ended.
    platform::Animation::animate(kAnimationDuration, [&] { setAlpha(0); },
        platform::weakBlock(this, [index](RQAlertView& self, bool) {
            // Locked again when the fade ends, so a delegate gone by then is not called. The view
            // is removed last, since the window may be its last owner.
            if (auto delegate = self.m_delegate.lock())
                delegate->alertViewDidDismissWithButtonIndex(self, index);
            self.removeFromSuperview();
        }));
}

void RQAlertView::didMoveToWindow()
{
    View::didMoveToWindow();
    // Reached with no window after removal, when assistive technology has to look at the screen
    // below again.
    if (!window())
        platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged);
}

void RQAlertView::draw(platform::Context& context, const Rect& rect)
{
    // Darkens the corners of the white backdrop.
    const platform::Point center = bounds().center();
    // Half the diagonal, so the gradient ends exactly in the corners. For 320 by 568 that is about
    // 326 points, and the darkening starts at 0.4 of it, about 130 points from the centre.
    const double radius = std::sqrt(std::pow(bounds().width() / 2, 2) + std::pow(bounds().height() / 2, 2));
    platform::Gradient vignette { { { 0.4, Color::black().withAlpha(0) }, { 1.0, Color::black().withAlpha(0.35) } } };
    context.drawRadialGradient(vignette, center, 0, center, radius);
    (void)rect;
}

} // namespace rider
