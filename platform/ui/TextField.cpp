/*
 * Lays out, draws and edits one line of text whose characters and selection live in m_storage.
 * Typing, pasting and deleting meet in edit(), which asks the delegate, changes the storage, and
 * then runs textDidChange() for the views and textDidChangeByUser() for the observers; setters
 * called from code stop after textDidChange(). m_editing follows the first responder state and,
 * through showsByMode(), decides which overlay views show and so how much room textRectForBounds()
 * leaves. Methods that call the delegate or send actions first hold a shared pointer to the field,
 * because such a call may release its last other owner.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kClearButtonSide = 19;
constexpr double kClearButtonMargin = 6;
constexpr const char* kBullet = "\u2022";

// The gap between the border and the text at each side; textRectForBounds() and
// intrinsicContentSize() both use it, so the measured width and the drawn text agree.
double horizontalInset(TextBorderStyle style)
{
    switch (style) {
    case TextBorderStyle::None:
        return 0;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        return 3;
    case TextBorderStyle::RoundedRect:
        return 7;
    }
    // Reached only by a value outside the enumerators.
    return 0;
}

double ceilToPixel(double value)
{
    double scale = Screen::main().scale();
    return std::ceil(value * scale - 1e-6) / scale;
}

} // namespace

// The editing methods obtain a shared pointer to the field through sharedAs(), so a field that is
// to be edited has to be owned by one, as it is here.
std::shared_ptr<TextField> TextField::create(const Rect& frame)
{
    return std::make_shared<TextField>(frame);
}

TextField::TextField()
    : TextField(Rect {})
{
}

TextField::TextField(const Rect& frame)
    : Control(frame)
{
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

TextField::~TextField() = default;

// MARK: Text

std::string TextField::text() const
{
    return m_storage.text();
}

void TextField::setText(std::string text)
{
    m_storage.setText(std::move(text));
    textDidChange();
}

void TextField::setAttributedText(std::optional<AttributedString> text)
{
    m_storage.setAttributedText(std::move(text));
    textDidChange();
}

// Runs after the storage has changed: whether there is text decides the clear button, and the
// text's width feeds the intrinsic size. It sends no events, which is why setters and the clearing
// at the start of editing can use it alone.
void TextField::textDidChange()
{
    updateOverlayViews();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder)
{
    if (m_placeholder == placeholder)
        return;
    m_placeholder = std::move(placeholder);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder)
{
    // The characters are copied into m_placeholder because measuring and the accessibility label
    // read that. Passing nothing drops only the styling; the characters copied earlier stay as the
    // plain placeholder.
    if (placeholder)
        m_placeholder = placeholder->string();
    m_attributedPlaceholder = std::move(placeholder);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setFont(const Font& font)
{
    if (m_font == font)
        return;
    m_font = font;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

// Colour has no effect on measurement, so unlike setFont() this leaves the intrinsic size alone.
void TextField::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    if (m_borderStyle == style)
        return;
    m_borderStyle = style;
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure)
{
    if (m_traits.secureTextEntry == secure)
        return;
    m_traits.secureTextEntry = secure;
    setNeedsDisplay();
}

std::string TextField::displayedText() const
{
    std::string shown = text();
    if (!m_traits.secureTextEntry)
        return shown;
    std::string bullets;
    // One bullet per character: every byte that starts a UTF-8 sequence.
    for (unsigned char byte : shown) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. "é" is C3 A9, so only
        // C3 counts and one bullet results; a letter followed by a separate combining accent gives
        // two.
        if ((byte & 0xC0) != 0x80)
            bullets += kBullet;
    }
    return bullets;
}

TextAttributes TextField::textAttributes() const
{
    TextAttributes attributes;
    attributes.font = m_font;
    // A disabled field draws at half its colour's own alpha: 1 becomes 0.5, and 0.6 becomes 0.3.
    attributes.color = isEnabled() ? m_textColor : m_textColor.withAlpha(m_textColor.a * 0.5);
    return attributes;
}

// MARK: Overlay views

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    m_clearButtonMode = mode;
    updateOverlayViews();
}

void TextField::setLeftView(std::shared_ptr<View> view)
{
    // Setting the same view again must not take it out of the hierarchy and put it back.
    if (m_leftView == view)
        return;
    if (m_leftView)
        m_leftView->removeFromSuperview();
    m_leftView = std::move(view);
    if (m_leftView)
        addSubview(m_leftView);
    // Applies the mode to the new view. The mode starts as Never, so a view set without a mode
    // stays hidden until setLeftViewMode() is called.
    updateOverlayViews();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    m_leftViewMode = mode;
    updateOverlayViews();
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    if (m_rightView == view)
        return;
    if (m_rightView)
        m_rightView->removeFromSuperview();
    m_rightView = std::move(view);
    if (m_rightView)
        addSubview(m_rightView);
    updateOverlayViews();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    m_rightViewMode = mode;
    updateOverlayViews();
}

// The single rule for visibility, shared by updateOverlayViews() and the geometry methods, so that
// room is reserved for a side view exactly when its mode shows it.
bool TextField::showsByMode(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

// Creates the button on first request, which may come from a caller who wants to style it before
// it is due. It starts hidden, and updateOverlayViews() reveals it when the mode and the text
// allow.
std::shared_ptr<Button> TextField::clearButton()
{
    if (!m_clearButton) {
        m_clearButton = Button::create();
        m_clearButton->setTitle("\u00D7");
        m_clearButton->setTitleColor(Color::gray());
        m_clearButton->setAccessibilityLabel(std::string("Clear text"));
        // A tap takes the same route as calling clear() in code, so the delegate is asked either
        // way.
        m_clearButton->addTarget(this, &TextField::clear, ControlEvent::TouchUpInside);
        m_clearButton->setHidden(true);
        addSubview(m_clearButton);
    }
    return m_clearButton;
}

// Has to run after a change to the text, a mode, an overlay view or m_editing, since visibility is
// derived from those and not observed.
void TextField::updateOverlayViews()
{
    if (m_leftView)
        m_leftView->setHidden(!showsByMode(m_leftViewMode));
    if (m_rightView)
        m_rightView->setHidden(!showsByMode(m_rightViewMode));
    bool showClear = showsByMode(m_clearButtonMode) && hasText();
    // Checking m_clearButton first keeps clearButton() from creating a button merely to hide it; a
    // field that has not needed one has none.
    if (showClear || m_clearButton)
        clearButton()->setHidden(!showClear);
    setNeedsLayout();
}

// Positions hidden overlays as well, so they are already in place when shown.
void TextField::layoutSubviews()
{
    Control::layoutSubviews();
    Rect b = bounds();
    if (m_leftView)
        m_leftView->setFrame(leftViewRectForBounds(b));
    if (m_rightView)
        m_rightView->setFrame(rightViewRectForBounds(b));
    if (m_clearButton)
        m_clearButton->setFrame(clearButtonRectForBounds(b));
}

// MARK: Geometry

Rect TextField::borderRectForBounds(const Rect& bounds) const
{
    return bounds;
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const
{
    if (!m_leftView)
        return {};
    // The size comes from the view's current frame and only the position is computed, so the
    // caller's size survives repeated layouts. A view 20 high in bounds 44 high is placed 12 from
    // the top.
    Size size = m_leftView->frame().size;
    return { bounds.x(), bounds.y() + (bounds.height() - size.height) / 2, size.width, size.height };
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const
{
    if (!m_rightView)
        return {};
    Size size = m_rightView->frame().size;
    return { bounds.maxX() - size.width, bounds.y() + (bounds.height() - size.height) / 2, size.width,
        size.height };
}

// Sits inside the right view when that one shows. In bounds 343 by 44 the button starts at 343 - 6
// - 19 = 318, and 12.5 down; a visible right view 30 wide moves it to 288.
Rect TextField::clearButtonRectForBounds(const Rect& bounds) const
{
    double right = bounds.maxX() - kClearButtonMargin;
    if (m_rightView && showsByMode(m_rightViewMode))
        right -= m_rightView->frame().width();
    return { right - kClearButtonSide, bounds.y() + (bounds.height() - kClearButtonSide) / 2,
        kClearButtonSide, kClearButtonSide };
}

// Starts from the border insets and lets each visible overlay narrow the span. With a rounded
// border, bounds 343 wide and the clear button showing, the text runs from 7 to min(336, 318) =
// 318, so it is 311 wide.
Rect TextField::textRectForBounds(const Rect& bounds) const
{
    double inset = horizontalInset(m_borderStyle);
    double left = bounds.x() + inset;
    double right = bounds.maxX() - inset;
    // The larger of inset and view width wins; they are not added. A left view 30 wide with an
    // inset of 7 puts the text at 30.
    if (m_leftView && showsByMode(m_leftViewMode))
        left = std::max(left, bounds.x() + m_leftView->frame().width());
    if (m_rightView && showsByMode(m_rightViewMode))
        right = std::min(right, bounds.maxX() - m_rightView->frame().width());
    if (showsByMode(m_clearButtonMode) && hasText())
        right = std::min(right, clearButtonRectForBounds(bounds).x());
    // Overlays wider than the field would make the span negative, so the width stops at zero.
    return { left, bounds.y(), std::max(0.0, right - left), bounds.height() };
}

Rect TextField::placeholderRectForBounds(const Rect& bounds) const
{
    return textRectForBounds(bounds);
}

Rect TextField::editingRectForBounds(const Rect& bounds) const
{
    return textRectForBounds(bounds);
}

Size TextField::intrinsicContentSize() const
{
    // The wider of text and placeholder counts, so the field does not shrink below its placeholder
    // once a short text is typed. Text 100 wide in a rounded border asks for 100 + 2 * 7 = 114
    // before side views are added.
    double textWidth = std::max(
        TextLayout::measure(displayedText(), m_font).width, TextLayout::measure(m_placeholder, m_font).width);
    double width = textWidth + 2 * horizontalInset(m_borderStyle);
    double height = m_font.lineHeight() + (m_borderStyle == TextBorderStyle::RoundedRect ? 8 : 0);
    if (m_leftView && showsByMode(m_leftViewMode)) {
        width += m_leftView->frame().width();
        height = std::max(height, m_leftView->frame().height());
    }
    if (m_rightView && showsByMode(m_rightViewMode)) {
        width += m_rightView->frame().width();
        height = std::max(height, m_rightView->frame().height());
    }
    return { ceilToPixel(width), ceilToPixel(height) };
}

// The proposed size is ignored, as a single line does not reflow to fit a width.
Size TextField::sizeThatFits(Size) const
{
    return intrinsicContentSize();
}

// MARK: Drawing

void TextField::draw(Context& context, const Rect& rect)
{
    Control::draw(context, rect);
    Rect border = borderRectForBounds(bounds());
    switch (m_borderStyle) {
    case TextBorderStyle::None:
        break;
    case TextBorderStyle::Line:
        // The path runs half a unit inside the edge, so a one-unit stroke stays within the bounds.
        context.stroke(Path::rect(border.insetBy(0.5, 0.5)), Color::black());
        break;
    case TextBorderStyle::Bezel:
        context.stroke(Path::rect(border.insetBy(0.5, 0.5)), Color::gray());
        break;
    case TextBorderStyle::RoundedRect:
        // The fill comes first; drawn later it would cover the inner part of the outline.
        context.fill(Path::roundedRect(border, 5), Color::white());
        context.stroke(Path::roundedRect(border.insetBy(0.5, 0.5), 5), Color::white(0.8));
        break;
    }
    // Subclasses can give editing its own rect, so the choice is made here even though both
    // methods return the same rect by default.
    if (hasText())
        drawTextInRect(context, m_editing ? editingRectForBounds(bounds()) : textRectForBounds(bounds()));
    else
        drawPlaceholderInRect(context, placeholderRectForBounds(bounds()));
}

void TextField::drawPlaceholderInRect(Context& context, const Rect& rect)
{
    ParagraphStyle style {
        .alignment = m_alignment, .lineBreakMode = LineBreakMode::TruncateTail, .maxLines = 1
    };
    TextLayout layout = m_attributedPlaceholder
        ? TextLayout(*m_attributedPlaceholder, style, rect.width())
        : TextLayout(m_placeholder, TextAttributes { .font = m_font, .color = Color::white(0.7) }, style,
            rect.width());
    // Centres the line vertically: a layout 20 high in a rect 44 high starts 12 down.
    double y = rect.y() + (rect.height() - layout.size().height) / 2;
    layout.draw(context, Point { rect.x(), y });
}

void TextField::drawTextInRect(Context& context, const Rect& rect)
{
    ParagraphStyle style { .alignment = m_alignment, .lineBreakMode = LineBreakMode::Clip, .maxLines = 1 };
    // Secure entry ignores the attributed text, which would show the real characters, and lays out
    // the bullets from displayedText() instead.
    TextLayout layout = m_storage.attributedText() && !m_traits.secureTextEntry
        ? TextLayout(*m_storage.attributedText(), style, rect.width())
        : TextLayout(displayedText(), textAttributes(), style, rect.width());
    double y = rect.y() + (rect.height() - layout.size().height) / 2;
    // The clip keeps long text out of the overlays; save and restore confine it to this method.
    context.save();
    context.clip(rect);
    layout.draw(context, Point { rect.x(), y });
    // A caret is drawn only for an empty selection.
    if (m_editing && m_storage.selection().length == 0) {
        // The caret, after the text before it.
        std::string shown = displayedText();
        // The selection counts UTF-16 units while substr counts bytes, hence the conversion: in
        // "éa" position 1 is byte 2.
        std::string before = shown.substr(0, utf8OffsetForUtf16(shown, m_storage.selection().location));
        // Centred or right-aligned text starts to the right of the rect's edge.
        const double textWidth = TextLayout::measure(shown, m_font).width;
        double start = 0;
        if (m_alignment == TextAlignment::Center)
            start = std::max(0.0, (rect.width() - textWidth) / 2);
        else if (m_alignment == TextAlignment::Right)
            start = std::max(0.0, rect.width() - textWidth);
        // Kept inside the rect, which clips: after right-aligned text it would lie past the edge.
        constexpr double kCaretWidth = 2;
        const double after = rect.x() + start + TextLayout::measure(before, m_font).width;
        // With a rect from 7 to 318 and right-aligned text 100 wide, start is 211 and the end of
        // the text is 318, so the caret moves back to 316. The outer max lets the left edge win
        // when the rect is narrower than the caret.
        const double x = std::max(rect.x(), std::min(after, rect.maxX() - kCaretWidth));
        context.fillRect({ x, y, kCaretWidth, m_font.lineHeight() }, Color::rgb(0.26, 0.42, 0.95));
    }
    context.restore();
}

// MARK: Editing

void TextField::setSelectedTextRange(TextRange range)
{
    if (m_storage.select(range))
        setNeedsDisplay();
}

bool TextField::hasText() const
{
    return !text().empty();
}

// The common path for typing, pasting and deleting. Returns false, with the text untouched, when
// the delegate refuses.
bool TextField::edit(TextRange range, std::string_view replacement)
{
    auto protector = sharedAs<TextField>(); // The delegate may drop the field.
    // Clamped before the delegate is asked, so the delegate sees the range as it applies to the
    // current text.
    range = m_storage.clampedRange(range);
    if (auto delegate = lockedDelegate();
        delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement))
        return false;
    m_storage.replace(range, replacement, textAttributes());
    // Views are brought up to date before observers hear of the edit, so a handler finds the field
    // consistent.
    textDidChange();
    textDidChangeByUser();
    return true;
}

// Kept apart from textDidChange() so that only edits by the user, clear() included, reach actions
// and observers.
void TextField::textDidChangeByUser()
{
    auto protector = sharedAs<TextField>();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, protector);
}

void TextField::insertText(std::string_view typed)
{
    assertMainThread();
    // Exactly one line feed means the return key; it does not alter the text. The delegate can
    // stop it before the action is sent.
    if (typed == "\n") {
        auto protector = sharedAs<TextField>();
        auto delegate = lockedDelegate();
        if (delegate && !delegate->textFieldShouldReturn(*this))
            return;
        // Read before the actions run, because a handler may add or remove targets.
        bool endsEditing = allControlEvents() & ControlEvent::EditingDidEndOnExit;
        sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
        if (endsEditing)
            resignFirstResponder();
        return;
    }
    // One line only: line breaks in pasted or typed text become spaces.
    std::string line(typed);
    // Each break character becomes its own space: "a\nb" gives "a b", and "a\r\nb" gives two
    // spaces between the letters.
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    edit(m_storage.selection(), line);
}

void TextField::deleteBackward()
{
    assertMainThread();
    // With no range to delete, neither the delegate nor the observers hear anything.
    if (auto range = m_storage.backspaceRange())
        edit(*range, {});
}

// A pasted lone line feed would look like the return key to insertText(), so it is turned into a
// space first.
void TextField::paste(std::string_view pasted)
{
    insertText(pasted == "\n" ? std::string_view(" ") : pasted);
}

void TextField::clear()
{
    auto protector = sharedAs<TextField>();
    // The delegate is asked even when the field is empty. This is its only question here:
    // shouldChangeCharactersInRange() is not called for clearing.
    if (auto delegate = lockedDelegate(); delegate && !delegate->textFieldShouldClear(*this))
        return;
    if (!hasText())
        return;
    m_storage.clear(textAttributes());
    textDidChange();
    textDidChangeByUser();
}

// MARK: Responder

bool TextField::canBecomeFirstResponder() const
{
    return isEnabled() && !isHidden();
}

bool TextField::becomeFirstResponder()
{
    assertMainThread();
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    // Declared before the keyboard scope and so destroyed after it, which keeps the field alive
    // until the keyboard update has finished.
    auto protector = sharedAs<TextField>();
    // The keyboard comes up after the field has begun editing, as observers expect.
    Keyboard::UpdateScope keyboardUpdate;
    if (auto delegate = lockedDelegate(); delegate && !delegate->textFieldShouldBeginEditing(*this))
        return false;
    if (!Control::becomeFirstResponder())
        return false;
    // Set only once the delegate and the base class have both agreed, so a refusal leaves the
    // editing state as it was.
    m_editing = true;
    if (m_clearsOnBeginEditing && hasText()) {
        m_storage.clear(textAttributes());
        // Clearing at the start of editing is not a user edit: no EditingChanged is sent and the
        // delegate is not asked about the change.
        textDidChange();
    }
    m_storage.moveCaretToEnd();
    // Needed even if the text did not change, since the WhileEditing and UnlessEditing modes
    // depend on m_editing.
    updateOverlayViews();
    setNeedsDisplay();
    // Locked again instead of reusing the earlier pointer, because the delegate may have been
    // replaced or released in between. The delegate hears first, then the actions, then the
    // notification.
    if (auto delegate = lockedDelegate())
        delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification, protector);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto protector = sharedAs<TextField>();
    Keyboard::UpdateScope keyboardUpdate;
    // A forced end skips the question, so the delegate cannot keep the field editing; it is still
    // told afterwards.
    if (!View::isForcingEndEditing()) {
        if (auto delegate = lockedDelegate(); delegate && !delegate->textFieldShouldEndEditing(*this))
            return false;
    }
    if (!Control::resignFirstResponder())
        return false;
    m_editing = false;
    updateOverlayViews();
    setNeedsDisplay();
    if (auto delegate = lockedDelegate())
        delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification, protector);
    return true;
}

// Editing starts when the touch lifts inside the field, so dragging off before lifting cancels it.
void TextField::endTracking(const Touch* touch, const Event* event)
{
    Control::endTracking(touch, event);
    if (isTouchInside() && isEnabled())
        becomeFirstResponder();
}

// Redraws because the text colour depends on being enabled, and asks to end editing when the field
// is disabled in the middle of it.
void TextField::stateDidChange()
{
    Control::stateDidChange();
    setNeedsDisplay();
    if (!isEnabled() && m_editing)
        resignFirstResponder();
}

// MARK: Accessibility

std::string TextField::accessibilityLabel() const
{
    // An explicit label wins, even an empty one; otherwise the placeholder names the field.
    if (auto& label = explicitAccessibilityLabel())
        return *label;
    return m_placeholder;
}

std::string TextField::accessibilityValue() const
{
    // Uses the drawn form, so secure entry exposes bullets and not the characters.
    return displayedText();
}

} // namespace platform
