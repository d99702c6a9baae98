/*
 * Shows, measures and edits wrapped text inside a scroll view, with the characters and selection
 * kept in a TextStorage. Typing, pasting and deleting all end in edit(), which asks the delegate,
 * changes the storage, scrolls to the caret and then sends out the news. Text set in code takes
 * the shorter way through textDidChange(), which measures and redraws without telling anyone.
 * Caret places are found by laying out the text before them, and a tap is matched to a position by
 * comparing those places. Delegate calls can run arbitrary code, so edits and responder changes
 * hold a strong reference to the view while they run.
 */
#include "platform/ui/TextView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// The answer for a view that is not selectable; having no area, it paints nothing when draw()
// fills it.
constexpr Rect kNoCaret {};

} // namespace

std::shared_ptr<TextView> TextView::create(const Rect& frame)
{
    return std::make_shared<TextView>(frame);
}

TextView::TextView()
    : TextView(Rect {})
{
}

TextView::TextView(const Rect& frame)
    : ScrollView(frame)
{
}

TextView::~TextView() = default;

// MARK: Text

std::string TextView::text() const
{
    return m_storage.text();
}

void TextView::setText(std::string text)
{
    m_storage.setText(std::move(text));
    textDidChange();
}

void TextView::setAttributedText(std::optional<AttributedString> text)
{
    m_storage.setAttributedText(std::move(text));
    textDidChange();
}

