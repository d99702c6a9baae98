#include "platform/ui/ActionSheet.h"

#include "platform/graphics/Font.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

constexpr double kMargin = 8;
constexpr double kButtonHeight = 50;
constexpr double kTitleHeight = 44;

bool isDark(ActionSheetStyle style)
{
    return style == ActionSheetStyle::BlackTranslucent || style == ActionSheetStyle::BlackOpaque;
}

} // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(std::optional<std::string> title,
    std::weak_ptr<ActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
    std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
{
    auto sheet = std::make_shared<ActionSheet>();
    sheet->m_title = title.value_or("");
    sheet->m_delegate = std::move(delegate);
    if (destructiveButtonTitle)
        sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(*destructiveButtonTitle));
    for (auto& other : otherButtonTitles)
        sheet->addButtonWithTitle(std::move(other));
    if (cancelButtonTitle)
        sheet->setCancelButtonIndex(sheet->addButtonWithTitle(*cancelButtonTitle));
    return sheet;
}

ActionSheet::ActionSheet()
{
    setBackgroundColor(Color::black().withAlpha(0.4));
}

// A shown sheet is held by the alert window until it is dismissed.
ActionSheet::~ActionSheet() = default;

void ActionSheet::build()
{
    // Subviews need the sheet's shared pointer, so they are made on first use.
    if (m_sheet)
        return;
    m_sheet = View::create();
    addSubview(m_sheet);
    m_titleLabel = Label::create();
    m_titleLabel->setFont(Font::system(13));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setText(m_title);
    m_sheet->addSubview(m_titleLabel);
    rebuildButtons();
}

void ActionSheet::setTitle(std::string title)
{
    m_title = std::move(title);
    if (m_titleLabel)
        m_titleLabel->setText(m_title);
    setNeedsLayout();
}

void ActionSheet::setActionSheetStyle(ActionSheetStyle style)
{
    m_style = style;
    if (m_sheet)
        styleSheet();
}

void ActionSheet::styleSheet()
{
    bool dark = isDark(m_style);
    m_titleLabel->setTextColor(dark ? Color::lightGray() : Color::gray());
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto& button = m_buttons[static_cast<std::size_t>(i)];
        Color tint = i == m_destructiveButtonIndex ? Color::rgb(1, 0.23, 0.19)
            : dark                                 ? Color::white()
                                                   : Color::rgb(0, 0.48, 1);
        button->setTitleColor(tint);
        button->setBackgroundColor(dark
                ? Color::white(0.15, m_style == ActionSheetStyle::BlackTranslucent ? 0.9 : 1)
                : Color::white(0.97));
        button->titleLabel()->setFont(
            Font::system(20, i == m_cancelButtonIndex ? FontWeight::Semibold : FontWeight::Regular));
    }
}

// MARK: Buttons

int ActionSheet::addButtonWithTitle(std::string title)
{
    m_buttonTitles.push_back(std::move(title));
    if (m_sheet)
        rebuildButtons();
    return numberOfButtons() - 1;
}

void ActionSheet::checkButtonIndex(int index, const char* where) const
{
    if (index < 0 || index >= numberOfButtons())
        throw std::out_of_range(std::string(where) + ": no button at index " + std::to_string(index));
}

const std::string& ActionSheet::buttonTitleAtIndex(int index) const
{
    checkButtonIndex(index, "ActionSheet::buttonTitleAtIndex");
    return m_buttonTitles[static_cast<std::size_t>(index)];
}

void ActionSheet::setCancelButtonIndex(int index)
{
    if (index != -1)
        checkButtonIndex(index, "ActionSheet::setCancelButtonIndex");
    m_cancelButtonIndex = index;
    if (m_sheet)
        rebuildButtons();
}

void ActionSheet::setDestructiveButtonIndex(int index)
{
    if (index != -1)
        checkButtonIndex(index, "ActionSheet::setDestructiveButtonIndex");
    m_destructiveButtonIndex = index;
    if (m_sheet)
        rebuildButtons();
}

int ActionSheet::firstOtherButtonIndex() const
{
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != m_cancelButtonIndex && i != m_destructiveButtonIndex)
            return i;
    }
    return -1;
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index)
{
    checkButtonIndex(index, "ActionSheet::buttonAtIndex");
    build();
    return m_buttons[static_cast<std::size_t>(index)];
}

