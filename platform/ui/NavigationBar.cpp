/*
 * Lays out a centred title and a back button at the left, both made by build() on first use.
 * setTitle(), the two accessors and layout call build() first, so they can rely on the subviews;
 * title() only reads, and gives an empty string before then.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace platform {

namespace {

constexpr double kBackButtonWidth = 80;
constexpr double kSideMargin = 8;

} // namespace

std::shared_ptr<NavigationBar> NavigationBar::create(const Rect& frame)
{
    return std::make_shared<NavigationBar>(frame);
}

NavigationBar::NavigationBar()
    : NavigationBar(Rect {})
{
}

NavigationBar::NavigationBar(const Rect& frame)
    : View(frame)
{
    setBackgroundColor(Color::white(0.97));
}

NavigationBar::~NavigationBar() = default;

// The title label marks the bar as built, so repeated calls return at once and keep the same
// subviews.
void NavigationBar::build()
{
    // Subviews need the bar's shared pointer, so they are made on first use.
    if (m_titleLabel)
        return;
    m_titleLabel = Label::create();
    m_titleLabel->setFont(Font::system(17, FontWeight::Semibold));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    addSubview(m_titleLabel);
    m_backButton = Button::create();
    m_backButton->setTitle("Back");
    m_backButton->setTitleColor(Color::rgb(0, 0.48, 1));
    m_backButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    // Stays hidden until the owner of the bar decides there is something to go back to.
    m_backButton->setHidden(true);
    addSubview(m_backButton);
}

std::string NavigationBar::title() const
{
    return m_titleLabel ? m_titleLabel->text() : std::string();
}

void NavigationBar::setTitle(std::string title)
{
    build();
    m_titleLabel->setText(std::move(title));
}

std::shared_ptr<Button> NavigationBar::backButton()
{
    build();
    return m_backButton;
}

std::shared_ptr<Label> NavigationBar::titleLabel()
{
    build();
    return m_titleLabel;
}

void NavigationBar::layoutSubviews()
{
    View::layoutSubviews();
    build();
    Rect b = bounds();
    m_backButton->setFrame({ kSideMargin, 0, kBackButtonWidth, b.height() });
    // The same inset is kept on both sides so the title stays centred in the bar. At a width of
    // 375 the inset is 88 and the title 199 wide; below 176 the width stops at zero instead of
    // going negative.
    double inset = kSideMargin + kBackButtonWidth;
    m_titleLabel->setFrame({ inset, 0, std::max(0.0, b.width() - 2 * inset), b.height() });
}

} // namespace platform