void TextView::textDidChange()
{
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(const Font& font)
{
    if (m_font == font)
        return;
    m_font = font;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextView::setTextContainerInset(const EdgeInsets& inset)
{
    if (m_textContainerInset == inset)
        return;
    m_textContainerInset = inset;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    // Cleared before editing ends, so a delegate called on the way already sees a view that is not
    // editable.
    m_editable = editable;
    if (!editable && m_editing)
        resignFirstResponder();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate)
{
    // The scroll view keeps its own weak reference to the same object, so both must be set
    // together or scroll news would go to the former delegate.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    m_delegate = std::move(delegate);
}

TextAttributes TextView::textAttributes() const
{
    TextAttributes attributes;
    attributes.font = m_font;
    attributes.color = m_textColor;
    return attributes;
}

double TextView::textWidth() const
{
    // Never below 1, so that layout gets a positive width: a view 8 wide with insets of 5 and 5
    // would otherwise give -2.
    return std::max(1.0, bounds().width() - m_textContainerInset.horizontal());
}

void TextView::updateContentSize()
{
    ParagraphStyle style { .alignment = m_alignment, .lineBreakMode = LineBreakMode::WordWrap };
    // An empty line still takes a line's height, so that the caret has somewhere to be.
    std::string current = text();
    std::string measured = current.empty() || current.back() == '\n' ? current + " " : current;
    const auto& attributed = m_storage.attributedText();
    TextLayout layout = attributed
        ? TextLayout(AttributedString(measured, attributed->attributesAt(0).value_or(textAttributes())),
            style, textWidth())
        : TextLayout(measured, textAttributes(), style, textWidth());
    double scale = Screen::main().scale();
    // Rounded up to a whole device pixel so the last line is not cut. At scale 2 a height of 46.3
    // is 92.6 pixels, which becomes 93 and so 46.5. The small subtraction keeps rounding noise
    // just above a whole pixel from adding another one.
    double height
        = std::ceil((layout.size().height + m_textContainerInset.vertical()) * scale - 1e-6) / scale;
    // The content is as wide as the view, so text that does not fit makes it grow downward.
    setContentSize({ bounds().width(), height });
}

bool TextView::hasText() const
{
    return !text().empty();
}

// MARK: Selection

void TextView::setSelectedRange(TextRange range)
{
    // Setting the selection that is already there neither redraws nor reaches the delegate.
    if (m_storage.select(range))
        selectionDidChange();
}

void TextView::selectionDidChange()
{
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidChangeSelection(*this);
}

Rect TextView::caretRect() const
{
    return caretRectAt(m_storage.selection().location);
}

// Finds the caret by laying out only the text before `position`: the height of that layout gives
// the line, and the part after the last line break gives the distance across.
Rect TextView::caretRectAt(std::size_t position) const
{
    if (!m_selectable)
        return kNoCaret;
    // The caret sits after the text before it: at the end of its last line.
    std::string current = text();
    std::string before = current.substr(0, utf8OffsetForUtf16(current, position));
    ParagraphStyle style { .alignment = TextAlignment::Left, .lineBreakMode = LineBreakMode::WordWrap };
    bool freshLine = before.empty() || before.back() == '\n';
    TextLayout layout(freshLine ? before + " " : before, textAttributes(), style, textWidth());
    double lineHeight = m_font.lineHeight();
    // The caret's line is the last one of the layout, so its top is one line height above the
    // bottom. With an inset of 8, a line height of 14 and a layout 42 high, that is 8 + 42 - 14 =
    // 36.
    double top = m_textContainerInset.top + std::max(0.0, layout.size().height - lineHeight);
    double x = m_textContainerInset.left;
    if (!freshLine) {
        auto lastBreak = before.rfind('\n');
        std::string lastLine = lastBreak == std::string::npos ? before : before.substr(lastBreak + 1);
        TextLayout line(lastLine, textAttributes(), style, textWidth());
        int lines = line.lineCount();
        if (lines <= 1) {
            x += line.size().width;
        } else {
            // The last visual line starts after the longest prefix that fills the lines before.
            std::size_t low = 0;
            // Binary search over byte offsets: the prefix ending at `low` takes fewer than `lines`
            // lines, and `high` bounds the longest such prefix. Rounding the middle up lets `low =
            // mid` move forward even when the two are one apart.
            std::size_t high = lastLine.size();
            while (low < high) {
                std::size_t mid = (low + high + 1) / 2;
                // UTF-8 continuation bytes have the form 10xxxxxx. Stepping back over them puts
                // the cut at the start of a character, so no half character is measured.
                while (mid > low && (static_cast<unsigned char>(lastLine[mid]) & 0xC0) == 0x80)
                    --mid;
                // With `mid` back at `low` the range would not shrink and the loop would never
                // end.
                if (mid == low) {
                    break;
                }
                if (TextLayout(lastLine.substr(0, mid), textAttributes(), style, textWidth()).lineCount()
                    < lines)
                    low = mid;
                else
                    high = mid - 1;
            }
            // What follows the prefix is the last visual line, and its width is how far along it
            // the caret stands.
            x += TextLayout::measure(lastLine.substr(low), m_font).width;
        }
    }
    return { x, top, 2, lineHeight };
}

void TextView::scrollRangeToVisible(TextRange range)
{
    // Clamped first, because callers may pass a range beyond the end of the text.
    Rect caret = caretRectAt(std::min(range.location, utf16Length(text())));
    // Negative insets enlarge the rectangle, so the margin above the first line or below the last
    // one scrolls into view with the caret. With insets of 8, a caret from 8 to 22 asks for 0 to
    // 30.
    scrollRectToVisible(
        caret.inset({ -m_textContainerInset.top, 0, -m_textContainerInset.bottom, 0 }), Animated::No);
}

// MARK: Editing

bool TextView::edit(TextRange range, std::string_view replacement)
{
    auto protector = sharedAs<TextView>(); // The delegate may drop the view.
    range = m_storage.clampedRange(range);
    // The delegate sees the range already cut to the text. A refusal returns before anything has
    // changed, so nothing is redrawn or announced.
    if (auto delegate = m_delegate.lock();
        delegate && !delegate->shouldChangeTextInRange(*this, range, replacement))
        return false;
    // Kept for the comparison below: typing one unit at 5 moves the caret to 6 and is reported as
    // a selection change, while an edit that leaves the selection as it was is not.
    auto before = m_storage.selection();
    m_storage.replace(range, replacement, textAttributes());
    textDidChange();
    // Pending layout is settled before scrolling, so that the scroll works with the geometry of
    // the new text.
    layoutIfNeeded();
    scrollRangeToVisible(m_storage.selection());
    if (m_storage.selection() != before)
        selectionDidChange();
    // Locked afresh, since the calls above may have released or replaced the delegate.
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, protector);
    return true;
}

void TextView::insertText(std::string_view typed)
{
    assertMainThread();
    if (!m_editable)
        return;
    // A caret is a range of length 0, so the same call inserts at a caret and replaces a
    // selection.
    edit(m_storage.selection(), typed);
}

void TextView::deleteBackward()
{
    assertMainThread();
    if (!m_editable)
        return;
    // At the start of the text with nothing selected there is no range, and the delegate is not
    // asked.
    if (auto range = m_storage.backspaceRange())
        edit(*range, {});
}

void TextView::paste(std::string_view pasted)
{
    insertText(pasted);
}

// MARK: Responder

bool TextView::canBecomeFirstResponder() const
{
    return m_editable && !isHidden();
}

bool TextView::becomeFirstResponder()
{
    assertMainThread();
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    auto protector = sharedAs<TextView>();
    Keyboard::UpdateScope keyboardUpdate;
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textViewShouldBeginEditing(*this))
        return false;
    // Runs after the delegate has agreed, and the editing flag follows its success, so a refusal
    // from either leaves the view not editing and no begin notice sent.
    if (!ScrollView::becomeFirstResponder())
        return false;
    m_editing = true;
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidBeginEditing(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, protector);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    auto protector = sharedAs<TextView>();
    Keyboard::UpdateScope keyboardUpdate;
    // A forced end skips the question, as the answer could not stop it; the delegate still hears
    // below that editing ended.
    if (!View::isForcingEndEditing()) {
        if (auto delegate = m_delegate.lock(); delegate && !delegate->textViewShouldEndEditing(*this))
            return false;
    }
    if (!ScrollView::resignFirstResponder())
        return false;
    m_editing = false;
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidEndEditing(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, protector);
    return true;
}

