/*
 * Builds a table row and lays it out by hand. The constructor creates the standard views but
 * leaves them unattached; installSubviews() joins them to the cell once a shared_ptr owns it, on
 * the first access, update or layout that needs them. Setters store their value, then refresh the
 * views through updateAccessory() or updateSelectionLook(), or ask for a new layout.
 * layoutSubviews() places the accessory first, gives the content view the room left over, and then
 * arranges the image and labels inside it. Because the fields hold the state, values set before
 * installation still take effect.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace platform {

namespace {

const Color kSeparatorColor = Color::white(0.78);
const Color kSelectedBackgroundColor = Color::white(0.85);
const Color kGlyphColor = Color::white(0.78);
const Color kTintColor = Color::rgb(0, 0.48, 1);
// Room between the content and the accessory.
constexpr double kAccessoryGap = 10;
// The width of the text column of TableViewCellStyle::Value2.
constexpr double kValue2TextColumn = 76;
constexpr double kLabelGap = 6;

// The glyph of an accessory type: a chevron, a check mark, an info circle or both.
class AccessoryGlyph final : public View {
public:
    explicit AccessoryGlyph(TableViewCellAccessoryType type)
        : View(Rect { {}, sizeFor(type) })
        , m_type(type)
    {
        setUserInteractionEnabled(false);
    }

    // Static, so that accessorySize() can ask for a size without a glyph. None gives a zero size,
    // which accessoryFrame() takes to mean that there is no accessory.
    static Size sizeFor(TableViewCellAccessoryType type)
    {
        switch (type) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            return { 8, 13 };
        case TableViewCellAccessoryType::Checkmark:
            return { 14, 11 };
        case TableViewCellAccessoryType::DetailButton:
            return { 22, 22 };
        case TableViewCellAccessoryType::DetailDisclosureButton:
            // The info circle's box, a gap of 15 and the chevron's width: 45 in all.
            return { 22 + 15 + 8, 22 };
        case TableViewCellAccessoryType::None:
            break;
        }
        return {};
    }

    void draw(Context& context, const Rect& rect) override
    {
        StrokeStyle line;
        line.width = 2;
        line.cap = LineCap::Round;
        line.join = LineJoin::Round;
        // Measured from the right edge, so the same shape serves both the plain chevron and the
        // one after the info circle. The line is 2 wide with round ends, so it reaches 1 beyond
        // its points: 5.5 + 1 on either side of the middle fills the height of 13.
        auto chevron = [&](double right) {
            Path path;
            path.moveTo({ right - 7, rect.midY() - 5.5 });
            path.lineTo({ right - 1.5, rect.midY() });
            path.lineTo({ right - 7, rect.midY() + 5.5 });
            context.stroke(path, kGlyphColor, line);
        };
        // Measured from the left edge: the circle covers x 1 to 21, which in the glyph of width 45
        // stays clear of the chevron's points at 38 to 43.5.
        auto info = [&] {
            Rect circle { rect.x() + 1, rect.midY() - 10, 20, 20 };
            StrokeStyle ring;
            ring.width = 1;
            context.stroke(Path::ellipse(circle), kTintColor, ring);
            context.fillRect({ circle.midX() - 1, circle.midY() - 2, 2, 7 }, kTintColor);
            context.fill(Path::circle({ circle.midX(), circle.midY() - 5 }, 1.2), kTintColor);
        };
        switch (m_type) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            chevron(rect.maxX());
            break;
        case TableViewCellAccessoryType::Checkmark: {
            Path check;
            check.moveTo({ rect.x() + 1, rect.midY() });
            check.lineTo({ rect.x() + 5, rect.maxY() - 1 });
            check.lineTo({ rect.maxX() - 1, rect.y() + 1 });
            context.stroke(check, kTintColor, line);
            break;
        }
        case TableViewCellAccessoryType::DetailButton:
            info();
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton:
            info();
            chevron(rect.maxX());
            break;
        case TableViewCellAccessoryType::None:
            break;
        }
    }

private:
    TableViewCellAccessoryType m_type;
};

} // namespace

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, std::string reuseIdentifier)
{
    return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
}

TableViewCell::TableViewCell()
    : TableViewCell(TableViewCellStyle::Default, {})
{
}

// Nothing is attached here: weak_from_this() is still empty during construction, so
// installSubviews() could do nothing yet.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect { 0, 0, 320, 44 })
    , m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
    setBackgroundColor(Color::white());
    m_contentView = View::create(bounds());
    m_textLabel = Label::create();
    m_imageView = ImageView::create();
    if (style != TableViewCellStyle::Default)
        m_detailTextLabel = Label::create();
    // Default has no detail label, hence the null check in the case it shares with Subtitle. The
    // Value1 and Value2 cases rely on the label created just above.
    switch (style) {
    case TableViewCellStyle::Default:
    case TableViewCellStyle::Subtitle:
        if (m_detailTextLabel)
            m_detailTextLabel->setFont(Font::system(12));
        break;
    case TableViewCellStyle::Value1:
        m_detailTextLabel->setTextColor(Color::gray());
        m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        break;
    case TableViewCellStyle::Value2:
        m_textLabel->setFont(Font::system(12, FontWeight::Bold));
        m_textLabel->setTextColor(kTintColor);
        m_textLabel->setTextAlignment(TextAlignment::Right);
        m_detailTextLabel->setFont(Font::system(15));
        break;
    }
    // Stays out of the view tree until updateSelectionLook() has a selection to show.
    m_selectedBackgroundView = View::create(bounds());
    m_selectedBackgroundView->setBackgroundColor(kSelectedBackgroundColor);
    m_separator = View::create();
    m_separator->setBackgroundColor(kSeparatorColor);
    m_separator->setUserInteractionEnabled(false);
}

TableViewCell::~TableViewCell() = default;

// Const because the const getters call it. While no shared_ptr owns the cell it returns with
// m_installed still false, so a later call tries again; after one success it does nothing.
void TableViewCell::installSubviews() const
{
    if (m_installed || weak_from_this().expired())
        return;
    // Set before the work, because updateAccessory() and updateSelectionLook() below call back
    // into this method and would otherwise recurse without end.
    m_installed = true;
    auto self = std::const_pointer_cast<TableViewCell>(
        std::static_pointer_cast<const TableViewCell>(shared_from_this()));
    // setBackgroundView() merely stores a view given before installation, so it is attached here,
    // at the bottom.
    if (m_backgroundView)
        self->insertSubview(m_backgroundView, 0);
    self->addSubview(m_contentView);
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    if (m_detailTextLabel)
        m_contentView->addSubview(m_detailTextLabel);
    self->addSubview(m_separator);
    // These two calls apply any accessory, selection or highlight that was set before the cell was
    // owned.
    self->updateAccessory();
    self->updateSelectionLook();
}

void TableViewCell::replaceTextLabel(std::shared_ptr<Label> label)
{
    replaceLabel(m_textLabel, std::move(label));
}

void TableViewCell::replaceDetailTextLabel(std::shared_ptr<Label> label)
{
    replaceLabel(m_detailTextLabel, std::move(label));
}

// `slot` is the member itself, so assigning to it changes which label the cell lays out. An empty
// slot stays empty and a null `label` is ignored. The new label keeps its own text, font, colour
// and alignment; nothing is copied from the old one. In a cell that is not installed yet the old
// label has no superview, and installSubviews() adds the new one later.
void TableViewCell::replaceLabel(std::shared_ptr<Label>& slot, std::shared_ptr<Label> label)
{
    if (!slot || !label || slot == label)
        return;
    if (auto parent = slot->superview()) {
        const auto& siblings = parent->subviews();
        // The position has to be found before the old label is removed; afterwards it is no longer
        // among the siblings.
        auto index
            = static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), slot) - siblings.begin());
        slot->removeFromSuperview();
        parent->insertSubview(label, index);
    }
    slot = std::move(label);
    setNeedsLayout();
}

const std::shared_ptr<View>& TableViewCell::contentView() const
{
    installSubviews();
    return m_contentView;
}

const std::shared_ptr<Label>& TableViewCell::textLabel() const
{
    installSubviews();
    return m_textLabel;
}

const std::shared_ptr<Label>& TableViewCell::detailTextLabel() const
{
    installSubviews();
    return m_detailTextLabel;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() const
{
    installSubviews();
    return m_imageView;
}

// MARK: Accessory and backgrounds

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    if (m_accessoryType == type)
        return;
    // The type is remembered even while an accessory view hides its glyph, and the glyph appears
    // once that view is set back to null.
    m_accessoryType = type;
    updateAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    if (m_accessoryView == view)
        return;
    // The old view is detached only if it is still in this cell; it may have been moved to another
    // parent in the meantime.
    if (m_accessoryView && m_accessoryView->superview().get() == this)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    updateAccessory();
}

// Brings the right edge in line with the fields. A glyph's type is fixed when it is made, so the
// old glyph is dropped and a new one built rather than changed. An accessory view wins over the
// type, so at most one of the two is present.
void TableViewCell::updateAccessory()
{
    installSubviews();
    if (!m_installed)
        return;
    if (m_accessoryGlyph) {
        m_accessoryGlyph->removeFromSuperview();
        m_accessoryGlyph.reset();
    }
    if (m_accessoryView) {
        addSubview(m_accessoryView);
    } else if (m_accessoryType != TableViewCellAccessoryType::None) {
        m_accessoryGlyph = std::make_shared<AccessoryGlyph>(m_accessoryType);
        addSubview(m_accessoryGlyph);
    }
    setNeedsLayout();
}

// An accessory view keeps the size its owner gave it; layout moves it but does not measure it.
Size TableViewCell::accessorySize() const
{
    if (m_accessoryView)
        return m_accessoryView->frame().size;
    return AccessoryGlyph::sizeFor(m_accessoryType);
}

// Centred vertically, kMargin from the right edge. In a cell of 320 by 44, a chevron of 8 by 13
// lands at x = 320 - 15 - 8 = 297 and y = (44 - 13) / 2 = 15.5.
Rect TableViewCell::accessoryFrame() const
{
    Size size = accessorySize();
    if (size.width <= 0 && size.height <= 0)
        return {};
    Rect b = bounds();
    return { b.maxX() - kMargin - size.width, b.y() + (b.height() - size.height) / 2, size.width,
        size.height };
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    m_selectionStyle = style;
    updateSelectionLook();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView == view)
        return;
    if (m_backgroundView && m_backgroundView->superview().get() == this)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Index 0 puts it below a selected background that may already be showing.
    if (m_backgroundView && m_installed)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView == view)
        return;
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() == this)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    // Attaches the new view at once if the row is showing a selection. With null, the labels and
    // image still take their highlighted look.
    updateSelectionLook();
}

void TableViewCell::setSeparatorInset(const EdgeInsets& inset)
{
    m_separatorInset = inset;
    setNeedsLayout();
}

void TableViewCell::setSeparator(bool visible, const Color& color)
{
    m_separatorVisible = visible;
    m_separator->setBackgroundColor(color);
    m_separator->setHidden(!visible);
}

// MARK: State

void TableViewCell::setSelected(bool selected, Animated)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, Animated)
{
    if (m_highlighted == highlighted)
        return;
    // Kept apart from m_selected, so lifting the finger from a selected row does not clear its
    // background.
    m_highlighted = highlighted;
    updateSelectionLook();
}

void TableViewCell::setEditing(bool editing, Animated)
{
    if (m_editing == editing)
        return;
    // The indent and the editing control follow in the next layout pass.
    m_editing = editing;
    setNeedsLayout();
}

void TableViewCell::setEditingStyle(TableViewCellEditingStyle style, std::function<void()> controlTapped)
{
    m_editingStyle = style;
    // Stored even when the style is unchanged, since each call may bring a different action.
    m_editingControlTapped = std::move(controlTapped);
    setNeedsLayout();
}

void TableViewCell::setShowingDeleteConfirmation(bool showing, std::function<void()> deleteTapped)
{
    // Replaced before the early return, so a repeated call can still change the action. Leaving
    // out the argument clears it, as prepareForReuse() does.
    m_deleteTapped = std::move(deleteTapped);
    if (m_showingDeleteConfirmation == showing)
        return;
    m_showingDeleteConfirmation = showing;
    setNeedsLayout();
}

// Selection and highlight share one look, shown if either is set and the style is not None. The
// superview checks make repeated calls harmless: the background is inserted or removed only when
// its presence has to change.
void TableViewCell::updateSelectionLook()
{
    installSubviews();
    if (!m_installed)
        return;
    bool shown = (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
    if (m_selectedBackgroundView) {
        if (shown && m_selectedBackgroundView->superview().get() != this) {
            // Above the plain background, below the content.
            std::size_t index = m_backgroundView && m_backgroundView->superview().get() == this ? 1 : 0;
            insertSubview(m_selectedBackgroundView, index);
            // Sized here so that it fits the cell without waiting for the next layout.
            m_selectedBackgroundView->setFrame(bounds());
        } else if (!shown && m_selectedBackgroundView->superview().get() == this) {
            m_selectedBackgroundView->removeFromSuperview();
        }
    }
    m_textLabel->setHighlighted(shown);
    if (m_detailTextLabel)
        m_detailTextLabel->setHighlighted(shown);
    m_imageView->setHighlighted(shown);
}

// Goes through the virtual setters, so overrides in subclasses run too. Text, image, accessory and
// editing style keep the previous row's values; whoever fills the cell has to set them again.
void TableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
    setEditing(false);
    setShowingDeleteConfirmation(false);
}

// MARK: Layout

void TableViewCell::layoutEditingViews()
{
    Rect b = bounds();
    bool control = m_editing && m_editingStyle != TableViewCellEditingStyle::None;
    // Both buttons are made the first time they are needed and then kept, being added and removed
    // as the state changes.
    if (control && !m_editingControl) {
        m_editingControl = Button::create();
        m_editingControl->layer()->setCornerRadius(11);
        m_editingControl->setTitleColor(Color::white());
        // The handler looks up m_editingControlTapped at the time of the tap, so setEditingStyle()
        // can change the action without registering a new target.
        m_editingControl->addTarget(
            this,
            [](TableViewCell& self) {
                if (self.m_editingControlTapped)
                    self.m_editingControlTapped();
            },
            ControlEvent::TouchUpInside);
    }
    if (m_editingControl) {
        if (control) {
            bool deletes = m_editingStyle == TableViewCellEditingStyle::Delete;
            m_editingControl->setTitle(deletes ? "\u2212" : "+");
            m_editingControl->setBackgroundColor(
                deletes ? Color::rgb(1, 0.23, 0.19) : Color::rgb(0.3, 0.85, 0.39));
            m_editingControl->setAccessibilityLabel(deletes ? "Delete" : "Insert");
            // Covers x 8 to 30, within the kEditingIndent of 38 that layoutSubviews() frees on the
            // left. The corner radius of 11 is half the side, which makes it round.
            m_editingControl->setFrame({ 8, (b.height() - 22) / 2, 22, 22 });
            addSubview(m_editingControl);
        } else {
            m_editingControl->removeFromSuperview();
        }
    }
    if (m_showingDeleteConfirmation && !m_deleteButton) {
        m_deleteButton = Button::create();
        m_deleteButton->setTitle("Delete");
        m_deleteButton->setTitleColor(Color::white());
        m_deleteButton->setBackgroundColor(Color::rgb(1, 0.23, 0.19));
        m_deleteButton->addTarget(
            this,
            [](TableViewCell& self) {
                // The action is moved out before it runs: a second tap finds nothing to call, and
                // the action may itself hide the confirmation, which overwrites m_deleteTapped,
                // without destroying the function being run.
                if (auto tapped = std::exchange(self.m_deleteTapped, nullptr))
                    tapped();
            },
            ControlEvent::TouchUpInside);
    }
    if (m_deleteButton) {
        if (m_showingDeleteConfirmation) {
            m_deleteButton->setFrame({ b.maxX() - kDeleteButtonWidth, 0, kDeleteButtonWidth, b.height() });
            addSubview(m_deleteButton);
        } else {
            m_deleteButton->removeFromSuperview();
        }
    }
}

// The order matters: the accessory decides the content view's width, and the content view's bounds
// decide where the image and labels go.
void TableViewCell::layoutSubviews()
{
    installSubviews();
    View::layoutSubviews();
    Rect b = bounds();
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);

    Rect accessory = accessoryFrame();
    if (auto view = m_accessoryView ? m_accessoryView : m_accessoryGlyph) {
        view->setFrame(accessory);
        // The Delete button takes over the right edge, so the accessory gives way while it is out.
        view->setHidden(m_showingDeleteConfirmation);
    }
    // With a chevron at x = 297 the content ends at 287; with no accessory it runs to the cell's
    // edge at 320. Editing moves the left side to 38, which leaves a width of 249 beside the
    // chevron.
    double contentRight = accessory.isEmpty() ? b.maxX() : accessory.minX() - kAccessoryGap;
    bool indented = m_editing && m_editingStyle != TableViewCellEditingStyle::None;
    double contentLeft = b.x() + (indented ? kEditingIndent : 0);
    m_contentView->setFrame({ contentLeft, b.y(), std::max(0.0, contentRight - contentLeft), b.height() });
    layoutEditingViews();

    // One device pixel: half a point on a screen of scale 2.
    double hairline = 1 / Screen::main().scale();
    m_separator->setFrame({ m_separatorInset.left, b.height() - hairline,
        std::max(0.0, b.width() - m_separatorInset.left - m_separatorInset.right), hairline });
    m_separator->setHidden(!m_separatorVisible);
    // The accessory and editing buttons may have been added after the separator and would cover
    // it.
    bringSubviewToFront(*m_separator);

    // The standard views, within the content view.
    Rect content = m_contentView->bounds();
    double x = kMargin;
    // With an accessory, kAccessoryGap already keeps the labels clear of it, so the right margin
    // applies only without one.
    double right = content.maxX() - (accessory.isEmpty() ? kMargin : 0);
    if (m_imageView->image()) {
        Size image = m_imageView->sizeThatFits(content.size);
        // Only the height is limited; the width stays as measured, and the labels start kMargin
        // after it.
        image.height = std::min(image.height, content.height());
        m_imageView->setFrame({ x, (content.height() - image.height) / 2, image.width, image.height });
        x += image.width + kMargin;
    } else {
        m_imageView->setFrame({ x, 0, 0, 0 });
    }
    double width = std::max(0.0, right - x);
    Size text = m_textLabel->sizeThatFits({ width, content.height() });
    // An empty detail label counts as having no size, so Subtitle centres the text alone and
    // Value1 gives it the full width.
    bool hasDetail = m_detailTextLabel && !m_detailTextLabel->text().empty();
    Size detail = hasDetail ? m_detailTextLabel->sizeThatFits({ width, content.height() }) : Size {};
    switch (m_style) {
    case TableViewCellStyle::Default:
        m_textLabel->setFrame({ x, 0, width, content.height() });
        break;
    case TableViewCellStyle::Subtitle: {
        // The two labels are centred as one block: heights of 21 and 15 in a row of 44 start at y
        // = 4.
        double top = (content.height() - text.height - detail.height) / 2;
        m_textLabel->setFrame({ x, top, width, text.height });
        m_detailTextLabel->setFrame({ x, top + text.height, width, detail.height });
        break;
    }
    case TableViewCellStyle::Value1: {
        // The detail is served first and the text gets what remains. With x = 15, right = 305 and
        // a detail 80 wide, the detail starts at 225 and the text is 305 - 80 - 6 - 15 = 204 wide.
        double detailWidth = std::min(detail.width, width);
        m_detailTextLabel->setFrame({ right - detailWidth, 0, detailWidth, content.height() });
        double textWidth = std::max(0.0, right - detailWidth - (hasDetail ? kLabelGap : 0) - x);
        m_textLabel->setFrame({ x, 0, textWidth, content.height() });
        break;
    }
    case TableViewCellStyle::Value2: {
        // The column has a fixed width whatever the text, so details line up from row to row:
        // without an image the text covers 15 to 91 and the detail starts at 97.
        m_textLabel->setFrame({ x, 0, kValue2TextColumn, content.height() });
        double detailX = x + kValue2TextColumn + kLabelGap;
        m_detailTextLabel->setFrame({ detailX, 0, std::max(0.0, right - detailX), content.height() });
        break;
    }
    }
}

} // namespace platform
