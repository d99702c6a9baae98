/*
 * Builds one window of sample views by hand, at fixed vertical positions and with widths taken
 * from the window's own width. makeWindow() has addHeader(), addCard() and addShapes() add their
 * subtrees, then lays the controls out below them and joins the button to a SampleRequestFlow. A
 * tap runs request(), which changes the status and spinner at once and leaves confirm() to run a
 * second later. In SampleField, focus changes and key input both end in update(), which redraws
 * the label from the stored text and the responder state. The field needs build() after
 * construction before it can show anything.
 */
#include "SampleTree.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <numbers>

namespace tavo::app {

using namespace platform;

namespace {

const Color kAccent = Color::fromHex(0x1FBAD6);
const Color kInk = Color::fromHex(0x22252A);
const Color kMuted = Color::fromHex(0x8A8F98);
const Color kPage = Color::fromHex(0xEFEFF4);

// A one-line field that shows what is typed while it is the first responder.
class SampleField final : public View, public KeyInput {
public:
    explicit SampleField(const Rect& frame)
        : View(frame)
    {
    }

    // Kept out of the constructor because shared_from_this() works only once a shared_ptr owns the
    // field; makeWindow() creates it with make_shared and then calls this. Call it once: a second
    // call would add another label and another recognizer.
    void build()
    {
        setBackgroundColor(Color::white());
        layer()->setCornerRadius(6);
        layer()->setBorderWidth(1);
        layer()->setBorderColor(kMuted.withAlpha(0.5));
        setAccessibilityIdentifier("sample.field");
        setIsAccessibilityElement(true);
        m_label = Label::create(bounds().insetBy(10, 0));
        m_label->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
        m_label->setFont(Font::system(15));
        addSubview(m_label);
        auto tap = TapGestureRecognizer::create();
        tap->addTarget(shared_from_this(),
            weakBlock(sharedAs<SampleField>(),
                [](SampleField& self, GestureRecognizer&) { self.becomeFirstResponder(); }));
        addGestureRecognizer(tap);
        update();
    }
    const std::string& text() const { return m_text; }

    // View
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override
    {
        // update() reads isFirstResponder(), so the base class has to change that state first; in
        // the other order the caret and border would show the previous state.
        bool became = View::becomeFirstResponder();
        update();
        return became;
    }
    bool resignFirstResponder() override
    {
        bool resigned = View::resignFirstResponder();
        update();
        return resigned;
    }
    // The typed text without the caret bar that update() puts in the label: "ab" here while the
    // screen shows "ab|".
    std::string accessibilityValue() const override { return m_text; }
    std::string accessibilityLabel() const override { return "Type here"; }

    // KeyInput
    bool hasText() const override { return !m_text.empty(); }
    void insertText(std::string_view text) override
    {
        m_text += text;
        update();
    }
    void deleteBackward() override
    {
        // Drop one whole UTF-8 character.
        while (!m_text.empty()) {
            unsigned char last = static_cast<unsigned char>(m_text.back());
            m_text.pop_back();
            // Bytes of the form 10xxxxxx continue a character, so the loop goes on until it has
            // removed one that is not. For "é" stored as C3 A9, A9 masks to 0x80 and the loop
            // continues, then C3 masks to 0xC0 and ends it. An accent stored as its own code point
            // takes a separate press.
            if ((last & 0xC0) != 0x80)
                break;
        }
        update();
    }

private:
    void update()
    {
        // Before build() there is no label to draw into; text inserted by then stays in m_text and
        // appears with the update() that ends build().
        if (!m_label)
            return;
        bool editing = isFirstResponder();
        // Empty and unfocused shows the prompt; focus replaces it with "|" even when there is no
        // text. The bar exists only in the label and never in m_text, so deleteBackward() cannot
        // remove it and text() does not return it.
        m_label->setText(m_text.empty() && !editing ? "Type here" : m_text + (editing ? "|" : ""));
        m_label->setTextColor(m_text.empty() && !editing ? kMuted : kInk);
        layer()->setBorderColor(editing ? kAccent : kMuted.withAlpha(0.5));
    }

