/*
 * Tests a form that turns a list of inputs into stacked rows, each with an optional label, prefix,
 * value and accessory buttons. A test builds inputs, hands them to a form in the test window and
 * then reads the row views or types into the text fields. Typed text goes from the field to the
 * delegate and ends up in the input's value, and a recorder stands in as that delegate to log the
 * calls and choose the answers. Rows are numbered by input, while the list of text fields leaves
 * out rows with fixed text, so the two indexes can differ.
 */
#include "rider/UI/RQInputTableView.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Rect;
using platform::TextField;
using platform::View;
using rider::RQInput;
using rider::RQInputTableView;
using rider::RQTextInput;

// The views of one kind directly in `row`, in order.
template <class T> std::vector<std::shared_ptr<T>> partsOf(const View& row)
{
    // Looks at direct children only and keeps their order, which the tests rely on: with a visible
    // label, labels[0] is that label and labels[1] is the prefix or the fixed value. The cast also
    // accepts subclasses of T.
    std::vector<std::shared_ptr<T>> parts;
    for (const auto& view : row.subviews()) {
        if (auto part = std::dynamic_pointer_cast<T>(view))
            parts.push_back(part);
    }
    return parts;
}

// Plain views in a row are its separators.
std::vector<std::shared_ptr<View>> separatorsOf(const View& row)
{
    std::vector<std::shared_ptr<View>> separators;
    for (const auto& view : row.subviews()) {
        // typeid on a reference gives the object's real type, so this matches View itself and
        // nothing derived from it. A dynamic cast would also let labels, fields and buttons
        // through.
        const View& shown = *view;
        if (typeid(shown) == typeid(View))
            separators.push_back(view);
    }
    return separators;
}

// An input with `editable` false is shown as a second label instead of a text field, and cannot
// take the focus.
std::shared_ptr<RQTextInput> labelled(const std::string& label, bool editable = true)
{
    auto input = RQTextInput::textInput();
    input->setLabelText(label);
    input->setLabelVisible(true);
    input->setEditable(editable);
    return input;
}

// Records what the table view tells; formats the value when `format` is set.
class InputRecorder : public rider::RQInputTableViewDelegate {
public:
    bool inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput& input, const std::string& text) override
    {
        // Logged before any formatting, so `changes` holds the whole text as it would be after the
        // edit, not just the typed part and not the formatted result.
        changes.push_back(text);
        // False leaves it to the table view to store the text; true means that the value has
        // already been set here.
        if (!format)
            return false;
        input.setValueText(format(input, text));
        return true;
    }
    bool inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput& input) override
    {
        completed.push_back(&input);
        // True keeps the field in editing, as the delegate has taken over; false makes the table
        // view drop the keyboard.
        return completes;
    }
    bool inputTableViewShouldBeginEditing(RQInputTableView&, RQInput&) override { return allowsEditing; }
    void inputTableViewDidBeginEditing(RQInputTableView&, RQInput& input) override { began.push_back(&input); }
    void inputTableViewDidClickAccessoryButton(RQInputTableView&, RQInput& input) override
    {
        clicked.push_back(&input);
    }
    void inputTableViewDidClickSecondaryAccessoryButton(RQInputTableView&, RQInput& input) override
    {
        secondaryClicked.push_back(&input);
    }

    std::function<std::string(RQInput&, const std::string&)> format;
    bool completes { true };
    bool allowsEditing { true };
    std::vector<std::string> changes;
    // Plain pointers that own nothing, compared by identity to tell which input a call was about.
    std::vector<RQInput*> completed, began, clicked, secondaryClicked;
};

