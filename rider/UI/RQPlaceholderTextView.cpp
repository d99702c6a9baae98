/*
 * Lays a label over a text view and keeps its visibility and frame in step with the text, font,
 * alignment and insets. The overriding setters let the base class take the new value first, then
 * refresh whichever of the two it affects. Text edits are caught in two ways: by the overrides
 * here and by the text-change notification. The label is made in create(), after construction, and
 * the setters rely on it being there.
 */
#include "rider/UI/RQPlaceholderTextView.h"

#include "rider/UI/RQColor.h"

#include "platform/ui/Label.h"

namespace rider {

using namespace platform::AutoresizingMask;

std::shared_ptr<RQPlaceholderTextView> RQPlaceholderTextView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQPlaceholderTextView>(Passkey(), frame);
    // Must follow make_shared: shared_from_this() has no owner to share before that.
    view->initPlaceholderTextView();
    return view;
}

RQPlaceholderTextView::RQPlaceholderTextView(Passkey, const platform::Rect& frame)
    : TextView(frame)
{
}

// The observer token stops the text-change observation with the view.
RQPlaceholderTextView::~RQPlaceholderTextView() = default;

void RQPlaceholderTextView::initPlaceholderTextView()
{
    m_placeholderLabel = platform::Label::create();
    m_placeholderLabel->setBackgroundColor(RQColor::clearColor());
    m_placeholderLabel->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    // The label covers the text area, so it must leave touches to the text view for a tap to start
    // editing.
    m_placeholderLabel->setUserInteractionEnabled(false);
    m_placeholderLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    m_placeholderLabel->setNumberOfLines(0);
    m_placeholderLabel->setTextAlignment(platform::TextAlignment::Natural);
    m_placeholderLabel->setFont(font());
    setNeedsLayout();
    addSubview(m_placeholderLabel);

    // The block refers to the view weakly because the view owns the token; a strong reference
    // would let the view keep itself alive.
    m_textChangeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kTextViewTextDidChangeNotification, shared_from_this(),
        platform::weakBlock(this, [](RQPlaceholderTextView& self, const platform::Notification&) {
            self.updatePlaceholderLabelVisibility();
        }));
    // Nothing has been typed or laid out yet, so the first state is set by hand.
    updatePlaceholderLabelVisibility();
    updatePlaceholderLabelFrame();
}

std::string RQPlaceholderTextView::placeholder() const
{
    // With no placeholder set this reads as an empty string, so setPlaceholder("") on a new view
    // changes nothing.
    const auto& attributed = attributedPlaceholder();
    return attributed ? attributed->string() : std::string();
}

void RQPlaceholderTextView::setPlaceholder(const std::string& placeholder)
{
    // Only the characters are compared: an attributed placeholder with the same text keeps its own
    // fonts and colours.
    if (placeholder == this->placeholder())
        return;
    platform::TextAttributes attributes;
    attributes.font = font();
    attributes.color = RQColor::tavoGrey120();
    // Done before the text is set, because setAttributedPlaceholder() measures and places the
    // label at once.
    m_placeholderLabel->setTextAlignment(textAlignment());
    setAttributedPlaceholder(platform::AttributedString(placeholder, attributes));
}

const std::optional<platform::AttributedString>& RQPlaceholderTextView::attributedPlaceholder() const
{
    return m_placeholderLabel->attributedText();
}

void RQPlaceholderTextView::setAttributedPlaceholder(std::optional<platform::AttributedString> placeholder)
{
    m_placeholderLabel->setAttributedText(std::move(placeholder));
    updatePlaceholderLabelFrame();
}

platform::EdgeInsets RQPlaceholderTextView::effectiveTextInsets() const
{
    // The text container's inset already holds the padding at the ends of each line.
    const auto content = contentInset();
    const auto container = textContainerInset();
    // The two insets add up side by side: a content inset of 10 and a container inset of 8 at the
    // top start the text 18 below the top of the bounds.
    return { content.top + container.top, content.left + container.left, content.bottom + container.bottom,
        content.right + container.right };
}

void RQPlaceholderTextView::setText(std::string text)
{
    TextView::setText(std::move(text));
    updatePlaceholderLabelVisibility();
}

void RQPlaceholderTextView::insertText(std::string_view text)
{
    TextView::insertText(text);
    updatePlaceholderLabelVisibility();
}

void RQPlaceholderTextView::setAttributedText(std::optional<platform::AttributedString> text)
{
    TextView::setAttributedText(std::move(text));
    updatePlaceholderLabelVisibility();
}

void RQPlaceholderTextView::setFont(const platform::Font& font)
{
    TextView::setFont(font);
    m_placeholderLabel->setFont(font);
    // A label shows its attributed text in that text's own fonts: the placeholder follows the view.
    if (auto placeholder = attributedPlaceholder()) {
        // The whole string is covered and only the font is replaced, so colours and other
        // attributes survive.
        placeholder->updateAttributes(0, placeholder->string().size(),
            [&font](platform::TextAttributes& attributes) { attributes.font = font; });
        // Set on the label directly, as the frame is refreshed once below whether or not there is
        // a placeholder.
        m_placeholderLabel->setAttributedText(std::move(placeholder));
    }
    updatePlaceholderLabelFrame();
}

void RQPlaceholderTextView::setTextAlignment(platform::TextAlignment alignment)
{
    TextView::setTextAlignment(alignment);
    m_placeholderLabel->setTextAlignment(alignment);
    updatePlaceholderLabelFrame();
}

void RQPlaceholderTextView::setTextContainerInset(const platform::EdgeInsets& inset)
{
    TextView::setTextContainerInset(inset);
    updatePlaceholderLabelFrame();
}

void RQPlaceholderTextView::setContentInset(const platform::EdgeInsets& inset)
{
    TextView::setContentInset(inset);
    updatePlaceholderLabelFrame();
}

void RQPlaceholderTextView::layoutSubviews()
{
    // The base class lays out first; the label is then wrapped again to the width the view has
    // now.
    TextView::layoutSubviews();
    updatePlaceholderLabelFrame();
}

void RQPlaceholderTextView::updatePlaceholderLabelVisibility()
{
    // A single space or line break counts as text and hides the placeholder.
    m_placeholderLabel->setHidden(!text().empty());
}

void RQPlaceholderTextView::updatePlaceholderLabelFrame()
{
    // The label does not exist until initPlaceholderTextView() has run, and a layout before then
    // has nothing to place.
    if (!m_placeholderLabel)
        return;
    // Bounds, not frame: the view scrolls its bounds, and the placeholder moves with the text.
    const auto area = bounds();
    const auto insets = effectiveTextInsets();
    const platform::Rect available { area.minX() + insets.left, area.minY() + insets.top,
        area.width() - insets.left - insets.right, area.height() - insets.top - insets.bottom };
    // The label gets the full text width before it is measured, so that it wraps where typed text
    // would.
    m_placeholderLabel->setFrame(available);
    m_placeholderLabel->sizeToFit();
    // Only the fitted height is kept. Sizing to fit may narrow the label to its text, and centred
    // or right-aligned text needs the full width to line up. In bounds 343 wide with insets of 5
    // on both sides, the label ends up 333 wide whatever its text.
    m_placeholderLabel->setFrame({ available.origin, { available.width(), m_placeholderLabel->frame().height() } });
}

} // namespace rider