    std::string m_text;
    std::shared_ptr<Label> m_label;
};

// What tapping "Request" does: the status says so and the spinner turns, and a second later the
// confirmation fades in.
class SampleRequestFlow final : public Object {
public:
    // The status and done labels have the same type, so swapping them still compiles but would
    // write "Requested" on the confirmation.
    SampleRequestFlow(std::shared_ptr<Label> status, std::shared_ptr<ActivityIndicatorView> spinner,
        std::shared_ptr<Label> done)
        : m_status(std::move(status))
        , m_spinner(std::move(spinner))
        , m_done(std::move(done))
    {
    }

    // Each call schedules its own confirm() and cancels none, so two taps within a second start
    // the fade from zero twice. The status keeps reading "Requested" afterwards, since confirm()
    // does not touch it.
    void request()
    {
        m_status->setText("Requested");
        m_spinner->startAnimating();
        dispatchAfterMain(std::chrono::seconds(1), weakMethod(this, &SampleRequestFlow::confirm));
    }

private:
    void confirm()
    {
        m_spinner->stopAnimating();
        // Made transparent before it is unhidden, so the label does not appear at full strength
        // ahead of the fade.
        m_done->setAlpha(0);
        m_done->setHidden(false);
        // The block copies the shared_ptr rather than capturing `this`, so it keeps the label
        // alive by itself and does not depend on the flow.
        Animation::animate(std::chrono::milliseconds(300), [done = m_done] { done->setAlpha(1); });
    }