class RQInputTableViewTest : public tavo::test::KitWindowTest {
protected:
    std::shared_ptr<RQInputTableView> formWith(std::vector<std::shared_ptr<RQInput>> inputs, double width = 320)
    {
        // The 500 is just a starting height: setting the inputs resizes the form to the sum of its
        // rows. The default width of 320 is built into the expected frames of the tests.
        auto form = RQInputTableView::create({ 0, 20, width, 500 });
        window().addSubview(form);
        form->setInputs(std::move(inputs));
        return form;
    }
    // Each input gives one direct subview in the same order; at() throws if the row does not
    // exist.
    static const View& row(const RQInputTableView& form, std::size_t i) { return *form.subviews().at(i); }
    static std::shared_ptr<rider::RQButton> button(const RQInputTableView& form, std::size_t i, std::size_t n = 0)
    {
        // Index 0 is the main accessory and 1 the secondary one. A missing button gives null,
        // which callers check before use.
        auto buttons = partsOf<rider::RQButton>(row(form, i));
        return n < buttons.size() ? buttons[n] : nullptr;
    }
};

TEST_F(RQInputTableViewTest, NewFormIsAnEmptyBorderedWhiteBox)
{
    auto form = formWith({});
    EXPECT_EQ(form->frame(), Rect(0, 20, 320, 0)) << "no rows, no height";
    EXPECT_TRUE(form->subviews().empty());
    EXPECT_FALSE(form->becomeFirstResponder());
    EXPECT_EQ(form->backgroundColor(), rider::RQColor::whiteColor());
    EXPECT_EQ(form->layer()->borderColor(), rider::RQColor::tavoGrey80());
    EXPECT_EQ(form->layer()->borderWidth(), 1);
    EXPECT_EQ(form->layer()->cornerRadius(), 3);
}

TEST_F(RQInputTableViewTest, RowsStackWithACommonLabelColumnAndSeparatorsBetween)
{
    const auto font = rider::RQFont::narrowMedium15();
    // The four inputs differ on purpose: an own height, an own label width, an empty label with
    // fixed text, and no label at all. "Promotion code" is the widest label and sets the column
    // for the rows without a width of their own, even the empty one.
    auto tall = labelled("Promotion code");
    tall->setCellHeight(56);
    auto fixedWidth = labelled("Name");
    fixedWidth->setLabelWidth(70);
    auto emptyLabel = labelled("", false);
    emptyLabel->setValueText("Fixed");
    auto noLabel = RQTextInput::textInput();
    noLabel->setEditable(true);
    auto form = formWith({ tall, fixedWidth, emptyLabel, noLabel });

    const double common = platform::TextLayout::measure("Promotion code", font).width;
    const double hairline = platform::Screen::main().hairlineWidth();
    struct Case {
        double y, height, labelWidth; // labelWidth 0: no label
        double valueX;
        bool editable, separator;
    };
    // Each y is the sum of the heights above it: 56, then 56 + 40 = 96, then 136, for a total of
    // 176. The value starts after a 10 point margin, the label and a 10 point gap, so a label of
    // 70 puts it at 90; without a label it starts at 10.
    const Case cases[] = {
        { 0, 56, common, common + 20, true, true },
        { 56, 40, 70, 90, true, true },
        { 96, 40, common, common + 20, false, true },
        { 136, 40, 0, 10, true, false },
    };
    ASSERT_EQ(form->subviews().size(), 4U);
    EXPECT_EQ(form->frame().height(), 176) << "rows of different heights stack without gaps";
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        const auto& r = row(*form, i);
        EXPECT_EQ(r.frame(), Rect(0, c.y, 320, c.height));
        auto labels = partsOf<platform::Label>(r);
        if (c.labelWidth > 0) {
            ASSERT_FALSE(labels.empty());
            EXPECT_EQ(labels[0]->frame(), Rect(10, 0, c.labelWidth, c.height));
            EXPECT_EQ(labels[0]->textAlignment(), platform::TextAlignment::Right);
            EXPECT_EQ(labels[0]->textColor(), rider::RQColor::tavoBlack60());
            EXPECT_FALSE(labels[0]->isAccessibilityElement());
        }
        // Without accessories the value reaches 10 points from the right edge (a field 5 beyond).
        const double valueWidth = 320 - c.valueX - 10;
        if (c.editable) {
            auto fields = partsOf<TextField>(r);
            ASSERT_EQ(fields.size(), 1U);
            // For the row with the 70 point label the value is 320 - 90 - 10 = 220 wide and the
            // field 225, so the field ends at 315.
            EXPECT_EQ(fields[0]->frame(), Rect(c.valueX, 0, valueWidth + 5, c.height));
            // The tag is the row number, not the place among the text fields: the last row has tag
            // 3 though its field is the third one, at index 2.
            EXPECT_EQ(fields[0]->tag(), static_cast<int>(i));
            EXPECT_EQ(fields[0]->clearButtonMode(), platform::TextFieldViewMode::WhileEditing);
            EXPECT_EQ(fields[0]->autocorrectionType(), platform::TextAutocorrectionType::No);
        } else {
            ASSERT_EQ(labels.size(), 2U);
            EXPECT_EQ(labels[1]->frame(), Rect(c.valueX, 0, valueWidth, c.height));
            EXPECT_EQ(labels[1]->text(), "Fixed");
            EXPECT_EQ(labels[1]->tag(), static_cast<int>(i));
        }
        auto separators = separatorsOf(r);
        // The last row has no separator, as nothing follows it.
        ASSERT_EQ(separators.size(), c.separator ? 1U : 0U);
        if (c.separator) {
            // The line starts one point above the bottom of the row, at 55 in the first one, and
            // its thickness follows the screen.
            EXPECT_EQ(separators[0]->frame(), Rect(0, c.height - 1, 320, hairline));
            EXPECT_EQ(separators[0]->backgroundColor(), rider::RQColor::tavoGrey80());
        }
    }
    EXPECT_EQ(form->textFields().size(), 3U) << "fixed text gets no field";
}

