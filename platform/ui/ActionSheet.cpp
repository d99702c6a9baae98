/*
 * Builds a column of titled buttons that slides up from the bottom edge and reports to a weakly
 * held delegate. Titles and indices are recorded in AlertButtons straight away, while the views
 * are made by build() on first use, so the setters store their value first and touch views only
 * once these exist. Showing, taps and dismissal go through AlertPresentation, which runs the frame
 * and alpha changes given here and calls back the step methods that tell the delegate.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/graphics/Font.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// Serves as the gap at the sides and bottom of the sheet and as the one above the cancel button.
constexpr double kMargin = 8;
constexpr double kButtonHeight = 50;
constexpr double kTitleHeight = 44;

// Automatic and Default both count as light.
bool isDark(ActionSheetStyle style)
{
    return style == ActionSheetStyle::BlackTranslucent || style == ActionSheetStyle::BlackOpaque;
}

} // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(std::optional<std::string> title,
    std::weak_ptr<ActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
    std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
{
    // No subviews exist yet, so the adds below only record titles. A destructive title, two others
    // and a cancel title get the indices 0, 1, 2 and 3; a missing title takes no index.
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
    // The label must exist before rebuildButtons() runs, because styleSheet() colours it without a
    // check.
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
        const auto& button = m_buttons.button(i);
        // The destructive index is tested first, so that button stays red in the dark styles too.
        Color tint = i == m_destructiveButtonIndex ? Color::rgb(1, 0.23, 0.19)
            : dark                                 ? Color::white()
                                                   : Color::rgb(0, 0.48, 1);
        button->setTitleColor(tint);
        button->setBackgroundColor(dark
                ? Color::white(0.15, m_style == ActionSheetStyle::BlackTranslucent ? 0.9 : 1)
                : Color::white(0.97));
        button->titleLabel()->setFont(
            Font::system(20, i == cancelButtonIndex() ? FontWeight::Semibold : FontWeight::Regular));
    }
}

// MARK: Buttons

int ActionSheet::addButtonWithTitle(std::string title)
{
    // Once the sheet is built, a new title needs its view at once: styling and layout loop over
    // the number of titles and look up a button for each.
    int index = m_buttons.add(std::move(title));
    if (m_sheet)
        rebuildButtons();
    return index;
}

const std::string& ActionSheet::buttonTitleAtIndex(int index) const
{
    return m_buttons.title(index, "ActionSheet::buttonTitleAtIndex");
}

void ActionSheet::setCancelButtonIndex(int index)
{
    m_buttons.setCancelIndex(index, "ActionSheet::setCancelButtonIndex");
    if (m_sheet)
        rebuildButtons();
}

void ActionSheet::setDestructiveButtonIndex(int index)
{
    // -1 clears the role and skips the check; any other index must already have a button.
    if (index != -1)
        m_buttons.check(index, "ActionSheet::setDestructiveButtonIndex");
    m_destructiveButtonIndex = index;
    if (m_sheet)
        rebuildButtons();
}

int ActionSheet::firstOtherButtonIndex() const
{
    return m_buttons.firstOtherIndex(m_destructiveButtonIndex);
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index)
{
    m_buttons.check(index, "ActionSheet::buttonAtIndex");
    // Makes a view for every title, so the lookup below works even before the sheet is first
    // shown.
    build();
    return m_buttons.button(index);
}

void ActionSheet::rebuildButtons()
{
    m_buttons.makeButtons(*m_sheet, [this](int i) {
        auto button = Button::create();
        // The index is captured by value and stays right for the life of the button, since buttons
        // are only ever appended.
        button->addTarget(
            this, [i](ActionSheet& self) { self.buttonTapped(i); }, ControlEvent::TouchUpInside);
        return button;
    });
    // The buttons made above have no colours or fonts set yet, so the style is applied again after
    // every rebuild.
    styleSheet();
    setNeedsLayout();
}

// MARK: Showing and dismissing

void ActionSheet::showInView(const View&)
{
    build();
    Rect final;
    m_presentation.show(
        *this, *this, kShowDuration,
        [&] {
            // Layout has already put the sheet at its resting place, so that frame is saved as the
            // target before the sheet is moved. With bounds 480 high and a resting top of 270, the
            // offset is 210 and the top lands on 480, just past the bottom edge.
            final = m_sheet->frame();
            m_sheet->setFrame(final.offsetBy(0, bounds().height() - final.y()));
            setAlpha(0);
        },
        [&] {
            m_sheet->setFrame(final);
            setAlpha(1);
        });
}

void ActionSheet::slideOut()
{
    m_sheet->setFrame(m_sheet->frame().offsetBy(0, bounds().height() - m_sheet->frame().y()));
    setAlpha(0);
}

void ActionSheet::buttonTapped(int index)
{
    m_presentation.buttonTapped(*this, *this, index, kDismissDuration, [this] { slideOut(); });
}

void ActionSheet::dismissWithClickedButtonIndex(int buttonIndex, Animated animated)
{
    m_presentation.dismiss(*this, *this, buttonIndex, animated, kDismissDuration, [this] { slideOut(); });
}

void ActionSheet::willPresent()
{
    // The delegate is locked afresh for each step, so one that has gone is skipped and the sheet
    // carries on.
    if (auto delegate = m_delegate.lock())
        delegate->willPresentActionSheet(*this);
}

void ActionSheet::didPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->didPresentActionSheet(*this);
}

void ActionSheet::clickedButton(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetClickedButtonAtIndex(*this, index);
}

void ActionSheet::willDismiss(int buttonIndex)
{
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetWillDismissWithButtonIndex(*this, buttonIndex);
}

void ActionSheet::didDismiss(int buttonIndex)
{
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
}

// MARK: Layout

Rect ActionSheet::sheetFrame() const
{
    double width = bounds().width() - 2 * kMargin;
    bool cancels = cancelButtonIndex() >= 0;
    // With bounds of 320 by 480, a title and three buttons, one of them cancel, the height is 44 +
    // 2 * 50 + 58 = 202 and the frame is 304 wide at (8, 270). layoutSubviews() steps through the
    // same heights, so a change to one needs the same change in the other.
    int grouped = numberOfButtons() - (cancels ? 1 : 0);
    double height = (m_title.empty() ? 0 : kTitleHeight) + grouped * kButtonHeight
        + (cancels ? kMargin + kButtonHeight : 0);
    return { kMargin, bounds().height() - kMargin - height, width, height };
}

void ActionSheet::layoutSubviews()
{
    View::layoutSubviews();
    build();
    Rect frame = sheetFrame();
    if (!m_presentation.isDismissing()) // Leaves the slide down alone.
        m_sheet->setFrame(frame);
    double width = frame.width();
    double y = 0;
    m_titleLabel->setHidden(m_title.empty());
    if (!m_title.empty()) {
        m_titleLabel->setFrame({ 0, y, width, kTitleHeight });
        y += kTitleHeight;
    }
    for (int i = 0; i < numberOfButtons(); ++i) {
        // The cancel button goes below the group whatever its index, so it is left for the end.
        if (i == cancelButtonIndex())
            continue;
        m_buttons.button(i)->setFrame({ 0, y, width, kButtonHeight });
        y += kButtonHeight;
    }
    // In the example of sheetFrame(), y is now 44 + 100 = 144, so the cancel button runs from 152
    // to 202, the sheet's full height.
    if (cancelButtonIndex() >= 0)
        m_buttons.button(cancelButtonIndex())->setFrame({ 0, y + kMargin, width, kButtonHeight });
}

} // namespace platform
