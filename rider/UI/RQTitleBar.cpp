#include "rider/UI/RQTitleBar.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"

namespace rider {

namespace {

constexpr double kContentHeight = 44;
constexpr double kButtonWidth = 44;

} // namespace

double RQTitleBar::height()
{
    return platform::StatusBar::kHeight + kContentHeight;
}

std::shared_ptr<RQTitleBar> RQTitleBar::create(
    const platform::Rect& frame, std::shared_ptr<const platform::Image> logoImage)
{
    auto bar = std::make_shared<RQTitleBar>(frame, std::move(logoImage));
    bar->buildSubviews();
    bar->leftButton()->addTarget(bar.get(), &RQTitleBar::leftTapped, platform::ControlEvent::TouchUpInside);
    bar->rightButton()->addTarget(bar.get(), &RQTitleBar::rightTapped, platform::ControlEvent::TouchUpInside);
    return bar;
}

RQTitleBar::RQTitleBar(const platform::Rect& frame, std::shared_ptr<const platform::Image> logoImage)
    : View(frame)
    , m_titleLabel(platform::Label::create())
    , m_logoView(platform::ImageView::create(std::move(logoImage)))
    , m_leftSeparator(platform::View::create())
    , m_rightSeparator(platform::View::create())
{
    setClipsToBounds(true);
    m_titleLabel->setFont(RQFont::navBarText());
    m_titleLabel->setTextColor(RQColor::tavoBlack100());
    m_titleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_logoView->setContentMode(platform::ContentMode::Center);
    for (const auto& separator : { m_leftSeparator, m_rightSeparator })
        separator->setBackgroundColor(RQColor::tavoGrey80());
    setBackgroundSchema(kBackgroundSchemaPicture);
}

void RQTitleBar::buildSubviews()
{
    addSubview(m_logoView);
    addSubview(m_titleLabel);

    auto left = platform::Button::create();
    auto right = platform::Button::create();
    m_leftButton = left;
    m_rightButton = right;
    addSubview(left);
    addSubview(right);
    addSubview(m_leftSeparator);
    addSubview(m_rightSeparator);
}

void RQTitleBar::setTitle(const std::string& title, bool /*animated*/)
{
    m_title = title;
    m_titleLabel->setText(title);
    m_logoView->setHidden(!title.empty());
}

void RQTitleBar::setBackgroundSchema(int schema)
{
    m_backgroundSchema = schema;
    setBackgroundColor(schema == kBackgroundSchemaWhite ? RQColor::whiteColor() : RQColor::tavoGrey20());
}

void RQTitleBar::setLeftButtonVisible(bool visible)
{
    if (auto button = leftButton())
        button->setAlpha(visible ? 1 : 0);
    m_leftSeparator->setAlpha(visible ? 1 : 0);
}

void RQTitleBar::setRightButtonVisible(bool visible)
{
    if (auto button = rightButton())
        button->setAlpha(visible ? 1 : 0);
    m_rightSeparator->setAlpha(visible ? 1 : 0);
}

void RQTitleBar::layoutSubviews()
{
    View::layoutSubviews();
    const double width = bounds().width();
    const double top = platform::StatusBar::kHeight;
    const double hairline = 1 / platform::Screen::main().scale();
    if (auto left = leftButton())
        left->setFrame({ 0, top, kButtonWidth, kContentHeight });
    if (auto right = rightButton())
        right->setFrame({ width - kButtonWidth, top, kButtonWidth, kContentHeight });
    m_leftSeparator->setFrame({ kButtonWidth, top, hairline, kContentHeight });
    m_rightSeparator->setFrame({ width - kButtonWidth - hairline, top, hairline, kContentHeight });
    const platform::Rect middle { kButtonWidth, top, std::max(0.0, width - 2 * kButtonWidth), kContentHeight };
    m_titleLabel->setFrame(middle);
    m_logoView->setFrame(middle);
}

void RQTitleBar::leftTapped()
{
    if (auto delegate = m_delegate.lock())
        delegate->leftTitleBarButtonTouchUpInside(*this);
}

void RQTitleBar::rightTapped()
{
    if (auto delegate = m_delegate.lock())
        delegate->rightTitleBarButtonTouchUpInside(*this);
}

} // namespace rider