TEST_F(RQInputTableViewTest, ShortOrEmptyLabelsGetAColumnOfAtLeastThirtyPoints)
{
    for (const char* label : { "", "A" }) {
        SCOPED_TRACE(label);
        auto form = formWith({ labelled(label) });
        EXPECT_EQ(partsOf<platform::Label>(row(*form, 0))[0]->frame().width(), 30);
        // The 50 is the 10 point margin, the minimum column of 30 and the 10 point gap.
        EXPECT_EQ(form->textFields()[0]->frame().x(), 50);
    }
}

TEST_F(RQInputTableViewTest, PrefixSitsBetweenLabelAndValue)
{
    auto phone = rider::RQPhoneInput::phoneInput();
    phone->setPrefixText("+44");
    phone->setPrefixLabelVisible(true);
    phone->setPrefixAccessibilityLabel("Country code");
    auto form = formWith({ phone });

    const double label = platform::TextLayout::measure("Mobile", phone->labelFont()).width;
    const double prefixWidth = platform::TextLayout::measure("+44", rider::RQFont::narrowMedium15()).width;
    auto labels = partsOf<platform::Label>(row(*form, 0));
    ASSERT_EQ(labels.size(), 2U);
    EXPECT_EQ(labels[1]->frame(), Rect(label + 20, 0, prefixWidth, 40));
    EXPECT_EQ(labels[1]->text(), "+44");
    EXPECT_EQ(labels[1]->accessibilityLabel(), "Country code");
    EXPECT_EQ(labels[1]->accessibilityValue(), "+44");
    // The prefix takes the place where the value would start, and the value follows 5 points after
    // it. With a label of 45 and a prefix of 25 points, x would be 95 and the field 320 - 95 - 10
    // + 5 = 220 wide.
    const double x = label + 20 + prefixWidth + 5;
    EXPECT_EQ(form->textFields()[0]->frame(), Rect(x, 0, 320 - x - 10 + 5, 40));
    EXPECT_EQ(form->textFields()[0]->keyboardType(), platform::KeyboardType::PhonePad);
}

