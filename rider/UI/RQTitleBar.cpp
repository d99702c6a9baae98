/*
 * Builds and runs a title bar whose parts are placed by hand for a given width. create()
 * constructs the bar and then calls build(), which makes the subviews, places them with
 * layOutPartsForWidth() and ends in reset(), the same blank state a screen can return to later.
 * Two title labels lie on top of each other so that an animated change can fade the old text out
 * before the new one comes in. Button taps go to a weakly held delegate, while a double tap on the
 * logo is broadcast as a notification.
 */
#include "rider/UI/RQTitleBar.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>
#include <initializer_list>

namespace rider {

namespace {

using namespace std::chrono_literals;

constexpr double kContentHeight = 44;
constexpr double kTopInset = platform::StatusBar::kHeight;
constexpr double kButtonWidth = 60;
// Four points more than a button's width, so the title stays clear of both buttons; on a bar 320
// wide it gets 320 - 2 * 64 = 192 points.
constexpr double kTitleInset = 64;
constexpr platform::Duration kFadeDuration = 300ms;
constexpr unsigned kButtonStates[] = { platform::ControlState::Normal, platform::ControlState::Highlighted,
    platform::ControlState::Disabled };

void resetButton(RQButton& button)
{
    for (unsigned state : kButtonStates)
        button.setTitle(std::nullopt, state);
    button.setEnabled(true);
    button.setAccessibilityLabel(std::nullopt);
    button.setAccessibilityHint({});
}

void imitateButton(RQButton& button, const RQButton& model)
{
    for (unsigned state : kButtonStates) {
        button.setTitle(model.titleForState(state), state);
        button.setTitleColor(model.titleColorForState(state), state);
    }
    for (unsigned state : { platform::ControlState::Normal, platform::ControlState::Highlighted })
        button.setBackgroundImage(model.backgroundImageForState(state), state);
}

} // namespace

double RQTitleBar::height()
{
    return kTopInset + kContentHeight;
}

std::shared_ptr<RQTitleBar> RQTitleBar::create(const platform::Rect& frame)
{
    return create(frame, platform::Image::named("titlebar_tavo"));
}

std::shared_ptr<RQTitleBar> RQTitleBar::create(
    const platform::Rect& frame, std::shared_ptr<const platform::Image> logoImage)
{
    // The constructor ignores the image; build() is what uses it. A bar constructed without
    // build() has no subviews and no buttons.
    auto bar = std::make_shared<RQTitleBar>(frame, logoImage);
    bar->build(std::move(logoImage));
    return bar;
}

RQTitleBar::RQTitleBar(const platform::Rect& frame, std::shared_ptr<const platform::Image>)
    : View({ frame.origin, { frame.width(), height() } })
    , m_bottomLine(platform::View::create())
    , m_logoView(platform::View::create())
    , m_titleLabel(platform::Label::create())
    , m_fakeTitleLabel(platform::Label::create())
{
}

RQTitleBar::~RQTitleBar() = default;

void RQTitleBar::build(std::shared_ptr<const platform::Image> logoImage)
{
    m_bottomLine->setBackgroundColor(RQColor::blackColor());
    m_bottomLine->setAlpha(0.15);
    addSubview(m_bottomLine);

    // The size has to be read before the image is moved into the layer below. Without an image the
    // logo view is simply zero-sized.
    const platform::Size logoSize = logoImage ? logoImage->size() : platform::Size {};
    m_logoView->layer()->setContents(std::move(logoImage));
    m_logoView->setFrame({ 0, 0, logoSize.width, logoSize.height });
    m_logoView->setAlpha(0);
    auto doubleTap = platform::TapGestureRecognizer::create();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addTarget(this, &RQTitleBar::logoDoubleTapped);
    m_logoView->addGestureRecognizer(doubleTap);
    addSubview(m_logoView);

    const auto font = RQFont::navBarText();
    for (const auto& label : { m_titleLabel, m_fakeTitleLabel }) {
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setFont(font);
        label->setTextColor(RQColor::tavoBlack80());
        label->setBackgroundColor(RQColor::clearColor());
        addSubview(label);
    }
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumScaleFactor(0.5);

    auto makeButton = [&](double x, void (RQTitleBar::*action)()) {
        auto button = RQButton::buttonWithStyle(kButtonStyle);
        button->setFrame({ x, kTopInset, kButtonWidth, kContentHeight });
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setMinimumScaleFactor(0.7);
        button->addTarget(this, action, platform::ControlEvent::TouchUpInside);
        addSubview(button);
        return button;
    };
    // Both buttons start at x = 0; layOutPartsForWidth() then moves the right one to the far edge,
    // and the left one stays.
    m_leftButton = makeButton(0, &RQTitleBar::leftTapped);
    m_rightButton = makeButton(0, &RQTitleBar::rightTapped);

    // Placement reads the logo's size, the title font and the right button, so all of them must
    // exist by now. reset() comes last because it works on the finished parts.
    layOutPartsForWidth(frame().width());
    setBackgroundSchema(kBackgroundSchemaPicture);
    reset();
}

void RQTitleBar::layOutPartsForWidth(double width)
{
    m_partsWidth = width;
    const double barHeight = height();
    const platform::Size logoSize = m_logoView->frame().size;
    // Centres the logo in the area below the status-bar strip, not in the whole bar. With a height
    // of 64, an inset of 20 and a logo 24 high, y is (64 - 24 + 20) / 2 = 30, which leaves 10
    // points above and below it within the lower 44.
    m_logoView->setFrame({ (width - logoSize.width) / 2, (barHeight - logoSize.height + kTopInset) / 2,
        logoSize.width, logoSize.height });
    alignFrame(*m_logoView);

    const double lineHeight = std::ceil(m_titleLabel->font().lineHeight());
    const platform::Rect titleFrame { kTitleInset, (barHeight + kTopInset - lineHeight) / 2,
        width - 2 * kTitleInset, lineHeight };
    m_titleLabel->setFrame(titleFrame);
    m_fakeTitleLabel->setFrame(titleFrame);

    if (auto right = rightButton())
        right->setFrame({ width - kButtonWidth, kTopInset, kButtonWidth, kContentHeight });
}

void RQTitleBar::reset()
{
    setHidden(false);
    m_delegate.reset();
    if (auto left = leftButton()) {
        resetButton(*left);
        setLeftButtonVisible(false);
        left->setStyle(kButtonStyle);
    }
    if (auto right = rightButton()) {
        resetButton(*right);
        setRightButtonVisible(false);
        right->setStyle(kButtonStyle);
    }
    setTitle({}, false);
    setShowTavoLogo(false, false);
}

// The delegate, the background schema and the pictures set on the buttons with setImage() remain
// this bar's own, so taps still reach whoever this bar reports to.
void RQTitleBar::imitate(const RQTitleBar* other)
{
    if (!other)
        return;
    auto left = leftButton();
    auto right = rightButton();
    auto otherLeft = other->leftButton();
    auto otherRight = other->rightButton();
    if (left && otherLeft)
        imitateButton(*left, *otherLeft);
    if (right && otherRight)
        imitateButton(*right, *otherRight);
    setLeftButtonVisible(other->leftButtonVisible());
    setRightButtonVisible(other->rightButtonVisible());
    if (left && otherLeft)
        left->setEnabled(otherLeft->isEnabled());
    if (right && otherRight)
        right->setEnabled(otherRight->isEnabled());
    setTitle(other->title(), false);
    setShowTavoLogo(other->showTavoLogo(), false);
}

void RQTitleBar::setTitle(const std::string& title, bool animated)
{
    // The outgoing text must be copied before m_title is overwritten, or the new title would fade
    // out and then in again.
    m_fakeTitleLabel->setText(m_title);
    m_title = title;
    m_titleLabel->setText(title);
    // Unanimated changes count too, so they also call off a fade-in that is still waiting. If
    // change 5 is fading out when change 6 arrives, the completion of 5 compares 5 with 6 and
    // leaves the labels alone.
    const auto change = ++m_titleChanges;
    if (!animated) {
        platform::Animation::performWithoutAnimation([&] {
            m_titleLabel->setAlpha(1);
            m_fakeTitleLabel->setAlpha(0);
        });
        return;
    }
    // Puts the old text in full view and hides the new one at once, as the starting point of the
    // fade below.
    platform::Animation::performWithoutAnimation([&] {
        m_titleLabel->setAlpha(0);
        m_fakeTitleLabel->setAlpha(1);
    });
    // The completion runs after the fade-out and must not keep the bar alive until then, so it
    // holds the bar weakly and does nothing if it has gone.
    std::weak_ptr<RQTitleBar> weakSelf = sharedAs<RQTitleBar>();
    platform::Animation::animate(kFadeDuration, [&] { m_fakeTitleLabel->setAlpha(0); }, [weakSelf, change](bool) {
        auto self = weakSelf.lock();
        if (!self || self->m_titleChanges != change)
            return;
        platform::Animation::animate(kFadeDuration, [&] { self->m_titleLabel->setAlpha(1); });
    });
}

void RQTitleBar::setShowTavoLogo(bool show, bool animated)
{
    m_showTavoLogo = show;
    animate(animated, kFadeDuration, [&] { m_logoView->setAlpha(show ? 1 : 0); });
}

void RQTitleBar::setBackgroundSchema(int schema)
{
    m_backgroundSchema = schema;
    // Each schema also undoes the other: the picture needs a clear colour, and white has to drop
    // the layer's picture.
    if (schema == kBackgroundSchemaPicture) {
        setBackgroundColor(RQColor::clearColor());
        layer()->setContents(platform::Image::named("titlebar_background"));
    } else if (schema == kBackgroundSchemaWhite) {
        setBackgroundColor(RQColor::whiteColor());
        layer()->setContents(nullptr);
    }
}

void RQTitleBar::setLeftButtonVisible(bool visible)
{
    // The flag is stored even if the button no longer exists, so the getter reports the last
    // request.
    m_leftButtonVisible = visible;
    if (auto button = leftButton())
        button->setAlpha(visible ? 1 : 0);
}

void RQTitleBar::setRightButtonVisible(bool visible)
{
    m_rightButtonVisible = visible;
    if (auto button = rightButton())
        button->setAlpha(visible ? 1 : 0);
}

platform::EdgeInsets RQTitleBar::alignmentRectInsets() const
{
    return { kTopInset, 0, 0, 0 };
}

void RQTitleBar::layoutSubviews()
{
    View::layoutSubviews();
    // The line's y equals the bar's height, so it lies outside the bar's bounds; clipping the bar
    // to its bounds would hide it.
    m_bottomLine->setFrame({ 0, frame().height(), frame().width(), shadowHeight() });
}

void RQTitleBar::leftTapped()
{
    // The delegate is held weakly: with none set, or after it has been destroyed, the tap has no
    // effect.
    if (auto delegate = m_delegate.lock())
        delegate->leftTitleBarButtonTouchUpInside(*this);
}

void RQTitleBar::rightTapped()
{
    if (auto delegate = m_delegate.lock())
        delegate->rightTitleBarButtonTouchUpInside(*this);
}

void RQTitleBar::logoDoubleTapped()
{
    platform::NotificationCenter::defaultCenter().post(kRQEasterEggNotification, sharedAs<platform::Object>());
}

} // namespace rider
