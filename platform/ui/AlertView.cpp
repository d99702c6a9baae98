/*
 * Lays out a centred box with a title, a message, optional text fields and buttons over a dimmed
 * background. Text, style and button titles are stored at once, and build() turns them into views
 * on first use; after that the setters update or rebuild the views they affect. AlertPresentation
 * runs the fades and calls the step methods, which pass each step to the weakly held delegate.
 * Edits in the text fields ask the delegate whether the first other button should be enabled.
 */
#include "platform/ui/AlertView.h"

#include "platform/graphics/Font.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

constexpr double kPadding = 16;
constexpr double kFieldHeight = 30;
constexpr double kFieldSpacing = 8;
constexpr double kAlertButtonHeight = 44;

Color buttonTint()
{
    return Color::rgb(0, 0.48, 1);
}

} // namespace

std::shared_ptr<AlertView> AlertView::create(std::optional<std::string> title,
    std::optional<std::string> message, std::weak_ptr<AlertViewDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
{
    // The cancel button is added first here, so it gets index 0 and the others follow from 1.
    // Without a cancel title the others start at 0.
    auto alert = std::make_shared<AlertView>();
    alert->m_title = title.value_or("");
    alert->m_message = message.value_or("");
    alert->m_delegate = std::move(delegate);
    if (cancelButtonTitle)
        alert->setCancelButtonIndex(alert->addButtonWithTitle(*cancelButtonTitle));
    for (auto& other : otherButtonTitles)
        alert->addButtonWithTitle(std::move(other));
    return alert;
}

AlertView::AlertView()
{
    setBackgroundColor(Color::black().withAlpha(0.4));
}

// A shown alert is held by the alert window until it is dismissed, so it never goes away while
// on screen.
AlertView::~AlertView() = default;

void AlertView::build()
{
    // Subviews need the alert's shared pointer, so they are made on first use.
    if (m_box)
        return;
    // The box comes first because the labels, fields and buttons below are all added to it. Its
    // pointer also marks the alert as built.
    m_box = View::create();
    m_box->setBackgroundColor(Color::white(0.97));
    m_box->layer()->setCornerRadius(12);
    m_box->setClipsToBounds(true);
    addSubview(m_box);
    m_titleLabel = Label::create();
    m_titleLabel->setFont(Font::system(17, FontWeight::Semibold));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setText(m_title);
    m_box->addSubview(m_titleLabel);
    m_messageLabel = Label::create();
    m_messageLabel->setFont(Font::system(13));
    m_messageLabel->setTextAlignment(TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setText(m_message);
    m_box->addSubview(m_messageLabel);
    rebuildTextFields();
    rebuildButtons();
}

void AlertView::setTitle(std::string title)
{
    // Stored even before the label exists; build() then reads the text from here.
    m_title = std::move(title);
    if (m_titleLabel)
        m_titleLabel->setText(m_title);
    setNeedsLayout();
}

void AlertView::setMessage(std::string message)
{
    m_message = std::move(message);
    if (m_messageLabel)
        m_messageLabel->setText(m_message);
    setNeedsLayout();
}

// MARK: Text fields

void AlertView::setAlertViewStyle(AlertViewStyle style)
{
    // Returning early keeps the fields and whatever has been typed in them. A real change of style
    // replaces the fields, and their text goes with them.
    if (m_style == style)
        return;
    m_style = style;
    if (m_box)
        rebuildTextFields();
}

void AlertView::rebuildTextFields()
{
    // The old fields must leave the box before the list is cleared, or they would stay on screen
    // with nothing here to remove them by.
    for (auto& field : m_textFields)
        field->removeFromSuperview();
    m_textFields.clear();
    auto add = [&](const char* placeholder, bool secure) {
        auto field = TextField::create();
        field->setPlaceholder(placeholder);
        field->setSecureTextEntry(secure);
        field->setBorderStyle(TextBorderStyle::Line);
        field->setBackgroundColor(Color::white());
        // Every edit asks the delegate again, so the button can follow the text as it is typed.
        field->addTarget(this, &AlertView::updateFirstOtherButton, ControlEvent::EditingChanged);
        m_box->addSubview(field);
        m_textFields.push_back(std::move(field));
    };
    switch (m_style) {
    case AlertViewStyle::Default:
        break;
    case AlertViewStyle::SecureTextInput:
        add("", true);
        break;
    case AlertViewStyle::PlainTextInput:
        add("", false);
        break;
    case AlertViewStyle::LoginAndPasswordInput:
        // The order here sets the indices for textFieldAtIndex(): 0 is the login and 1 the
        // password.
        add("Login", false);
        add("Password", true);
        break;
    }
    setNeedsLayout();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index)
{
    // Fields are made by build(), so a caller can reach them and fill them in before the alert is
    // shown. The default style has none, and every index throws.
    build();
    if (index < 0 || index >= static_cast<int>(m_textFields.size()))
        throw std::out_of_range("AlertView::textFieldAtIndex: index " + std::to_string(index)
            + " is beyond the text fields of the alert's style");
    return m_textFields[static_cast<std::size_t>(index)];
}

// MARK: Buttons

int AlertView::addButtonWithTitle(std::string title)
{
    // Before build() the title alone is enough. Afterwards all button views are made again, so a
    // pointer got earlier from buttonAtIndex() no longer belongs to the alert.
    int index = m_buttons.add(std::move(title));
    if (m_box)
        rebuildButtons();
    return index;
}

const std::string& AlertView::buttonTitleAtIndex(int index) const
{
    return m_buttons.title(index, "AlertView::buttonTitleAtIndex");
}

void AlertView::setCancelButtonIndex(int index)
{
    m_buttons.setCancelIndex(index, "AlertView::setCancelButtonIndex");
    // The cancel button has a heavier font, which is chosen as the buttons are made, so a new
    // cancel index means making them again.
    if (m_box)
        rebuildButtons();
}

int AlertView::firstOtherButtonIndex() const
{
    return m_buttons.firstOtherIndex();
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index)
{
    // Checked before build(), so a bad index throws without making any views.
    m_buttons.check(index, "AlertView::buttonAtIndex");
    build();
    return m_buttons.button(index);
}

void AlertView::rebuildButtons()
{
    m_buttons.makeButtons(*m_box, [this](int i) {
        auto button = Button::create();
        button->setTitleColor(buttonTint());
        button->setTitleColor(buttonTint().withAlpha(0.3), ControlState::Disabled);
        button->titleLabel()->setFont(
            Font::system(17, i == cancelButtonIndex() ? FontWeight::Semibold : FontWeight::Regular));
        // Captures the index by value; it goes on matching the title because buttons are only
        // added at the end.
        button->addTarget(
            this, [i](AlertView& self) { self.buttonTapped(i); }, ControlEvent::TouchUpInside);
        return button;
    });
    setNeedsLayout();
}

void AlertView::updateFirstOtherButton()
{
    int first = firstOtherButtonIndex();
    // There is nothing to enable when the alert has no button besides cancel, or when its views
    // are not made yet.
    if (first < 0 || !m_box)
        return;
    // Without a delegate the button is enabled.
    bool enabled = true;
    if (auto delegate = m_delegate.lock())
        enabled = delegate->alertViewShouldEnableFirstOtherButton(*this);
    m_buttons.button(first)->setEnabled(enabled);
}

// MARK: Showing and dismissing

void AlertView::show()
{
    // The views must exist before the presentation starts, since willPresent() updates a button
    // and the block below looks for text fields.
    build();
    m_presentation.show(
        *this, *this, kShowDuration,
        [this] {
            // Runs once the alert is in its window and laid out, so the first field takes the
            // focus there. The alpha then drops to 0 as the start of the fade in.
            if (!m_textFields.empty())
                m_textFields.front()->becomeFirstResponder();
            setAlpha(0);
        },
        [this] { setAlpha(1); });
}

void AlertView::buttonTapped(int index)
{
    // The alert passes itself twice, as the view to show and as the steps to call. The block is
    // the fade out, run after the delegate has heard of the click.
    m_presentation.buttonTapped(*this, *this, index, kDismissDuration, [this] { setAlpha(0); });
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex, Animated animated)
{
    m_presentation.dismiss(*this, *this, buttonIndex, animated, kDismissDuration, [this] { setAlpha(0); });
}

void AlertView::willPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->willPresentAlertView(*this);
    // Comes after the delegate's own call, so text it has just put into a field counts towards the
    // button's first state.
    updateFirstOtherButton();
}

void AlertView::didPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->didPresentAlertView(*this);
}

