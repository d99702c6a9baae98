/*
 * Turns the inputs into rows positioned by plain frames and routes what happens in them back to
 * the inputs. refresh() discards every row and calls buildRow() for each input. The link between
 * the two sides is the index: buttons and text fields carry it as their tag, and inputForTag()
 * turns it back into an input, so m_inputs must not change without a rebuild. Typing arrives
 * either through shouldChangeCharactersInRange(), for formatting inputs, or through the
 * text-change observers, and both end in reportChange(). Delegate calls may replace the inputs or
 * release the view, which is why several handlers hold shared pointers across them.
 */
#include "rider/UI/RQInputTableView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace rider {

namespace {

// Keeps a label column even when no input has a label text.
constexpr double kMinimumLabelWidth = 30;
constexpr double kMargin = 10;
constexpr double kLabelGap = 20;
constexpr double kAccessoryWidth = 30;
// The two "Right" values run from the row's right edge to the button's left edge: in a row 345
// wide the accessory starts at 310 and the secondary one at 285, before any offset.
constexpr double kAccessoryRight = 35;
constexpr double kSecondaryAccessoryRight = 60;
constexpr double kSecondaryAccessoryReserve = 12;
constexpr double kPrefixGap = 5;
// The plain button of the kit's styles.
constexpr unsigned kPlainButtonStyle = 17;

} // namespace

std::shared_ptr<RQInputTableView> RQInputTableView::create(const platform::Rect& frame)
{
    return std::make_shared<RQInputTableView>(Passkey(), frame);
}

RQInputTableView::RQInputTableView(Passkey, const platform::Rect& frame)
    : View(frame)
{
    setBackgroundColor(RQColor::whiteColor());
    layer()->setBorderColor(RQColor::tavoGrey80());
    layer()->setBorderWidth(1);
    layer()->setCornerRadius(3);
}

RQInputTableView::~RQInputTableView() = default;

void RQInputTableView::setInputs(std::vector<std::shared_ptr<RQInput>> inputs)
{
    m_inputs = std::move(inputs);
    // The old rows carry indices into the previous vector, so they have to be replaced at once.
    refresh();
}

// The pointer is borrowed from m_inputs. A caller that still needs the input after calling the
// delegate must hold its shared pointer as well.
RQInput* RQInputTableView::inputForTag(int tag) const
{
    if (tag < 0 || static_cast<std::size_t>(tag) >= m_inputs.size())
        return nullptr;
    return m_inputs[static_cast<std::size_t>(tag)].get();
}

// Looks at each nonempty label text, including that of an input whose label is hidden or has its
// own width. Texts measuring 52 and 18 give 52; a lone 18 gives the minimum of 30.
double RQInputTableView::widestLabelWidth() const
{
    double widest = 0;
    for (const auto& input : m_inputs) {
        if (!input->labelText().empty())
            widest = std::max(widest, platform::TextLayout::measure(input->labelText(), input->labelFont()).width);
    }
    return std::max(widest, kMinimumLabelWidth);
}

void RQInputTableView::refresh()
{
    // A copy, because removing a view changes the list being walked. Everything inside this view
    // goes, including subviews added from outside.
    auto subviews = this->subviews();
    for (const auto& view : subviews)
        view->removeFromSuperview();
    // Ends the observations of the old fields, whose tags could point at the wrong input once the
    // rows are rebuilt.
    m_textChangeObservers.clear();
    m_textFields.clear();

    // Measured over all inputs before the first row is built, so that the labels share one right
    // edge.
    const double labelWidth = widestLabelWidth();
    double y = 0;
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        buildRow(static_cast<int>(i), y, labelWidth);
        // Rows of 44, 44 and 60 start at 0, 44 and 88 and give the view a height of 148.
        y += m_inputs[i]->cellHeight();
    }
    setHeight(*this, static_cast<float>(y));
}