TEST_F(RQInputTableViewTest, AccessoryPictureByPrecedence)
{
    auto custom = platform::Image::named("close_black");
    auto squiggle = platform::Image::named("squiggle");
    auto errorPink = platform::Image::named("error_pink");
    // Stops early if a picture is missing, since two null pointers would compare equal further
    // down and hide a wrong choice.
    ASSERT_TRUE(custom && squiggle && errorPink);

    struct Case {
        const char* name;
        bool disclosure, errorIcon, customImage, enabled;
        std::shared_ptr<const platform::Image> picture;
        const char* accessibilityLabel;
        double x, y;
    };
    // The usual x of 285 leaves the 30 point button 5 points from the right edge. Only the custom
    // picture is moved by the offset of (-4, 2), to 281 and 2; every case sets that offset, so the
    // others show that it is ignored. The error picture brings its own "Error" label, and a
    // disabled button has an empty one whatever its picture.
    const Case cases[] = {
        { "disclosure over all", true, true, true, true, squiggle, "Details", 285, 0 },
        { "error over custom", false, true, true, true, errorPink, "Error", 285, 0 },
        { "custom, shifted", false, false, true, true, custom, "Details", 281, 2 },
        { "disabled: silent and undimmed", false, true, false, false, errorPink, "", 285, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = labelled("Code");
        input->setShowDisclosureIcon(c.disclosure);
        input->setShowErrorIcon(c.errorIcon);
        if (c.customImage)
            input->setAccessoryImage(custom);
        input->setAccessoryImageOffset({ -4, 2 });
        input->setAccessoryImageAccessibilityLabel("Details");
        input->setAccessoryButtonEnabled(c.enabled);
        auto form = formWith({ input });

        auto accessory = button(*form, 0);
        ASSERT_TRUE(accessory);
        EXPECT_EQ(accessory->imageForState(platform::ControlState::Normal), c.picture);
        EXPECT_EQ(accessory->frame(), Rect(c.x, c.y, 30, 40));
        EXPECT_EQ(accessory->isEnabled(), c.enabled);
        EXPECT_FALSE(accessory->adjustsImageWhenDisabled());
        EXPECT_EQ(accessory->accessibilityLabel(), c.accessibilityLabel);
        // The value keeps clear of the button: 20 points beside its 30.
        const auto field = form->textFields()[0];
        // The value ends at 270 and its field at 275, also when the custom picture has moved the
        // button to 281.
        EXPECT_EQ(field->frame().maxX(), 320 - 50 + 5);
    }
}

TEST_F(RQInputTableViewTest, SecondaryAccessorySitsLeftOfTheFirstAndAlwaysAnswers)
{
    InputRecorder recorder;
    // The empty deleter lets a recorder on the stack be passed as a shared pointer without being
    // deleted by it. The recorder must therefore live as long as the form may call it.
    auto delegate = std::shared_ptr<InputRecorder>(&recorder, [](InputRecorder*) { });
    // A row without buttons comes first, so a click reported for the wrong row would name the
    // wrong input.
    auto plain = labelled("Card");
    auto input = labelled("Card");
    input->setAccessoryImage(platform::Image::named("close_black"));
    input->setSecondaryAccessoryImage(platform::Image::named("close_blue"));
    input->setSecondaryAccessoryImageAccessibilityLabel("Scan");
    input->setAccessoryButtonEnabled(false);
    auto form = formWith({ plain, input });
    form->setDelegate(delegate);

    auto first = button(*form, 1, 0);
    auto second = button(*form, 1, 1);
    ASSERT_TRUE(first && second);
    // The second button starts 25 points left of the first one's 285, so the two 30 point frames
    // overlap by 5.
    EXPECT_EQ(second->frame(), Rect(260, 0, 30, 40));
    EXPECT_TRUE(second->isEnabled());
    EXPECT_EQ(second->accessibilityLabel(), "Scan");
    EXPECT_EQ(form->textFields()[1]->frame().maxX(), 320 - 62 + 5) << "12 more points for the second button";

    ASSERT_TRUE(tavo::test::tap(*second));
    // The input left this button disabled; enabling the view itself lets the tap through, to check
    // that it reports to the other delegate call.
    first->setEnabled(true);
    ASSERT_TRUE(tavo::test::tap(*first));
    EXPECT_EQ(recorder.secondaryClicked, std::vector<RQInput*> { input.get() });
    EXPECT_EQ(recorder.clicked, std::vector<RQInput*> { input.get() });
}

TEST_F(RQInputTableViewTest, ReturnMovesTheFocusAlongTheFieldsThenCompletes)
{
    InputRecorder recorder;
    auto delegate = std::shared_ptr<InputRecorder>(&recorder, [](InputRecorder*) { });
    auto first = labelled("First");
    auto fixed = labelled("Fixed", false);
    auto last = labelled("Last");
    auto form = formWith({ first, fixed, last });
    form->setDelegate(delegate);

    ASSERT_TRUE(form->becomeFirstResponder());
    // Two fields for three rows: fields[1] belongs to row 2, because row 1 is fixed text.
    auto fields = form->textFields();
    EXPECT_TRUE(fields[0]->isEditing());
    // A newline stands for the Return key; it moves the focus and is not kept as text.
    fields[0]->insertText("\n");
    EXPECT_TRUE(fields[1]->isEditing()) << "the fixed row is skipped";
    EXPECT_EQ(recorder.began, (std::vector<RQInput*> { first.get(), last.get() }));

    fields[1]->insertText("\n");
    EXPECT_EQ(recorder.completed, std::vector<RQInput*> { last.get() });
    EXPECT_TRUE(fields[1]->isEditing()) << "the delegate took over";

    recorder.completes = false;
    fields[1]->insertText("\n");
    EXPECT_FALSE(fields[1]->isEditing()) << "left to the table view, the keyboard goes";

    form->setDelegate({});
    // The index counts rows, so 2 focuses fields[1], and 1 below is the fixed row.
    ASSERT_TRUE(form->becomeFirstResponderWithIndex(2));
    fields[1]->insertText("\n");
    EXPECT_FALSE(fields[1]->isEditing()) << "no delegate: the keyboard goes";
    EXPECT_FALSE(form->becomeFirstResponderWithIndex(1)) << "fixed text cannot take the focus";
}

TEST_F(RQInputTableViewTest, FocusIsTheDelegatesToRefuseAndResignReachesEveryField)
{
    InputRecorder recorder;
    recorder.allowsEditing = false;
    auto delegate = std::shared_ptr<InputRecorder>(&recorder, [](InputRecorder*) { });
    auto fixedFirst = labelled("Fixed", false);
    auto form = formWith({ fixedFirst, labelled("Name") });
    // Asked before the delegate is set, so the refusal comes from the fixed first row and not from
    // `allowsEditing`. The form does not go on to look for a later row that can be edited.
    EXPECT_FALSE(form->becomeFirstResponder()) << "the first input is not editable";

    form->setDelegate(delegate);
    EXPECT_FALSE(form->becomeFirstResponderWithIndex(1));
    // A refused field must not be reported as having begun editing.
    EXPECT_TRUE(recorder.began.empty());

    recorder.allowsEditing = true;
    ASSERT_TRUE(form->becomeFirstResponderWithIndex(1));
    EXPECT_TRUE(form->resignFirstResponder());
    EXPECT_FALSE(form->textFields()[0]->isEditing());
}

TEST_F(RQInputTableViewTest, TypingKeepsTheValueAndTheClearButtonEmptiesIt)
{
    InputRecorder recorder;
    auto delegate = std::shared_ptr<InputRecorder>(&recorder, [](InputRecorder*) { });
    auto name = labelled("Name");
    name->setValueText("Al");
    auto form = formWith({ name });
    form->setDelegate(delegate);
    auto field = form->textFields()[0];
    EXPECT_EQ(field->text(), "Al");

    ASSERT_TRUE(form->becomeFirstResponder());
    // The text goes in behind "Al", and the delegate gets one call with the full "Alex". As
    // `format` is unset the recorder returns false, and the table view stores the value itself.
    field->insertText("ex");
    EXPECT_EQ(name->valueText(), "Alex");
    EXPECT_EQ(recorder.changes, std::vector<std::string> { "Alex" });

    recorder.changes.clear();
    field->clear();
    EXPECT_EQ(name->valueText(), "");
    EXPECT_EQ(field->text(), "");
    // front() needs a non-empty list. Only the first call is checked, so the test does not fix how
    // many calls clearing makes.
    ASSERT_FALSE(recorder.changes.empty());
    EXPECT_EQ(recorder.changes.front(), "") << "the delegate hears the empty text";
}

// Groups the digits by three with dashes, the way a formatter adds separators as it goes.
std::string dashed(const std::string& text)
{
    // Dropping everything but digits first makes it fine to pass in text that already has dashes:
    // "1923-456" becomes 1923456 and then "192-345-6".
    std::string digits;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9')
            digits += ch;
    }
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The dash is added just before a digit that needs it, so there is none at the start or
        // the end: "123" stays as it is.
        if (i > 0 && i % 3 == 0)
            out += '-';
        out += digits[i];
    }
    return out;
}