void AlertView::clickedButton(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewClickedButtonAtIndex(*this, index);
}

void AlertView::willDismiss(int buttonIndex)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewWillDismissWithButtonIndex(*this, buttonIndex);
}

void AlertView::didDismiss(int buttonIndex)
{
    if (auto delegate = m_delegate.lock())
        delegate->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
}

// MARK: Layout

void AlertView::layoutSubviews()
{
    View::layoutSubviews();
    build();
    double inner = kBoxWidth - 2 * kPadding;
    // From here y is the running height of the box. A title 20 high and a message 16 high with no
    // fields give 16 + 24 + 20 + 16 = 76, and a row of two buttons makes it 120.
    double y = kPadding;
    for (auto& label : { m_titleLabel, m_messageLabel }) {
        // An empty label gets no height and adds no gap, so the text below moves up.
        if (label->text().empty()) {
            label->setFrame({ kPadding, y, inner, 0 });
            continue;
        }
        // The width is fixed and the height limit is large, so the label reports the height its
        // wrapped text needs.
        Size size = label->sizeThatFits({ inner, 10000 });
        label->setFrame({ kPadding, y, inner, size.height });
        y += size.height + 4;
    }
    for (auto& field : m_textFields) {
        // Each field adds 38 to the height: the spacing above it and the field itself.
        y += kFieldSpacing;
        field->setFrame({ kPadding, y, inner, kFieldHeight });
        y += kFieldHeight;
    }
    y += kPadding;
    // Two buttons share a row, the cancel button on the left; otherwise each has a row, with
    // the cancel button last.
    std::vector<int> order;
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelButtonIndex())
            order.push_back(i);
    }
    if (int cancel = cancelButtonIndex(); cancel >= 0) {
        // With cancel at 1 of two buttons the order is 1, 0, which puts it on the left. With
        // cancel at 0 of three it is 1, 2, 0, which puts it in the bottom row.
        if (numberOfButtons() == 2)
            order.insert(order.begin(), cancel);
        else
            order.push_back(cancel);
    }
    if (order.size() == 2) {
        // Each button takes half the box width, the second starting at the middle.
        for (std::size_t i = 0; i < 2; ++i)
            m_buttons.button(order[i])->setFrame(
                { static_cast<double>(i) * kBoxWidth / 2, y, kBoxWidth / 2, kAlertButtonHeight });
        y += kAlertButtonHeight;
    } else {
        for (int index : order) {
            m_buttons.button(index)->setFrame({ 0, y, kBoxWidth, kAlertButtonHeight });
            y += kAlertButtonHeight;
        }
    }
    // The box is placed last because its height is the final y. Rounding keeps its origin on whole
    // coordinates: bounds 481 high and a box of 120 give 180.5, which becomes 181.
    Rect b = bounds();
    m_box->setFrame(
        { std::round((b.width() - kBoxWidth) / 2), std::round((b.height() - y) / 2), kBoxWidth, y });
}

} // namespace platform