// Works from the outside in: the label takes its room on the left, the pictures on the right, and
// prefix and value share what is left. The width is read once here, so a view that is resized
// later needs refresh() to fit its rows.
void RQInputTableView::buildRow(int index, double y, double commonLabelWidth)
{
    const RQInput& input = *m_inputs[static_cast<std::size_t>(index)];
    const double w = frame().width();
    const double h = input.cellHeight();

    auto row = platform::View::create({ 0, y, w, h });
    addSubview(row);

    double x = kMargin;
    if (input.labelVisible()) {
        // An input's own width wins over the common column, and applies to this row only.
        const double width = input.labelWidth() > 0 ? input.labelWidth() : commonLabelWidth;
        auto label = platform::Label::create({ kMargin, 0, width, h });
        label->setBackgroundColor(platform::Color::clear());
        label->setFont(input.labelFont());
        label->setTextAlignment(platform::TextAlignment::Right);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setTextColor(input.showError() ? RQColor::redColor() : RQColor::tavoBlack60());
        label->setText(input.labelText());
        // The field or value label further down carries the same text as its accessibility label,
        // so it would be read out twice.
        label->setIsAccessibilityElement(false);
        row->addSubview(label);
        // The gap is counted from the label's width and includes the margin: a label 80 wide
        // covers 10 to 90 and the value starts at 100.
        x = width + kLabelGap;
    }

    // The disclosure picture wins over the error picture, which wins over the owner's picture.
    std::shared_ptr<const platform::Image> picture;
    // Filled in for the owner's picture only; the disclosure and error pictures stay at the
    // standard position.
    platform::Size offset;
    std::string pictureLabel;
    if (input.showDisclosureIcon()) {
        picture = platform::Image::named("squiggle");
        pictureLabel = input.accessoryImageAccessibilityLabel();
    } else if (input.showErrorIcon()) {
        picture = platform::Image::named("error_pink");
        pictureLabel = RQSharedLocalizationRider()->localizationForStringKey("error");
    } else if (input.accessoryImage()) {
        picture = input.accessoryImage();
        offset = input.accessoryImageOffset();
        pictureLabel = input.accessoryImageAccessibilityLabel();
    }

    // Room kept free at the right end of the row: 10 without pictures, 50 with the accessory
    // button and 62 with both, as long as alignFrame() leaves the button 30 wide.
    double reserve = kMargin;
    if (picture) {
        auto button = RQButton::buttonWithStyle(kPlainButtonStyle);
        button->setFrame({ w - kAccessoryRight + offset.width, offset.height, kAccessoryWidth, h });
        button->setTag(index);
        // A disabled button serves as a plain picture here, so it must not be dimmed.
        button->setAdjustsImageWhenDisabled(false);
        button->setEnabled(input.accessoryButtonEnabled());
        // A button that does nothing is not announced as one.
        if (input.accessoryButtonEnabled())
            button->setAccessibilityLabel(pictureLabel);
        button->setImage(picture);
        button->addTarget(this, [](RQInputTableView& self, platform::Control& sender) {
            self.accessoryButtonTouchUpInside(sender, false);
        }, platform::ControlEvent::TouchUpInside);
        alignFrame(*button);
        row->addSubview(button);
        // Uses the width after alignFrame(), which may differ from the one set above.
        reserve = button->frame().width() + kLabelGap;
    }

    if (input.secondaryAccessoryImage()) {
        // Both pictures are shifted by the input's single offset.
        const auto secondaryOffset = input.accessoryImageOffset();
        auto button = RQButton::buttonWithStyle(kPlainButtonStyle);
        button->setFrame({ w - kSecondaryAccessoryRight + secondaryOffset.width, secondaryOffset.height,
            kAccessoryWidth, h });
        button->setTag(index);
        button->setAccessibilityLabel(input.secondaryAccessoryImageAccessibilityLabel());
        button->setImage(input.secondaryAccessoryImage());
        button->addTarget(this, [](RQInputTableView& self, platform::Control& sender) {
            self.accessoryButtonTouchUpInside(sender, true);
        }, platform::ControlEvent::TouchUpInside);
        alignFrame(*button);
        row->addSubview(button);
        reserve += kSecondaryAccessoryReserve;
    }

    // With x at 100 in a row 345 wide this gives 235 without pictures, 195 with the accessory and
    // 183 with both, so the value then ends at 283, just short of the secondary button at 285.
    double valueWidth = w - x - reserve;
    const auto valueFont = RQFont::narrowMedium15();

    if (input.prefixLabelVisible()) {
        const double c = input.prefixText().empty()
            ? 0
            : platform::TextLayout::measure(input.prefixText(), valueFont).width;
        auto prefix = platform::Label::create({ x, 0, c, h });
        prefix->setBackgroundColor(platform::Color::clear());
        prefix->setFont(valueFont);
        prefix->setTextAlignment(platform::TextAlignment::Left);
        prefix->setTextColor(RQColor::blackColor());
        prefix->setText(input.prefixText());
        prefix->setTag(index);
        if (!input.prefixAccessibilityLabel().empty()) {
            prefix->setAccessibilityLabel(input.prefixAccessibilityLabel());
            prefix->setAccessibilityValue(input.prefixText());
        }
        row->addSubview(prefix);
        // Start and width move by the same amount, so the right edge stays put: a prefix 24 wide
        // turns 100 and 235 into 129 and 206. A visible but empty prefix still costs the gap of 5.
        x += c + kPrefixGap;
        valueWidth -= c + kPrefixGap;
    }

    if (input.editable()) {
        auto field = platform::TextField::create({ x, 0, valueWidth + kPrefixGap, h });
        field->setBackgroundColor(platform::Color::clear());
        field->setFont(valueFont);
        field->setTextAlignment(platform::TextAlignment::Left);
        field->setContentVerticalAlignment(platform::ContentVerticalAlignment::Center);
        field->setTextColor(RQColor::blackColor());
        field->setText(input.valueText());
        field->setPlaceholder(input.placeholderText());
        field->setKeyboardType(input.keyboardType());
        field->setSecureTextEntry(input.secureTextEntry());
        field->setAutocapitalizationType(input.autocapitalizationType());
        field->setReturnKeyType(input.returnKeyType());
        field->setAutocorrectionType(platform::TextAutocorrectionType::No);
        field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
        field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(sharedAs<RQInputTableView>()));
        // The tag is the input's index, not the field's position in m_textFields, because fixed
        // rows add no field. With the second of three inputs fixed, the two fields are tagged 0
        // and 2.
        field->setTag(index);
        if (!input.labelText().empty())
            field->setAccessibilityLabel(input.labelText());
        row->addSubview(field);
        m_textFields.push_back(field);
        // Reports edits that the field makes by itself. The block holds the field weakly, so an
        // observer does not keep a discarded field alive, and the token is stored so that
        // refresh() can end the observation.
        m_textChangeObservers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            platform::kTextFieldTextDidChangeNotification, field,
            platform::weakBlock(this, [weakField = std::weak_ptr<platform::TextField>(field)](
                                          RQInputTableView& self, const platform::Notification&) {
                if (auto field = weakField.lock())
                    self.textFieldTextDidChange(*field);
            })));
    } else {
        auto value = platform::Label::create({ x, 0, valueWidth, h });
        value->setBackgroundColor(platform::Color::clear());
        value->setFont(valueFont);
        value->setTextAlignment(platform::TextAlignment::Left);
        value->setTextColor(RQColor::blackColor());
        value->setText(input.valueText());
        value->setTag(index);
        if (!input.labelText().empty()) {
            value->setAccessibilityLabel(input.labelText());
            value->setAccessibilityValue(input.valueText());
        }
        row->addSubview(value);
    }

    // The last row gets no line, since the view's own border closes the form there.
    if (static_cast<std::size_t>(index) + 1 < m_inputs.size()) {
        const double hairline = platform::Screen::main().hairlineWidth();
        auto separator = platform::View::create({ 0, h - 1, w, hairline });
        separator->setBackgroundColor(RQColor::tavoGrey80());
        row->addSubview(separator);
    }
}

