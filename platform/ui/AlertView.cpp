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
constexpr double kButtonHeight = 44;

Color buttonTint()
{
    return Color::rgb(0, 0.48, 1);
}

} // namespace

std::shared_ptr<AlertView> AlertView::create(std::optional<std::string> title,
    std::optional<std::string> message, std::weak_ptr<AlertViewDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
{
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
    if (m_style == style)
        return;
    m_style = style;
    if (m_box)
        rebuildTextFields();
}

void AlertView::rebuildTextFields()
{
    for (auto& field : m_textFields)
        field->removeFromSuperview();
    m_textFields.clear();
    auto add = [&](const char* placeholder, bool secure) {
        auto field = TextField::create();
        field->setPlaceholder(placeholder);
        field->setSecureTextEntry(secure);
        field->setBorderStyle(TextBorderStyle::Line);
        field->setBackgroundColor(Color::white());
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
        add("Login", false);
        add("Password", true);
        break;
    }
    setNeedsLayout();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index)
{
    build();
    if (index < 0 || index >= static_cast<int>(m_textFields.size()))
        throw std::out_of_range("AlertView::textFieldAtIndex: index " + std::to_string(index)
            + " is beyond the text fields of the alert's style");
    return m_textFields[static_cast<std::size_t>(index)];
}

// MARK: Buttons

int AlertView::addButtonWithTitle(std::string title)
{
    m_buttonTitles.push_back(std::move(title));
    if (m_box)
        rebuildButtons();
    return numberOfButtons() - 1;
}

void AlertView::checkButtonIndex(int index, const char* where) const
{
    if (index < 0 || index >= numberOfButtons())
        throw std::out_of_range(std::string(where) + ": no button at index " + std::to_string(index));
}

const std::string& AlertView::buttonTitleAtIndex(int index) const
{
    checkButtonIndex(index, "AlertView::buttonTitleAtIndex");
    return m_buttonTitles[static_cast<std::size_t>(index)];
}

void AlertView::setCancelButtonIndex(int index)
{
    if (index != -1)
        checkButtonIndex(index, "AlertView::setCancelButtonIndex");
    m_cancelButtonIndex = index;
    if (m_box)
        rebuildButtons();
}

int AlertView::firstOtherButtonIndex() const
{
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != m_cancelButtonIndex)
            return i;
    }
    return -1;
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index)
{
    checkButtonIndex(index, "AlertView::buttonAtIndex");
    build();
    return m_buttons[static_cast<std::size_t>(index)];
}

void AlertView::rebuildButtons()
{
    for (auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = Button::create();
        button->setTitle(m_buttonTitles[static_cast<std::size_t>(i)]);
        button->setTitleColor(buttonTint());
        button->setTitleColor(buttonTint().withAlpha(0.3), ControlState::Disabled);
        button->titleLabel()->setFont(
            Font::system(17, i == m_cancelButtonIndex ? FontWeight::Semibold : FontWeight::Regular));
        button->addTarget(this, [i](AlertView& self) { self.buttonTapped(i); }, ControlEvent::TouchUpInside);
        m_box->addSubview(button);
        m_buttons.push_back(std::move(button));
    }
    setNeedsLayout();
}

void AlertView::updateFirstOtherButton()
{
    int first = firstOtherButtonIndex();
    if (first < 0 || !m_box)
        return;
    bool enabled = true;
    if (auto delegate = m_delegate.lock())
        enabled = delegate->alertViewShouldEnableFirstOtherButton(*this);
    m_buttons[static_cast<std::size_t>(first)]->setEnabled(enabled);
}

// MARK: Showing and dismissing

void AlertView::show()
{
    assertMainThread();
    if (m_visible)
        return;
    auto protector = sharedAs<AlertView>();
    build();
    m_visible = true;
    m_dismissing = false;
    if (auto delegate = m_delegate.lock())
        delegate->willPresentAlertView(*this);
    updateFirstOtherButton();
    AlertWindow::present(protector);
    layoutIfNeeded();
    if (!m_textFields.empty())
        m_textFields.front()->becomeFirstResponder();
    setAlpha(0);
    Animation::animate(
        kShowDuration, [&] { setAlpha(1); },
        weakBlock(this, [](AlertView& self, bool) {
            if (!self.m_visible || self.m_dismissing)
                return;
            if (auto delegate = self.m_delegate.lock())
                delegate->didPresentAlertView(self);
        }));
}

void AlertView::buttonTapped(int index)
{
    if (!m_visible || m_dismissing)
        return;
    auto protector = sharedAs<AlertView>(); // The delegate may drop its last reference to us.
    if (auto delegate = m_delegate.lock())
        delegate->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, Animated::Yes);
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex, Animated animated)
{
    assertMainThread();
    if (!m_visible || m_dismissing)
        return;
    auto protector = sharedAs<AlertView>();
    m_dismissing = true;
    if (auto delegate = m_delegate.lock())
        delegate->alertViewWillDismissWithButtonIndex(*this, buttonIndex);
    endEditing(true);
    if (animated == Animated::No) {
        finishDismissal(buttonIndex);
        return;
    }
    Animation::animate(
        kDismissDuration, [&] { setAlpha(0); },
        weakBlock(this, [buttonIndex](AlertView& self, bool) { self.finishDismissal(buttonIndex); }));
}

void AlertView::finishDismissal(int buttonIndex)
{
    if (!m_visible || !m_dismissing)
        return;
    auto protector = sharedAs<AlertView>();
    AlertWindow::dismiss(*this);
    m_visible = false;
    m_dismissing = false;
    setAlpha(1);
    if (auto delegate = m_delegate.lock())
        delegate->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
}

// MARK: Layout

void AlertView::layoutSubviews()
{
    View::layoutSubviews();
    build();
    double inner = kBoxWidth - 2 * kPadding;
    double y = kPadding;
    for (auto& label : { m_titleLabel, m_messageLabel }) {
        if (label->text().empty()) {
            label->setFrame({ kPadding, y, inner, 0 });
            continue;
        }
        Size size = label->sizeThatFits({ inner, 10000 });
        label->setFrame({ kPadding, y, inner, size.height });
        y += size.height + 4;
    }
    for (auto& field : m_textFields) {
        y += kFieldSpacing;
        field->setFrame({ kPadding, y, inner, kFieldHeight });
        y += kFieldHeight;
    }
    y += kPadding;
    // Two buttons share a row, the cancel button on the left; otherwise each has a row, with
    // the cancel button last.
    std::vector<int> order;
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != m_cancelButtonIndex)
            order.push_back(i);
    }
    if (m_cancelButtonIndex >= 0) {
        if (numberOfButtons() == 2)
            order.insert(order.begin(), m_cancelButtonIndex);
        else
            order.push_back(m_cancelButtonIndex);
    }
    if (order.size() == 2) {
        for (std::size_t i = 0; i < 2; ++i)
            m_buttons[static_cast<std::size_t>(order[i])]->setFrame(
                { static_cast<double>(i) * kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight });
        y += kButtonHeight;
    } else {
        for (int index : order) {
            m_buttons[static_cast<std::size_t>(index)]->setFrame({ 0, y, kBoxWidth, kButtonHeight });
            y += kButtonHeight;
        }
    }
    Rect b = bounds();
    m_box->setFrame(
        { std::round((b.width() - kBoxWidth) / 2), std::round((b.height() - y) / 2), kBoxWidth, y });
}

} // namespace platform
