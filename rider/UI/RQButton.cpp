/*
 * Turns a style number into a button's complete look and keeps that look in step with the button's
 * state. RQButtonStyleRowForStyle() fills a row of per-state colours, gradients, pictures and
 * metrics with the small helpers above it. setStyle() hands the row to applyStyleRow(), which
 * passes titles and pictures to the platform button and stores fills, gradients and border colours
 * here. updateBackgroundAndBorder() then shows the stored entries of the current visual state, and
 * runs again after each state change. Gradient frames follow the layer's size through
 * frameGradients().
 */
#include "rider/UI/RQButton.h"

#include "platform/graphics/Image.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "rider/Models/RQException.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include <initializer_list>

namespace rider {

using platform::Color;
using platform::EdgeInsets;
using platform::GradientLayer;
using platform::Rect;
using State = RQButtonVisualState;

namespace {

// The platform's control state of each visual state, for its per-state tables.
constexpr std::array<unsigned, kRQButtonVisualStateCount> kControlStates {
    platform::ControlState::Normal,
    platform::ControlState::Highlighted,
    platform::ControlState::Selected,
    platform::ControlState::Selected | platform::ControlState::Highlighted,
    platform::ControlState::Disabled,
    platform::ControlState::Disabled | platform::ControlState::Selected,
};

template <class T>
void put(RQButtonStyleRow::PerState<T>& slots, std::initializer_list<State> states, const T& value)
{
    // The enum value is the slot number, so the states' values have to run from 0 and stay below
    // the number of slots. States not in the list keep what they had, which lets a later call add
    // to or replace an earlier one.
    for (State s : states)
        slots[static_cast<std::size_t>(s)] = value;
}

void putColor(RQButtonStyleRow::PerState<std::optional<Color>>& slots, std::initializer_list<State> states,
    const Color& color)
{
    // The colour is wrapped by hand because put() deduces T from both the slots and the value; a
    // bare Color would conflict with the slots' optional<Color> and not compile.
    put(slots, states, std::optional<Color>(color));
}

void putGradient(RQButtonStyleRow& row, std::initializer_list<State> states, double cornerRadius,
    const Rect& frame, const Color& top, const Color& bottom)
{
    // Each state has a layer of its own: a layer shows in one place only.
    for (State s : states)
        row.gradients[static_cast<std::size_t>(s)]
            = RQButton::gradientWithCornerRadius(cornerRadius, frame, { top, bottom });
}

std::shared_ptr<const platform::Image> stretched(std::string_view name, double leftCap, double topCap)
{
    auto image = platform::Image::named(name);
    // A missing picture gives null, which ends up as an empty picture slot in the row.
    if (!image)
        return nullptr;
    // A left cap L and a top cap T leave one stretching pixel column and row: the caps on the
    // other sides are what remains of the picture.
    auto size = image->size();
    // The stretching column is one pixel, not one point: at scale 2 it is 0.5 points wide. A
    // picture 50 points wide with a left cap of 42 therefore gets a right cap of 50 - 42 - 0.5 =
    // 7.5.
    double onePoint = 1.0 / image->scale();
    // A cap of 0 means no fixed part in that direction, so the far side is 0 too. The lower bound
    // covers pictures no larger than their cap: width 42 with cap 42 would otherwise give -0.5.
    double right = leftCap > 0 ? std::max(0.0, size.width - leftCap - onePoint) : 0;
    double bottom = topCap > 0 ? std::max(0.0, size.height - topCap - onePoint) : 0;
    return image->resizableImage({ topCap, leftCap, bottom, right });
}

Color pattern(std::string_view name)
{
    // If the picture is missing the colour is clear, so a title using it is not visible, but the
    // style still applies.
    auto image = platform::Image::named(name);
    return image ? Color::patternImage(image) : Color::clear();
}

double hairline()
{
    return platform::Screen::main().hairlineWidth();
}

// Styles 1 to 3: a filled button with a hairline border of its own colour.
void filled(RQButtonStyleRow& row, const Color& title, std::optional<double> disabledTitleAlpha,
    const Color& fill, const Color& touched, double disabledFillAlpha, const Color& border)
{
    putColor(row.titleColors, { State::Normal }, title);
    // Without an alpha, as in style 3, the disabled title slots stay empty. With one, the title
    // fades separately from the fill: style 1 uses 0.6 for the title and 0.2 for the fill.
    if (disabledTitleAlpha)
        putColor(row.titleColors, { State::Disabled, State::DisabledSelected },
            title.withAlpha(*disabledTitleAlpha));
    row.titleFont = RQFont::narrowMedium16();
    putColor(row.backgroundColors, { State::Normal, State::Selected }, fill);
    putColor(row.backgroundColors, { State::Highlighted, State::SelectedHighlighted }, touched);
    putColor(row.backgroundColors, { State::Disabled, State::DisabledSelected },
        fill.withAlpha(disabledFillAlpha));
    row.borderWidth = hairline();
    // The touched and selected states get no border colour, so the border shown before them stays
    // while the fill changes.
    putColor(row.borderColors, { State::Normal }, border);
    putColor(
        row.borderColors, { State::Disabled, State::DisabledSelected }, border.withAlpha(disabledFillAlpha));
    row.cornerRadius = 2;
}

// Styles 4 and 5: a segment that turns blue when selected, over a faint gradient.
void segment(
    RQButtonStyleRow& row, const Color& title, double selectedAlpha, const Color& border, const Rect& bounds)
{
    putColor(row.titleColors, { State::Normal }, title);
    putColor(row.titleColors, { State::Selected, State::SelectedHighlighted }, RQColor::whiteColor());
    row.titleFont = RQFont::narrowNews10();
    // Style 4 passes 1 and gets a solid blue; style 5 passes 0.5 and gets a half-transparent one.
    // The selected border below uses the same alpha.
    auto selected = RQColor::tavoAccentBlue100().withAlpha(selectedAlpha);
    // Normal, Highlighted and Disabled have no fill here and are drawn clear, leaving only their
    // gradient visible.
    putColor(row.backgroundColors, { State::Selected, State::SelectedHighlighted, State::DisabledSelected },
        selected);
    // One point is left free on each side for the border. frameGradients() uses the same inset for
    // styles 4 and 5, so a later resize keeps this geometry.
    Rect frame = bounds.insetBy(1, 1);
    // Selected and DisabledSelected get no gradient in either call, so they show the flat blue
    // alone.
    putGradient(row, { State::Normal, State::Disabled }, 3, frame, RQColor::whiteColor().withAlpha(0.04),
        RQColor::blackColor().withAlpha(0.04));
    putGradient(row, { State::Highlighted, State::SelectedHighlighted }, 3, frame,
        RQColor::whiteColor().withAlpha(0.4), RQColor::whiteColor().withAlpha(0.1));
    row.borderWidth = hairline();
    // Highlighted and SelectedHighlighted are left out on purpose of the table: touching a segment
    // keeps the border of the state it was touched in.
    putColor(row.borderColors, { State::Normal, State::Disabled, State::DisabledSelected }, border);
    putColor(row.borderColors, { State::Selected }, RQColor::tavoAccentBlue120().withAlpha(selectedAlpha));
    row.cornerRadius = 3;
}

// Styles 40, 42 and 43: a big glossy button of one colour.
void glossy(RQButtonStyleRow& row, const Color& fill)
{
    const std::initializer_list<State> all { State::Normal, State::Highlighted, State::Selected,
        State::SelectedHighlighted, State::Disabled, State::DisabledSelected };
    putColor(row.titleColors, { State::Normal }, RQColor::whiteColor());
    row.titleFont = RQFont::boldSystemFont21();
    // The fill is the same in all six states; a touch is shown only by swapping the darkening
    // gradient for the lightening one below.
    putColor(row.backgroundColors, all, fill);
    // The first colour is the top one, so the button darkens from nothing at the top to a quarter
    // black at the bottom. The frame is empty because this helper does not know the button's size;
    // frameGradients() sets it when the layer's size changes.
    putGradient(row, { State::Normal, State::Selected, State::Disabled, State::DisabledSelected }, 8, Rect(),
        RQColor::blackColor().withAlpha(0), RQColor::blackColor().withAlpha(0.25));
    putGradient(row, { State::Highlighted, State::SelectedHighlighted }, 8, Rect(),
        RQColor::whiteColor().withAlpha(0.4), RQColor::whiteColor().withAlpha(0.1));
    row.borderWidth = 1;
    putColor(row.borderColors, { State::Normal }, RQColor::blackColor().withAlpha(0.8));
    row.cornerRadius = 8;
    // Slot 0 is the shadow for Normal and slot 1 the one for Highlighted, as applyStyleRow() reads
    // them.
    row.titleShadowColors[0] = RQColor::blackColor().withAlpha(0.6);
    row.titleShadowOffset = { 0, -1 };
}

// A title that only changes colour while touched.
void touchColors(RQButtonStyleRow& row, const Color& normal, const Color& touched, const platform::Font& font)
{
    // Only these two title slots are filled. A style that needs more adds them after this call, as
    // style 10 does for its disabled states.
    putColor(row.titleColors, { State::Normal }, normal);
    putColor(row.titleColors, { State::Highlighted }, touched);
    row.titleFont = font;
}

void backgroundPictures(RQButtonStyleRow& row, std::shared_ptr<const platform::Image> normal,
    std::shared_ptr<const platform::Image> touched = nullptr)
{
    // Both slots are replaced at once, so leaving out the touched picture empties the second slot.
    row.backgroundImages = { std::move(normal), std::move(touched) };
}

} // namespace

// Builds a new row on each call, including new gradient layers, so two buttons of one style never
// share a layer. The bounds matter only to styles 4 and 5, which frame their gradients straight
// away. A case that sets no titleFont, such as 30, 31 or 44, leaves the choice to the button's
// default font.
RQButtonStyleRow RQButtonStyleRowForStyle(unsigned style, const Rect& bounds)
{
    using namespace RQColor;
    RQButtonStyleRow row;
    switch (style) {
    case 1:
        filled(row, whiteColor(), 0.6, tavoBlack100(), tavoBlack80(), 0.2, tavoBlack100());
        break;
    case 2:
        filled(row, tavoBlack60(), 0.4, whiteColor(), tavoGrey20(), 0.4, tavoBlack40());
        break;
    case 3:
        filled(row, whiteColor(), std::nullopt, tavoAccentBlue100(), tavoAccentBlue120(), 0.2,
            tavoAccentBlue120());
        break;
    case 4:
        segment(row, tavoBlack80(), 1, tavoGrey120(), bounds);
        break;
    case 5:
        segment(row, tavoGrey80(), 0.5, tavoGrey80(), bounds);
        break;
    case 6:
        putColor(row.titleColors, { State::Normal }, tavoBlack60());
        row.titleFont = RQFont::news10();
        putColor(row.backgroundColors,
            { State::Normal, State::Selected, State::Disabled, State::DisabledSelected }, tavoGrey40());
        putColor(row.backgroundColors, { State::Highlighted, State::SelectedHighlighted }, tavoGrey80());
        row.borderWidth = hairline();
        putColor(row.borderColors, { State::Normal }, tavoGrey80());
        row.cornerRadius = 2;
        break;
    case 7:
        putColor(row.titleColors, { State::Normal }, tavoAccentBlue100());
        row.titleFont = RQFont::book12();
        row.titleShadowColors[0] = whiteColor();
        row.titleShadowOffset = { 0, 1 };
        break;
    case 9:
        touchColors(row, tavoBlack40(), tavoBlack60(), RQFont::boldSystemFont12());
        // Insets are given as top, left, bottom, right, so this keeps 5 points free on the left of
        // the title.
        row.titleEdgeInsets = { 0, 5, 0, 0 };
        break;
    case 10:
        touchColors(row, whiteColor(), tavoBlack40(), RQFont::narrowNews16());
        // Added after touchColors(), which fills only Normal and Highlighted.
        putColor(row.titleColors, { State::Disabled, State::DisabledSelected }, whiteColor().withAlpha(0.6));
        row.titleEdgeInsets = { 1, 40, 0, 0 };
        backgroundPictures(row, stretched("facebook_btn.png", 42, 2));
        break;
    case 11:
        putColor(row.titleColors, { State::Normal }, tavoAccentBlue100());
        row.titleFont = RQFont::narrowMedium11();
        row.titleShadowColors[0] = whiteColor();
        row.titleShadowOffset = { 0, 1 };
        break;
    case 12:
        touchColors(row, tavoGrey80(), tavoAccentBlue100(), RQFont::narrowNews16());
        putColor(row.backgroundColors,
            { State::Normal, State::Highlighted, State::Selected, State::SelectedHighlighted, State::Disabled,
                State::DisabledSelected },
            tavoBlack100());
        // Keeps 54 points free on the right of the title.
        row.titleEdgeInsets = { 0, 0, 0, 54 };
        break;
    case 13:
        touchColors(row, tavoBlack40(), tavoAccentBlue100(), RQFont::helveticaNeue10());
        break;
    case 15:
    case 16: {
        // The title bar's buttons; 16 is the accented action.
        Color title = style == 15 ? tavoBlack80() : tavoAccentBlue100();
        putColor(row.titleColors, { State::Normal, State::Highlighted }, title);
        putColor(row.titleColors, { State::Disabled }, tavoBlack40());
        row.titleFont = RQFont::navBarButtonText();
        putColor(row.backgroundColors, { State::Normal }, clearColor());
        putColor(row.backgroundColors, { State::Highlighted, State::Selected }, tavoGrey20());
        break;
    }
    case 18:
        putColor(row.titleColors, { State::Normal }, tavoGrey20());
        row.titleFont = RQFont::narrowNews11();
        row.titleEdgeInsets = { 25, 2, 0, 2 };
        break;
    case 19:
        putColor(row.titleColors, { State::Normal }, tavoGrey80());
        row.titleFont = RQFont::narrowNews10();
        row.titleEdgeInsets = { 2, 0, 0, 0 };
        backgroundPictures(row, stretched("forgot_password_box.png", 3, 3));
        break;
    case 20:
        putColor(row.titleColors, { State::Normal }, blackColor());
        row.titleFont = RQFont::book10();
        break;
    case 21:
    case 22: {
        // The title is painted with a picture instead of a plain colour, one for the resting state
        // and one for the touched state.
        putColor(row.titleColors, { State::Normal }, pattern("magic_button_text_pattern_up.png"));
        putColor(row.titleColors, { State::Highlighted }, pattern("magic_button_text_pattern_down.png"));
        row.titleFont = RQFont::narrowNews16();
        bool login = style == 21;
        // The two styles differ only in their pictures and in this left cap. The top cap is 0 for
        // both, so the pictures have no fixed part at the top or bottom.
        double cap = login ? 8 : 2;
        backgroundPictures(row,
            stretched(login ? "magic_login_button_up.png" : "magic_register_button_up.png", cap, 0),
            stretched(login ? "magic_login_button_down.png" : "magic_register_button_down.png", cap, 0));
        break;
    }
    case 23:
        putColor(row.titleColors, { State::Normal }, whiteColor());
        row.titleFont = RQFont::boldSystemFont12();
        row.titleEdgeInsets = { 2, 7, 0, 0 };
        break;
    case 24:
        touchColors(row, tavoAccentBlue100(), tavoBlack100(), RQFont::narrowMedium10());
        break;
    case 25:
        touchColors(row, tavoGrey80(), whiteColor(), RQFont::narrowNews16());
        // Only the touched state has a fill; in the other states the background is clear.
        putColor(row.backgroundColors, { State::Highlighted }, tavoAccentBlue100());
        row.titleEdgeInsets = { 0, 15, 0, 0 };
        break;
    case 26:
        touchColors(row, tavoAccentBlue100(), tavoAccentBlue120(), RQFont::narrowNews12());
        row.titleShadowOffset = { 0, 1 };
        break;
    case 27:
        touchColors(row, tavoBlack80(), tavoBlack60(), RQFont::narrowNews16());
        break;
    case 28:
        touchColors(row, tavoBlack40(), tavoAccentBlue100(), RQFont::narrowMedium10());
        break;
    case 29:
        putColor(row.titleColors, { State::Normal, State::Highlighted, State::SelectedHighlighted },
            tavoBlack80());
        row.titleFont = RQFont::narrowNews13();
        putColor(row.backgroundColors, { State::Highlighted, State::SelectedHighlighted }, tavoGrey20());
        break;
    case 30:
        putColor(row.titleColors, { State::Normal }, tavoGrey80());
        putColor(row.titleColors, { State::Highlighted }, whiteColor());
        row.titleEdgeInsets = { 0, 5, 0, 0 };
        break;
    case 31:
        putColor(row.titleColors, { State::Normal }, tavoGrey40());
        row.borderWidth = 1;
        putColor(row.borderColors, { State::Normal }, tavoBlack60());
        row.cornerRadius = 3;
        break;
    case 32:
        row.titleFont = RQFont::news10();
        break;
    case 33:
        putColor(row.titleColors, { State::Normal }, whiteColor());
        row.titleFont = RQFont::book10();
        row.borderWidth = 1;
        putColor(row.borderColors, { State::Normal }, tavoAccentBlue100());
        putColor(row.borderColors, { State::Highlighted }, tavoAccentBlue120());
        row.cornerRadius = 3;
        break;
    case 34:
        putColor(row.titleColors, { State::Normal, State::Highlighted }, tavoBlack100());
        row.titleFont = RQFont::narrowNews10();
        putColor(row.backgroundColors, { State::Normal, State::Highlighted }, tavoEmployeeYellowColor());
        break;
    case 35:
        putColor(row.titleColors, { State::Normal }, tavoBlack60());
        row.titleFont = RQFont::narrowNews12();
        row.borderWidth = 1;
        putColor(row.borderColors, { State::Normal }, tavoBlack60());
        row.cornerRadius = 2;
        break;
    case 36:
    case 37: {
        putColor(row.titleColors, { State::Normal, State::Highlighted }, whiteColor());
        row.titleFont = RQFont::narrowMedium16();
        row.cornerRadius = 2;
        // The left inset of 42 equals the left cap of the pictures below, so the title starts
        // where their fixed part ends. The 8 on the right keeps it off the other end.
        row.titleEdgeInsets = { 1, 42, 0, 8 };
        bool text = style == 36;
        backgroundPictures(row, stretched(text ? "text_invite_btn.png" : "email_invite_btn.png", 42, 2),
            stretched(text ? "text_invite_btn_down.png" : "email_invite_btn_down.png", 42, 2));
        break;
    }
    case 38:
        putColor(row.titleColors, { State::Normal, State::Selected }, tavoAccentBlue100());
        putColor(row.titleColors, { State::Highlighted, State::SelectedHighlighted }, tavoAccentBlue120());
        row.titleFont = RQFont::h5();
        break;
    case 39:
        putColor(row.titleColors, { State::Normal }, tavoBlack60());
        row.titleFont = RQFont::buttonText();
        putColor(row.backgroundColors, { State::Normal }, whiteColor());
        putColor(row.backgroundColors, { State::Highlighted, State::Selected }, tavoGrey20());
        break;
    case 40:
        glossy(row, greenColor());
        break;
    case 41:
        putColor(row.titleColors, { State::Normal }, whiteColor());
        row.titleFont = RQFont::boldSystemFont15();
        putColor(row.backgroundColors,
            { State::Normal, State::Selected, State::Disabled, State::DisabledSelected }, tavoGrey80());
        putColor(row.backgroundColors, { State::Highlighted, State::SelectedHighlighted }, tavoBlack40());
        row.borderWidth = hairline();
        putColor(row.borderColors, { State::Normal }, tavoBlack40());
        row.cornerRadius = 3;
        row.titleShadowOffset = { 0, 1 };
        break;
    case 42:
        glossy(row, tavoAccentBlue100());
        break;
    case 43:
        glossy(row, redColor());
        break;
    case 44:
        // These pictures are used as loaded, without caps, unlike those that go through
        // stretched().
        backgroundPictures(
            row, platform::Image::named("map_button_up.png"), platform::Image::named("map_button_down.png"));
        break;
    case 45:
        touchColors(row, tavoBlack100(), whiteColor(), RQFont::narrowMedium15());
        putColor(row.backgroundColors,
            { State::Normal, State::Selected, State::Disabled, State::DisabledSelected }, tavoGrey40());
        putColor(row.backgroundColors, { State::Highlighted, State::SelectedHighlighted }, tavoBlack100());
        row.cornerRadius = 2;
        // The single point at the bottom is the counterpart of the top insets in styles 10 and 36.
        row.titleEdgeInsets = { 0, 0, 1, 0 };
        break;
    default:
        // 8, 14, 17, 46 and every number without a row: the empty row.
        break;
    }
    return row;
}

std::shared_ptr<RQButton> RQButton::buttonWithStyle(unsigned style)
{
    // The explicit template argument selects the template of the same name, so this overload does
    // not call itself.
    return buttonWithStyle<RQButton>(style);
}

// Throws on every call: a button has to be made from a style number, since the type alone would
// leave it without a row.
void RQButton::buttonWithType(int)
{
    throw RQException(kObjectNotAvailableException,
        "+[RQButton buttonWithType:] isn't available.  Use +[RQButton buttonWithStyle:]");
}

RQButton::RQButton() = default;
RQButton::~RQButton() = default;

void RQButton::setStyle(unsigned style)
{
    // Setting the current number again does nothing, so the existing gradients and any later
    // changes to the title's look are kept.
    if (style == m_style)
        return;
    m_style = style;
    applyStyleRow(RQButtonStyleRowForStyle(style, bounds()));
    // applyStyleRow() only stores the fills, gradients and border colours; this call puts those of
    // the current state on screen.
    updateBackgroundAndBorder();
}

// Takes the row by value so that its gradient layers can be moved into the button. Empty slots are
// passed on as well, so each entry set by the previous style is written again.
void RQButton::applyStyleRow(RQButtonStyleRow row)
{
    // One index serves both the row and kControlStates, so that table must keep the order of
    // RQButtonVisualState; swapping two entries would give titles the colours of another state.
    for (std::size_t i = 0; i < kRQButtonVisualStateCount; ++i)
        setTitleColor(row.titleColors[i], kControlStates[i]);
    titleLabel()->setFont(row.titleFont.value_or(defaultTitleFont()));
    setTitleShadowColor(row.titleShadowColors[0], platform::ControlState::Normal);
    setTitleShadowColor(row.titleShadowColors[1], platform::ControlState::Highlighted);
    titleLabel()->setShadowOffset(row.titleShadowOffset);
    setTitleEdgeInsets(row.titleEdgeInsets);
    setBackgroundImage(row.backgroundImages[0], platform::ControlState::Normal);
    setBackgroundImage(row.backgroundImages[1], platform::ControlState::Highlighted);
    // The old layer has to leave the layer tree before its slot is overwritten, because afterwards
    // the button has no reference left to remove it by.
    for (std::size_t i = 0; i < kRQButtonVisualStateCount; ++i) {
        // Only gradients of the new row may show.
        if (m_gradients[i])
            m_gradients[i]->removeFromSuperlayer();
        m_gradients[i] = std::move(row.gradients[i]);
    }
    m_backgroundColors = row.backgroundColors;
    layer()->setCornerRadius(row.cornerRadius);
    layer()->setBorderWidth(row.borderWidth);
    m_borderColors = row.borderColors;
}

// Maps eight combinations of three flags to six states. Disabled wins over highlighted: a
// disabled, highlighted button is Disabled, and one that is also selected is DisabledSelected.
// Highlighting counts only while the button is enabled.
RQButtonVisualState RQButton::visualState() const
{
    bool enabled = isEnabled();
    bool selected = isSelected();
    bool highlighted = isHighlighted();
    if (!enabled && selected)
        return State::DisabledSelected;
    if (!enabled)
        return State::Disabled;
    if (selected)
        return highlighted ? State::SelectedHighlighted : State::Selected;
    return highlighted ? State::Highlighted : State::Normal;
}

const std::shared_ptr<GradientLayer>& RQButton::gradient(RQButtonVisualState s) const
{
    return m_gradients[index(s)];
}

// An empty result means the style gives this state no fill of its own, which is drawn as clear.
// The reference points into the button, so its content changes with the next style.
const std::optional<Color>& RQButton::backgroundColor(RQButtonVisualState s) const
{
    return m_backgroundColors[index(s)];
}

// Empty means that the state has no border colour of its own; unlike an empty fill, it is not
// drawn as clear.
const std::optional<Color>& RQButton::borderColor(RQButtonVisualState s) const
{
    return m_borderColors[index(s)];
}

void RQButton::updateBackgroundAndBorder()
{
    // Whichever state was shown before, its gradient is taken out first, so at most one gradient
    // is in the layer at a time.
    for (auto& gradient : m_gradients) {
        if (gradient && gradient->superlayer())
            gradient->removeFromSuperlayer();
    }
    std::size_t shown = index(visualState());
    // Falling back to clear removes the previous state's fill: in style 25, letting go of the
    // button takes the blue away again.
    setBackgroundColor(m_backgroundColors[shown].value_or(Color::clear()));
    // Index 0 puts the gradient beneath the button's other sublayers, so it does not cover them.
    if (m_gradients[shown])
        layer()->insertSublayer(m_gradients[shown], 0);
    // A state without a border colour of its own keeps the one shown before it.
    if (m_borderColors[shown])
        layer()->setBorderColor(*m_borderColors[shown]);
}

void RQButton::stateDidChange()
{
    // The base class handles the change first; the visual state is then worked out again from the
    // enabled, selected and highlighted flags.
    Button::stateDidChange();
    updateBackgroundAndBorder();
}

void RQButton::layerBoundsSizeDidChange(platform::Layer& layer, platform::Size oldSize)
{
    // The base class goes first here too, and the gradients are then fitted to the new bounds.
    Button::layerBoundsSizeDidChange(layer, oldSize);
    frameGradients();
}

void RQButton::frameGradients()
{
    // The filled styles draw their gradient edge to edge; the others leave the border free.
    bool edgeToEdge = m_style >= 1 && m_style <= 3;
    // For a style 40 button of 100 by 44 the gradient becomes 98 by 42, starting at 1, 1, which
    // leaves its one-point border uncovered.
    Rect frame = edgeToEdge ? bounds() : bounds().insetBy(1, 1);
    // All states are framed, not just the one shown, because a later state change inserts its
    // gradient without setting a frame.
    for (auto& gradient : m_gradients) {
        if (gradient)
            gradient->setFrame(frame);
    }
}

bool RQButton::pointInside(platform::Point point, const platform::Event* event) const
{
    // With no insets set, or while the button is disabled or hidden, the base class decides.
    if (m_hitTargetEdgeInsets == EdgeInsets::zero() || !isEnabled() || isHidden())
        return Button::pointInside(point, event);
    // Negative insets enlarge the touch area and positive ones shrink it. With -10 on each side, a
    // 44 by 44 button accepts points from -10 up to 54, so (-5, 20) counts as inside.
    return bounds().inset(m_hitTargetEdgeInsets).contains(point);
}

// Returns a layer that is not yet attached to anything; updateBackgroundAndBorder() inserts it
// when its state is shown. The colours keep the order given, and putGradient() passes the top one
// first.
std::shared_ptr<GradientLayer> RQButton::gradientWithCornerRadius(
    double cornerRadius, const Rect& frame, const std::vector<Color>& colors)
{
    auto gradient = GradientLayer::create();
    gradient->setFrame(frame);
    gradient->setCornerRadius(cornerRadius);
    gradient->setColors(colors);
    return gradient;
}

} // namespace rider