// Searches by tag because positions in m_textFields shift as soon as an input is not editable.
bool RQInputTableView::becomeFirstResponderWithIndex(int index)
{
    for (const auto& field : m_textFields) {
        if (field->tag() == index)
            return field->becomeFirstResponder();
    }
    return false;
}

bool RQInputTableView::becomeFirstResponder()
{
    if (m_textFields.empty())
        return false;
    return becomeFirstResponderWithIndex(0);
}

bool RQInputTableView::resignFirstResponder()
{
    View::resignFirstResponder();
    // A copy, so the loop stays valid if giving up the focus leads to a rebuild that clears
    // m_textFields.
    auto fields = m_textFields;
    for (const auto& field : fields)
        field->resignFirstResponder();
    return true;
}

// Holds both the view and the delegate for the length of the call, since the delegate may drop its
// last reference to the form while handling it. A missing delegate and one that declines give the
// same false.
bool RQInputTableView::reportChange(RQInput& input, const std::string& newString)
{
    auto protector = sharedAs<RQInputTableView>();
    if (auto delegate = m_delegate.lock())
        return delegate->inputTableViewDidChangeCharactersInInput(*this, input, newString);
    return false;
}

bool RQInputTableView::textFieldShouldBeginEditing(platform::TextField& field)
{
    auto* input = inputForTag(field.tag());
    auto delegate = m_delegate.lock();
    if (!input || !delegate)
        return true;
    return delegate->inputTableViewShouldBeginEditing(*this, *input);
}

void RQInputTableView::textFieldDidBeginEditing(platform::TextField& field)
{
    auto* input = inputForTag(field.tag());
    if (auto delegate = m_delegate.lock(); input && delegate)
        delegate->inputTableViewDidBeginEditing(*this, *input);
}

