/*
 * Draws a strip with a text label and a caret, and reports taps on it to a delegate. A transparent
 * flow of control runs through one covering tap button, whose touch events switch between the
 * pressed and normal looks and forward the tap. Layout works in two passes: layOutParts sets
 * widths and horizontal positions, then resize measures the text at the resulting label width and
 * sets heights. New text needs just the second pass, and m_resizing keeps the frame changes of
 * that pass from starting another layout.
 */
#include "rider/Messages/RQMessageMapViewButton.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <limits>

namespace rider {

namespace {

// The strip is this much taller than the text, the button this much taller again (its shadow).
constexpr double kStripExtraHeight = 16;
// Both extras are added to the text's height: a text 13 points high gives a strip of 29 and a
// button of 39. The strip sits at the top, which leaves 10 points below it for the shadow.
constexpr double kButtonExtraHeight = 26;
constexpr unsigned kPlainButtonStyle = 8;

std::shared_ptr<const platform::Image> caretImage(bool pressed)
{
    return platform::Image::named(pressed ? "messages_mapview_button_caret_down" : "messages_mapview_button_caret");
}

} // namespace

// Measures a throwaway label holding one letter. It must use the same font as m_textLabel in
// build, or this height no longer matches what resize computes for one line.
double RQMessageMapViewButton::height()
{
    auto line = platform::Label::create();
    line->setFont(RQFont::book11());
    line->setText("M");
    const double max = std::numeric_limits<double>::max();
    return line->sizeThatFits(platform::Size { max, max }).height + kButtonExtraHeight;
}

// The parts are built after construction, once a shared_ptr owns the button. An object made with
// the constructor alone has no parts, which setText and layoutSubviews rely on, so buttons should
// come from here.
std::shared_ptr<RQMessageMapViewButton> RQMessageMapViewButton::create(const platform::Rect& frame)
{
    auto button = std::make_shared<RQMessageMapViewButton>(frame);
    button->build();
    return button;
}

RQMessageMapViewButton::RQMessageMapViewButton(const platform::Rect& frame)
    : platform::Button(frame)
{
}

RQMessageMapViewButton::~RQMessageMapViewButton() = default;

void RQMessageMapViewButton::build()
{
    using namespace platform::AutoresizingMask;
    const double width = frame().width();

    m_containerView = platform::View::create(platform::Rect(kStripInset, 0, width - 2 * kStripInset, frame().height()));
    m_containerView->setBackgroundColor(RQColor::tavoBlack100());
    m_containerView->layer()->setShadowColor(platform::Color::black());
    m_containerView->layer()->setShadowOpacity(0.35);
    m_containerView->layer()->setShadowRadius(2);
    m_containerView->layer()->setShadowOffset(platform::Size { 0, 1 });
    addSubview(m_containerView);

    // Subview order matters here: the highlight goes in first so that the caret and label are
    // drawn over it, and the tap button goes in last so that it receives the touches for the whole
    // strip.
    m_touchDownBackgroundView = platform::View::create(m_containerView->bounds());
    m_touchDownBackgroundView->setAutoresizingMask(FlexibleHeight);
    m_touchDownBackgroundView->setBackgroundColor(RQColor::tavoAccentBlue120());
    m_touchDownBackgroundView->setHidden(true);
    m_containerView->addSubview(m_touchDownBackgroundView);

    m_arrowImageView = platform::ImageView::create(caretImage(false));
    m_arrowImageView->setAutoresizingMask(FlexibleTopMargin | FlexibleBottomMargin);
    m_containerView->addSubview(m_arrowImageView);

    m_textLabel = platform::Label::create();
    m_textLabel->setAutoresizingMask(FlexibleHeight);
    m_textLabel->setTextColor(RQColor::tavoGrey80());
    m_textLabel->setBackgroundColor(platform::Color::clear());
    m_textLabel->setFont(RQFont::book11());
    // Zero means no limit on lines, which lets resize grow the strip for long texts.
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setUserInteractionEnabled(false);
    m_containerView->addSubview(m_textLabel);

    m_tapButton = RQButton::buttonWithStyle(kPlainButtonStyle);
    m_tapButton->setFrame(m_containerView->bounds());
    m_tapButton->setAutoresizingMask(FlexibleHeight | FlexibleWidth);
    // Dragging back onto the strip brings the pressed look back, as a release there still counts
    // as a tap.
    m_tapButton->addTarget(this, &RQMessageMapViewButton::showPressedLook,
        platform::ControlEvent::TouchDown | platform::ControlEvent::TouchDragInside | platform::ControlEvent::TouchDragEnter);
    // These events cover the ways a touch can leave or end, so the pressed look does not stay
    // behind after a cancelled or abandoned touch.
    m_tapButton->addTarget(this, &RQMessageMapViewButton::showNormalLook,
        platform::ControlEvent::TouchDragOutside | platform::ControlEvent::TouchDragExit | platform::ControlEvent::TouchCancel
            | platform::ControlEvent::TouchUpInside | platform::ControlEvent::TouchUpOutside);
    m_tapButton->addTarget(this, &RQMessageMapViewButton::tapped, platform::ControlEvent::TouchUpInside);
    m_containerView->addSubview(m_tapButton);

    layOutParts();
}

void RQMessageMapViewButton::setText(std::string text)
{
    // m_text keeps the original spelling for text(); the capitals, made by the rules of the
    // current locale, go to the label alone.
    m_text = std::move(text);
    m_textLabel->setText(platform::Locale::current().uppercaseString(m_text));
    m_textLabel->setAccessibilityLabel(m_textLabel->text());
    // The tap button covers the label, so it carries the same accessibility text.
    m_tapButton->setAccessibilityLabel(m_textLabel->text());
    // The width has not changed, so fitting the height is enough; the label keeps the width from
    // the last layOutParts.
    resize();
}

void RQMessageMapViewButton::layoutSubviews()
{
    platform::Button::layoutSubviews();
    // resize sets this button's own frame, which can lead back here; without the check the two
    // would call each other again.
    if (!m_resizing)
        layOutParts();
}

// For a button 375 wide, the strip is 355. A caret 8 wide then starts at 355 - 10 - 8 = 337, and
// the label gets 337 - 20 = 317, ending 10 points before the caret.
void RQMessageMapViewButton::layOutParts()
{
    auto strip = m_containerView->frame();
    strip.origin = platform::Point { kStripInset, 0 };
    strip.size.width = frame().width() - 2 * kStripInset;
    m_containerView->setFrame(strip);
    auto highlight = m_touchDownBackgroundView->frame();
    highlight.size.width = strip.width();
    m_touchDownBackgroundView->setFrame(highlight);
    // Without a picture the size is zero, so the caret takes no room but its inset still does.
    const auto caretSize = m_arrowImageView->image() ? m_arrowImageView->image()->size() : platform::Size();
    const double caretX = strip.width() - kCaretInset - caretSize.width;
    m_arrowImageView->setFrame(
        platform::Rect(caretX, (strip.height() - caretSize.height) / 2, caretSize.width, caretSize.height));
    m_textLabel->setFrame(platform::Rect(
        kLabelInset, kLabelInset, caretX - 2 * kLabelInset, std::max(0.0, strip.height() - 2 * kLabelInset)));
    // Must come last, because the text's height depends on the label width set just above.
    resize();
}

// With the bottom edge at 600 and a text 26 high, the button becomes 52 high and moves to y 548,
// the strip becomes 42 high and the label starts at (42 - 26) / 2 = 8.
void RQMessageMapViewButton::resize()
{
    m_resizing = true;
    const double needed
        = m_textLabel->sizeThatFits(platform::Size { m_textLabel->frame().width(), std::numeric_limits<double>::max() }).height;
    auto own = frame();
    // Read before the height changes, since the new origin is worked out from this edge.
    const double bottom = own.maxY();
    own.size.height = needed + kButtonExtraHeight;
    own.origin.y = bottom - own.size.height;
    setFrame(own);
    auto strip = m_containerView->frame();
    strip.size.height = needed + kStripExtraHeight;
    m_containerView->setFrame(strip);
    // The label stays centred in the strip (10 points in from its top, as the strip's inset)
    // but as tall as its text: a label shorter than its lines would drop the last one.
    auto label = m_textLabel->frame();
    label.origin.y = (strip.height() - needed) / 2;
    label.size.height = needed;
    m_textLabel->setFrame(label);
    auto caret = m_arrowImageView->frame();
    caret.origin.y = (strip.height() - caret.height()) / 2;
    m_arrowImageView->setFrame(caret);
    m_resizing = false;
}

// Whatever is changed here has to be put back by showNormalLook, which also has to match the
// colours and picture set in build.
void RQMessageMapViewButton::showPressedLook()
{
    m_touchDownBackgroundView->setHidden(false);
    m_textLabel->setTextColor(platform::Color::white());
    m_arrowImageView->setImage(caretImage(true));
}

void RQMessageMapViewButton::showNormalLook()
{
    m_touchDownBackgroundView->setHidden(true);
    m_textLabel->setTextColor(RQColor::tavoGrey80());
    m_arrowImageView->setImage(caretImage(false));
}

void RQMessageMapViewButton::tapped()
{
    // The strong reference keeps the delegate alive during the call; if it is already gone, the
    // tap does nothing.
    if (auto d = delegate())
        d->messageMapViewButtonTouchUpInside(*this);
}

} // namespace rider