void TextView::touchesBegan(const TouchSet&, const Event&)
{
    // Taken here: a tap on the text is the text view's, not its superview's.
}

void TextView::touchesEnded(const TouchSet& touches, const Event&)
{
    // A touch that dragged the content or stopped its motion belongs to scrolling and must neither
    // move the caret nor raise the keyboard.
    if (isDragging() || touchStoppedMotion())
        return;
    if (!m_editable)
        return;
    // The tap that begins an edit leaves the caret where the edit puts it; a tap in a text being
    // edited moves the caret to the place it lands on.
    if (m_editing && m_selectable && !touches.empty()) {
        setSelectedRange({ caretPositionNearest(touches.front()->locationInView(this)), 0 });
        return;
    }
    becomeFirstResponder();
}

// Tries each caret place in turn. Every try lays out the text before that place again, so the cost
// climbs faster than the length of the text.
std::size_t TextView::caretPositionNearest(Point point) const
{
    const std::string current = text();
    const std::size_t length = utf16Length(current);
    std::size_t nearest = length;
    double nearestLines = std::numeric_limits<double>::infinity();
    double nearestAcross = nearestLines;
    std::size_t lastOffset = std::string::npos;
    // Runs up to and including `length`, because the place after the last character is a candidate
    // too.
    for (std::size_t position = 0; position <= length; ++position) {
        // A character of two UTF-16 units has no place between its halves.
        const std::size_t offset = utf8OffsetForUtf16(current, position);
        if (offset == lastOffset)
            continue;
        lastOffset = offset;
        const Rect caret = caretRectAt(position);
        // Zero while the point is level with the caret, else the gap to its nearer edge: for a
        // caret from 8 to 22, y = 15 gives 0 and y = 30 gives 8.
        const double lines = point.y < caret.minY() ? caret.minY() - point.y : std::max(0.0, point.y - caret.maxY());
        const double across = std::abs(point.x - caret.origin.x);
        // Distance across counts only between places equally near in height, so a tap beyond the
        // end of a short line stays on that line. On a full tie the earlier position wins.
        if (lines < nearestLines || (lines == nearestLines && across < nearestAcross)) {
            nearest = position;
            nearestLines = lines;
            nearestAcross = across;
        }
    }
    return nearest;
}

// MARK: View

void TextView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // The wrapping width follows the bounds, so a resized view needs its content height measured
    // again.
    updateContentSize();
}

Size TextView::sizeThatFits(Size size) const
{
    ParagraphStyle style { .alignment = m_alignment, .lineBreakMode = LineBreakMode::WordWrap };
    // Wraps at the proposed width rather than the current bounds, so a caller can ask before
    // resizing the view.
    double width = std::max(1.0, size.width - m_textContainerInset.horizontal());
    std::string measured = m_storage.text();
    if (measured.empty())
        measured = " ";
    TextLayout layout(measured, textAttributes(), style, width);
    double scale = Screen::main().scale();
    return { size.width,
        std::ceil((layout.size().height + m_textContainerInset.vertical()) * scale - 1e-6) / scale };
}

void TextView::draw(Context& context, const Rect& rect)
{
    ScrollView::draw(context, rect);
    ParagraphStyle style { .alignment = m_alignment, .lineBreakMode = LineBreakMode::WordWrap };
    Point origin { m_textContainerInset.left, m_textContainerInset.top };
    if (const auto& attributed = m_storage.attributedText())
        TextLayout(*attributed, style, textWidth()).draw(context, origin);
    else
        TextLayout(m_storage.text(), textAttributes(), style, textWidth()).draw(context, origin);
    // Painted after the text, and only for an empty selection while editing.
    if (m_editing && m_storage.selection().length == 0)
        context.fillRect(caretRect(), Color::rgb(0.26, 0.42, 0.95));
}

std::string TextView::accessibilityValue() const
{
    return text();
}

} // namespace platform