// The next field is the neighbour in m_textFields, so rows with fixed text are skipped. In the
// last one the delegate decides: when it answers true the focus stays where the delegate left it,
// otherwise the field gives it up.
bool RQInputTableView::textFieldShouldReturn(platform::TextField& field)
{
    auto protector = sharedAs<RQInputTableView>();
    auto it = std::find_if(m_textFields.begin(), m_textFields.end(),
        [&](const auto& candidate) { return candidate.get() == &field; });
    if (it != m_textFields.end() && std::next(it) != m_textFields.end()) {
        (*std::next(it))->becomeFirstResponder();
        return true;
    }
    auto* input = inputForTag(field.tag());
    auto delegate = m_delegate.lock();
    if (!input || !delegate || !delegate->inputTableViewDidCompleteLastInput(*this, *input))
        field.resignFirstResponder();
    return true;
}

// Answering true lets the field apply the edit itself, and textFieldTextDidChange() then stores
// and reports it. For a formatting input everything happens here and the answer is false, because
// the field would otherwise insert the typed text a second time.
bool RQInputTableView::shouldChangeCharactersInRange(
    platform::TextField& field, platform::TextRange range, std::string_view replacement)
{
    auto* input = inputForTag(field.tag());
    if (!input)
        return true;
    const std::string current = field.text();
    const std::string newText = platform::replacingUtf16Range(current, range, replacement);
    if (!input->includeFormatting())
        return true;

    auto protector = sharedAs<RQInputTableView>();
    // A found input proves the tag is in range. Holding it keeps `input` valid below even if the
    // delegate calls setInputs().
    auto keepInput = m_inputs[static_cast<std::size_t>(field.tag())];
    // Without a delegate to format it, the typed text is kept as it is rather than lost.
    if (!reportChange(*input, newText))
        input->setValueText(newText);

    // The caret stays as far from the end as it was, so formatting that adds or drops
    // separators before it does not move it within the digits the user is looking at.
    const auto selection = field.selectedTextRange();
    // Measured from the end of the selection and taken before setText(), which may move it. It is
    // zero or negative, and counts UTF-16 units like the selection, not the bytes of the string.
    // Typing 4 before the last digit of "555123" gives -1; if the delegate formats the result as
    // "555-1243", 8 - 1 puts the caret at 7, still before the 3.
    const auto fromEnd = static_cast<long long>(selection.location + selection.length)
        - static_cast<long long>(platform::utf16Length(current));
    field.setText(input->valueText());
    const auto newLength = static_cast<long long>(platform::utf16Length(input->valueText()));
    // Stops at 0 when the new value is shorter than the old distance from the end: a length of 2
    // with -4 would otherwise go below zero and wrap in the unsigned cast.
    const auto caret = static_cast<std::size_t>(std::max<long long>(0, newLength + fromEnd));
    field.setSelectedTextRange({ caret, 0 });
    return false;
}

// The input is emptied before the report, so the delegate already finds the new value in it. Its
// answer does not matter here: the field is cleared either way.
bool RQInputTableView::textFieldShouldClear(platform::TextField& field)
{
    if (auto* input = inputForTag(field.tag())) {
        auto keepInput = m_inputs[static_cast<std::size_t>(field.tag())];
        input->setValueText(std::string());
        reportChange(*input, std::string());
    }
    return true;
}

// The counterpart for edits the field has already made. The text is stored first, so the
// delegate's answer is not needed, and the field is not written back to, even if the delegate
// changes valueText.
void RQInputTableView::textFieldTextDidChange(platform::TextField& field)
{
    auto* input = inputForTag(field.tag());
    if (!input)
        return;
    auto keepInput = m_inputs[static_cast<std::size_t>(field.tag())];
    const std::string text = field.text();
    input->setValueText(text);
    reportChange(*input, text);
}

// Both buttons of a row share one tag, so `secondary` tells them apart. Without a delegate a tap
// does nothing.
void RQInputTableView::accessoryButtonTouchUpInside(platform::Control& button, bool secondary)
{
    auto* input = inputForTag(button.tag());
    auto delegate = m_delegate.lock();
    if (!input || !delegate)
        return;
    // Keeps the input alive should the delegate rebuild the form in response to the tap.
    auto keepInput = m_inputs[static_cast<std::size_t>(button.tag())];
    if (secondary)
        delegate->inputTableViewDidClickSecondaryAccessoryButton(*this, *input);
    else
        delegate->inputTableViewDidClickAccessoryButton(*this, *input);
}

} // namespace rider