    std::shared_ptr<Label> m_status;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    std::shared_ptr<Label> m_done;
};

// The drawing block borrows the arguments by reference, so this relies on Image::draw() running it
// before it returns.
std::shared_ptr<const Image> roundedImage(Size size, double radius, const Color& color)
{
    return Image::draw(size, 2, [&](Context& context) {
        context.fill(Path::roundedRect({ {}, size }, radius), color);
    });
}

std::shared_ptr<const Image> pinImage()
{
    return Image::draw({ 24, 24 }, 2, [](Context& context) {
        context.fill(Path::circle({ 12, 12 }, 11), Color::white());
        context.fill(Path::circle({ 12, 12 }, 6), Color::black());
    });
}

std::shared_ptr<Label> makeLabel(const Rect& frame, std::string text, const Font& font, const Color& color)
{
    auto label = Label::create(frame);
    label->setText(std::move(text));
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

void addHeader(Window& window, double width)
{
    auto header = View::create({ 0, 0, width, 64 });
    header->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    header->setAccessibilityIdentifier("sample.header");
    auto gradient = GradientLayer::create();
    gradient->setFrame(header->bounds());
    gradient->setColors({ Color::fromHex(0x2A3A4D), Color::fromHex(0x11181F) });
    // Added before the title's view so that the gradient lies behind the words.
    header->layer()->addSublayer(gradient);
    auto title
        = makeLabel({ 0, 20, width, 44 }, "Tavo", Font::system(17, FontWeight::Semibold), Color::white());
    title->setTextAlignment(TextAlignment::Center);
    title->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    title->setShadowColor(Color::black().withAlpha(0.5));
    title->setShadowOffset({ 0, 1 });
    header->addSubview(title);
    window.addSubview(header);
}

void addCard(Window& window, double width)
{
    auto card = View::create({ 16, 80, width - 32, 132 });
    card->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    card->setBackgroundColor(Color::white());
    auto layer = card->layer();
    layer->setCornerRadius(10);
    layer->setBorderWidth(1);
    layer->setBorderColor(Color::fromHex(0xD8DBE0));
    layer->setShadowOpacity(0.25);
    layer->setShadowRadius(6);
    layer->setShadowOffset({ 0, 3 });
    // The card's width less a 16-point margin on both sides. With a 320-point window the card is
    // 288 wide and this is 256: the note runs from 16 to 272, and the address, starting at 52 to
    // clear the pin, is 220 wide and ends at 272 too.
    double inner = card->bounds().width() - 32;

    auto pin = ImageView::create(pinImage());
    pin->setFrame({ 16, 16, 24, 24 });
    // The picture's white disc has radius 11 in a 24-point square, so this color shows as a thin
    // rim around it. The corner radius of 12 is half the side, which makes the background a
    // circle.
    pin->setBackgroundColor(kAccent);
    pin->layer()->setCornerRadius(12);
    card->addSubview(pin);
    card->addSubview(
        makeLabel({ 52, 12, inner - 36, 16 }, "PICKUP", Font::system(11, FontWeight::Medium), kMuted));
    auto address = makeLabel({ 52, 28, inner - 36, 20 },
        "350 Mission Street, between Fremont and First, San Francisco", Font::system(15), kInk);
    address->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    card->addSubview(address);
    auto note = makeLabel({ 16, 58, inner, 40 },
        "Your driver will meet you at the main entrance. Fares may be higher than usual while demand is "
        "high.",
        Font::system(13), kMuted);
    note->setNumberOfLines(2);
    note->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    card->addSubview(note);

    auto badge
        = makeLabel({ inner - 30, 102, 46, 20 }, "NEW", Font::system(11, FontWeight::Bold), Color::white());
    badge->setTextAlignment(TextAlignment::Center);
    badge->setBackgroundColor(Color::fromHex(0xE0475B));
    badge->layer()->setCornerRadius(4);
    badge->setTransform(AffineTransform::rotation(-8 * std::numbers::pi / 180));
    // Only the left margin gives way when the card widens, so the badge keeps its size and its
    // distance from the right edge.
    badge->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin);
    card->addSubview(badge);
    // Ends short of the badge: with an inner width of 256 it runs from 16 to 212, and the badge
    // starts at 226.
    auto fare = makeLabel(
        { 16, 104, inner - 60, 18 }, "Estimated fare $12-15", Font::system(13, FontWeight::Semibold), kInk);
    card->addSubview(fare);
    window.addSubview(card);
}

void addShapes(Window& window, double width)
{
    auto row = View::create({ 16, 228, width - 32, 64 });
    row->setAutoresizingMask(AutoresizingMask::FlexibleWidth);

    auto ring = ShapeLayer::create();
    ring->setFrame({ 0, 0, 64, 64 });
    // Radius 26 plus half of the 6-point line reaches 29, which leaves the stroke clear of the
    // 64-point frame's edge at 32.
    ring->setPath(Path::circle({ 32, 32 }, 26));
    ring->setFillColor(Color::clear());
    ring->setStrokeColor(kAccent);
    ring->setLineWidth(6);
    ring->setLineCap(LineCap::Round);
    // Draws the first 70 percent of the circle; the faint full circle of the track shows in the
    // remaining gap.
    ring->setStrokeEnd(0.7);
    auto track = ShapeLayer::create();
    track->setFrame({ 0, 0, 64, 64 });
    track->setPath(Path::circle({ 32, 32 }, 26));
    track->setFillColor(Color::clear());
    track->setStrokeColor(kMuted.withAlpha(0.25));
    track->setLineWidth(6);
    // The track goes in first so that the ring is drawn over it; both share the same circle and
    // line width.
    row->layer()->addSublayer(track);
    row->layer()->addSublayer(ring);

    // A gradient seen through a round mask.
    auto masked = View::create({ 80, 0, 64, 64 });
    auto radial = GradientLayer::create();
    radial->setFrame(masked->bounds());
    radial->setType(GradientLayer::Type::Radial);
    radial->setStartPoint({ 0.5, 0.5 });
    radial->setEndPoint({ 1, 1 });
    radial->setColors({ Color::fromHex(0xFFD36E), Color::fromHex(0xE0475B) });
    masked->layer()->addSublayer(radial);
    auto mask = ShapeLayer::create();
    mask->setFrame(masked->bounds());
    mask->setPath(Path::ellipse(masked->bounds()));
    masked->layer()->setMask(mask);
    row->addSubview(masked);

    // A stretchable picture, and a see-through square over it.
    auto stretched = ImageView::create();
    stretched->setFrame({ 160, 8, 120, 48 });
    // The 8-point insets match the corner radius, so stretching leaves the corners round. Of the
    // 24-point source only the middle 8 points stretch, here to 104 across and 32 down.
    stretched->setImage(
        roundedImage({ 24, 24 }, 8, Color::fromHex(0x5B6B7F))->resizableImage({ 8, 8, 8, 8 }));
    row->addSubview(stretched);
    // Spans 250 to 290 in the row while the picture ends at 280, so the square lies partly over
    // the picture and partly over the page.
    auto glass = View::create({ 250, 0, 40, 40 });
    glass->setBackgroundColor(kAccent);
    glass->setAlpha(0.5);
    glass->layer()->setBorderWidth(2);
    glass->layer()->setBorderColor(Color::white());
    row->addSubview(glass);
    window.addSubview(row);
}

} // namespace

// Vertical positions are absolute: the header ends at 64, the card spans 80 to 212 and the shapes
// 228 to 292, with the slider at 308. A change to one height means moving everything below it by
// hand.
std::shared_ptr<Window> SampleTree::makeWindow()
{
    auto window = Window::create();
    window->setBackgroundColor(kPage);
    double width = window->bounds().width();
    addHeader(*window, width);
    addCard(*window, width);
    addShapes(*window, width);

    auto slider = Slider::create({ 16, 308, width - 32, 31 });
    slider->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    slider->setValue(0.4);
    slider->setMinimumTrackTintColor(kAccent);
    slider->setAccessibilityIdentifier("sample.slider");
    window->addSubview(slider);

    auto progress = ProgressView::create({ 16, 352, width - 32, 2 });
    progress->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    progress->setProgressTintColor(kAccent);
    progress->setProgress(0.6);
    window->addSubview(progress);

    auto spinner = ActivityIndicatorView::create(ActivityIndicatorView::Style::Gray);
    spinner->setCenter({ width - 32, 380 });
    spinner->setAutoresizingMask(AutoresizingMask::FlexibleLeftMargin);
    window->addSubview(spinner);

    auto field = std::make_shared<SampleField>(Rect { 16, 400, width - 32, 40 });
    field->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    window->addSubview(field);
    field->build();

    auto status = makeLabel({ 16, 452, width - 32, 20 }, "Ready", Font::system(15), kInk);
    status->setAccessibilityIdentifier("sample.status");
    status->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    window->addSubview(status);

    auto request = Button::create({ 16, 484, width - 32, 48 });
    request->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    request->setAccessibilityIdentifier("sample.request");
    request->setTitle("Request");
    request->setTitleColor(Color::white().withAlpha(0.6), ControlState::Highlighted);
    request->titleLabel()->setFont(Font::system(17, FontWeight::Semibold));
    request->setBackgroundImage(roundedImage({ 24, 24 }, 8, kAccent)->resizableImage({ 8, 8, 8, 8 }));
    window->addSubview(request);

    auto done = makeLabel(
        { 16, 548, width - 32, 44 }, "Confirmed", Font::system(17, FontWeight::Semibold), Color::white());
    done->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    done->setTextAlignment(TextAlignment::Center);
    done->setBackgroundColor(Color::fromHex(0x2DBE60));
    done->layer()->setCornerRadius(8);
    done->setAccessibilityIdentifier("sample.done");
    // Stays hidden until the flow's confirm() reveals it.
    done->setHidden(true);
    window->addSubview(done);

    // The button's action owns the flow; the flow holds only the views it changes, so tearing the
    // window down ends the flow, and a confirmation still pending then does nothing.
    auto flow = std::make_shared<SampleRequestFlow>(status, spinner, done);
    request->addTarget(
        nullptr, [flow](Control&) { flow->request(); }, ControlEvent::TouchUpInside);

    // Comes last so that the window is first shown with its whole tree and the button's action in
    // place.
    window->makeKeyAndVisible();
    return window;
}

} // namespace tavo::app