TEST_F(RQInputTableViewTest, FormattingInputShowsTheDelegatesValueWithTheCaretKeptFromTheEnd)
{
    InputRecorder recorder;
    recorder.format = [](RQInput&, const std::string& text) { return dashed(text); };
    auto delegate = std::shared_ptr<InputRecorder>(&recorder, [](InputRecorder*) { });
    auto input = labelled("Code");
    input->setIncludeFormatting(true);
    input->setValueText("123-45");
    auto form = formWith({ input });
    form->setDelegate(delegate);
    auto field = form->textFields()[0];
    ASSERT_TRUE(form->becomeFirstResponder());

    // A range is a start and a length; this one is the caret at the end of the six characters of
    // "123-45".
    field->setSelectedTextRange({ 6, 0 });
    field->insertText("6");
    EXPECT_EQ(field->text(), "123-456");
    EXPECT_EQ(field->caretPosition(), 7U);

    // Typing after "1" shifts a digit over a dash; the caret stays 5 from the end, after the new digit.
    field->setSelectedTextRange({ 1, 0 });
    field->insertText("9");
    EXPECT_EQ(recorder.changes.back(), "1923-456") << "the delegate sees the would-be text";
    EXPECT_EQ(field->text(), "192-345-6");
    EXPECT_EQ(input->valueText(), "192-345-6");
    // Six characters, "23-456", stood behind the caret before typing. The new text is 9 long, so
    // keeping six behind it puts the caret at 3, just before the first dash.
    EXPECT_EQ(field->caretPosition(), 9U - 6U);

    field->setSelectedTextRange({ 2, 3 }); // "2-3" replaced
    field->insertText("7");
    // The would-be text is "19745-6", whose digits regroup to "197-456". The four characters
    // behind the selection, "45-6", still count from the end, which gives 7 - 4 = 3.
    EXPECT_EQ(field->text(), "197-456");
    EXPECT_EQ(field->caretPosition(), 7U - 4U);
}