void ActionSheet::rebuildButtons()
{
    for (auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto button = Button::create();
        button->setTitle(m_buttonTitles[static_cast<std::size_t>(i)]);
        button->addTarget(this, [i](ActionSheet& self) { self.buttonTapped(i); }, ControlEvent::TouchUpInside);
        m_sheet->addSubview(button);
        m_buttons.push_back(std::move(button));
    }
    styleSheet();
    setNeedsLayout();
}

// MARK: Showing and dismissing

void ActionSheet::showInView(const View&)
{
    assertMainThread();
    if (m_visible)
        return;
    auto protector = sharedAs<ActionSheet>();
    build();
    m_visible = true;
    m_dismissing = false;
    if (auto delegate = m_delegate.lock())
        delegate->willPresentActionSheet(*this);
    AlertWindow::present(protector);
    layoutIfNeeded();
    Rect final = m_sheet->frame();
    m_sheet->setFrame(final.offsetBy(0, bounds().height() - final.y()));
    setAlpha(0);
    Animation::animate(
        kShowDuration,
        [&] {
            m_sheet->setFrame(final);
            setAlpha(1);
        },
        weakBlock(this, [](ActionSheet& self, bool) {
            if (!self.m_visible || self.m_dismissing)
                return;
            if (auto delegate = self.m_delegate.lock())
                delegate->didPresentActionSheet(self);
        }));
}

void ActionSheet::buttonTapped(int index)
{
    if (!m_visible || m_dismissing)
        return;
    auto protector = sharedAs<ActionSheet>(); // The delegate may drop its last reference to us.
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, Animated::Yes);
}

void ActionSheet::dismissWithClickedButtonIndex(int buttonIndex, Animated animated)
{
    assertMainThread();
    if (!m_visible || m_dismissing)
        return;
    auto protector = sharedAs<ActionSheet>();
    m_dismissing = true;
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetWillDismissWithButtonIndex(*this, buttonIndex);
    if (animated == Animated::No) {
        finishDismissal(buttonIndex);
        return;
    }
    Rect down = m_sheet->frame().offsetBy(0, bounds().height() - m_sheet->frame().y());
    Animation::animate(
        kDismissDuration,
        [&] {
            m_sheet->setFrame(down);
            setAlpha(0);
        },
        weakBlock(this, [buttonIndex](ActionSheet& self, bool) { self.finishDismissal(buttonIndex); }));
}

void ActionSheet::finishDismissal(int buttonIndex)
{
    if (!m_visible || !m_dismissing)
        return;
    auto protector = sharedAs<ActionSheet>();
    AlertWindow::dismiss(*this);
    m_visible = false;
    m_dismissing = false;
    setAlpha(1);
    setNeedsLayout();
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
}

// MARK: Layout

Rect ActionSheet::sheetFrame() const
{
    double width = bounds().width() - 2 * kMargin;
    int grouped = numberOfButtons() - (m_cancelButtonIndex >= 0 ? 1 : 0);
    double height = (m_title.empty() ? 0 : kTitleHeight) + grouped * kButtonHeight
        + (m_cancelButtonIndex >= 0 ? kMargin + kButtonHeight : 0);
    return { kMargin, bounds().height() - kMargin - height, width, height };
}

void ActionSheet::layoutSubviews()
{
    View::layoutSubviews();
    build();
    Rect frame = sheetFrame();
    if (!m_dismissing) // Leaves the slide down alone.
        m_sheet->setFrame(frame);
    double width = frame.width();
    double y = 0;
    m_titleLabel->setHidden(m_title.empty());
    if (!m_title.empty()) {
        m_titleLabel->setFrame({ 0, y, width, kTitleHeight });
        y += kTitleHeight;
    }
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i == m_cancelButtonIndex)
            continue;
        m_buttons[static_cast<std::size_t>(i)]->setFrame({ 0, y, width, kButtonHeight });
        y += kButtonHeight;
    }
    if (m_cancelButtonIndex >= 0)
        m_buttons[static_cast<std::size_t>(m_cancelButtonIndex)]->setFrame(
            { 0, y + kMargin, width, kButtonHeight });
}

} // namespace platform