TEST_F(RQInputTableViewTest, FormattingInputWithoutAFormatterKeepsWhatIsTyped)
{
    struct Case {
        const char* name;
        bool hasDelegate;
    };
    // Both cases must end alike: with nobody to set the value, the table view has to store the
    // typed text itself, even for an input that includes formatting.
    for (const auto& c : { Case { "no delegate", false }, Case { "delegate leaves the text", true } }) {
        SCOPED_TRACE(c.name);
        InputRecorder recorder;
        auto delegate = std::shared_ptr<InputRecorder>(&recorder, [](InputRecorder*) { });
        auto input = labelled("Code");
        input->setIncludeFormatting(true);
        auto form = formWith({ input });
        if (c.hasDelegate)
            form->setDelegate(delegate);
        auto field = form->textFields()[0];
        ASSERT_TRUE(form->becomeFirstResponder());
        field->insertText("4");
        field->insertText("2");
        EXPECT_EQ(input->valueText(), "42");
        EXPECT_EQ(field->text(), "42");
        EXPECT_EQ(field->caretPosition(), 2U);
        // A delegate that leaves the text alone is still told of both keystrokes.
        EXPECT_EQ(recorder.changes.size(), c.hasDelegate ? 2U : 0U);
    }
}

TEST_F(RQInputTableViewTest, PhoneInputIsFormattedAsItIsTyped)
{
    InputRecorder recorder;
    recorder.format = [](RQInput& input, const std::string& text) {
        // The cast holds because the form's only input is a phone input.
        auto& phone = static_cast<rider::RQPhoneInput&>(input);
        // The formatter gets the would-be text, the value from before the edit and the current
        // country. An empty country in the answer leaves the one already set.
        auto answer = rider::RQPhoneNumberFormatter::format(text, phone.valueText(), phone.mobileCountryIso2());
        if (!answer.iso2.empty())
            phone.setMobileCountryIso2(answer.iso2);
        return answer.phoneNumber;
    };
    auto delegate = std::shared_ptr<InputRecorder>(&recorder, [](InputRecorder*) { });
    auto phone = rider::RQPhoneInput::phoneInput();
    phone->setMobileCountryIso2("US");
    auto form = formWith({ phone });
    form->setDelegate(delegate);
    auto field = form->textFields()[0];
    ASSERT_TRUE(form->becomeFirstResponder());

    std::vector<std::string> shown;
    for (char digit : std::string("4155550123")) {
        field->insertText(std::string(1, digit));
        shown.push_back(field->text());
        // Checked after each digit, so a value formatted only at the end would not pass.
        EXPECT_EQ(field->text(), phone->valueText()) << "the field never shows the unformatted text";
    }
    EXPECT_EQ(shown.back(), "(415) 555-0123");
    EXPECT_NE(shown[3], "4155") << "formatted while typing";

    // A digit typed before "555" keeps the caret in front of the same 8 characters.
    field->setSelectedTextRange({ 5, 0 });
    field->insertText("9");
    EXPECT_EQ(phone->valueText(), field->text());
    EXPECT_EQ(phone->mobileCountryIso2(), "US");
    // The distance from the end must still be nine, however the extra digit changes the grouping.
    // The length is taken in UTF-16 units to match the caret position.
    EXPECT_EQ(platform::utf16Length(field->text()) - field->caretPosition(), 9U);
}

TEST_F(RQInputTableViewTest, LooksLikeASignInForm)
{
    auto email = rider::RQEmailInput::emailInput();
    email->setValueText("rider@example.com");
    auto form = formWith({ email, rider::RQPasswordInput::passwordInput() });
    // Renders the form alone, so its place in the window has no effect on the picture.
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*form), snapshotFolder(), "input_table_sign_in.png");
}

TEST_F(RQInputTableViewTest, LooksLikeAPhoneRowInError)
{
    auto phone = rider::RQPhoneInput::phoneInput();
    phone->setPrefixText("+1");
    phone->setPrefixLabelVisible(true);
    // Set directly and with no delegate, so the unfinished number is shown exactly as written
    // here.
    phone->setValueText("(415) 555-01");
    // The error look and the error icon are separate settings, and this picture covers both
    // together.
    phone->setShowError(true);
    phone->setShowErrorIcon(true);
    auto form = formWith({ phone });
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*form), snapshotFolder(), "input_table_phone_error.png");
}

} // namespace
