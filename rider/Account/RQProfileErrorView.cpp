/*
 * Builds a banner of equally high strips: a red header with a button over it, then one text row
 * for each error on a white body. The constructor leaves the view empty; create() calls build(),
 * which lays everything out once from the screen's width and the strings. Taps on the header go to
 * a delegate that is held weakly, and the owner can switch the button off to stop them.
 */
#include "rider/Account/RQProfileErrorView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace rider {

namespace {

constexpr unsigned kErrorHeaderButtonStyle = 23;
constexpr double kBannerSideInset = 11;
constexpr double kRowSideInset = 13;
constexpr double kCornerRadius = 3;

} // namespace

std::shared_ptr<RQProfileErrorView> RQProfileErrorView::create(const std::vector<std::string>& errorStrings)
{
    auto view = std::make_shared<RQProfileErrorView>();
    view->build(errorStrings);
    return view;
}

RQProfileErrorView::RQProfileErrorView() = default;
RQProfileErrorView::~RQProfileErrorView() = default;

void RQProfileErrorView::build(const std::vector<std::string>& errorStrings)
{
    // Strings beyond the maximum are dropped. Height, caption and labels all count from this
    // number, not from the list's size, so they agree with each other.
    const std::size_t rows = std::min(errorStrings.size(), kMaximumRows);
    const double width = platform::Screen::main().size().width - 2 * kBannerSideInset;
    // One strip more than there are errors, for the header: two errors make three strips, none
    // leaves the header alone.
    const double height = static_cast<double>(rows + 1) * kRowHeight;
    setFrame({ kBannerSideInset, 0, width, height });
    layer()->setCornerRadius(kCornerRadius);
    // Without clipping, the square corners of the header and body would show outside the rounded
    // ones.
    setClipsToBounds(true);
    setAccessibilityIdentifier("signUp.errorBanner");

    auto header = std::make_shared<platform::View>(platform::Rect { 0, 0, width, kRowHeight });
    header->setBackgroundColor(RQColor::redColor());
    header->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    addSubview(header);

    auto body = std::make_shared<platform::View>(platform::Rect { 0, kRowHeight, width, height - kRowHeight });
    body->setBackgroundColor(platform::Color::white());
    body->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    addSubview(body);

    // Covers the header strip exactly and is added after it, so it lies on top and takes the taps.
    m_headerButton = RQButton::buttonWithStyle(kErrorHeaderButtonStyle);
    m_headerButton->setFrame({ 0, 0, width, kRowHeight });
    m_headerButton->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    m_headerButton->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Center);
    // Keeps the icon from being dimmed while the button is disabled.
    m_headerButton->setAdjustsImageWhenDisabled(false);
    m_headerButton->setImage(platform::Image::named("error_white"));
    // Any count other than one or two, zero included, gets the general caption.
    const char* caption = rows == 2 ? "error_two" : rows == 1 ? "error_one" : "error";
    m_headerButton->setTitle(localizedCapitals(caption));
    m_headerButton->setAccessibilityIdentifier("signUp.errorBanner.header");
    m_headerButton->addTarget(this, &RQProfileErrorView::headerTapped, platform::ControlEvent::TouchUpInside);
    addSubview(m_headerButton);

    for (std::size_t i = 0; i < rows; ++i) {
        // Strip 0 is the header, so error i sits in strip i + 1. A banner 298 wide leaves 298 - 26
        // = 272 for the text.
        auto label = std::make_shared<platform::Label>(
            platform::Rect { kRowSideInset, static_cast<double>(i + 1) * kRowHeight, width - 2 * kRowSideInset, kRowHeight });
        label->setBackgroundColor(platform::Color::clear());
        label->setFont(RQFont::helveticaNeueBold12());
        label->setNumberOfLines(2);
        label->setText(errorStrings[i]);
        label->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
        addSubview(label);
        m_rowLabels.push_back(label);
        // Lines go only between rows: with two errors there is a single one, at the top of strip
        // 2, and none under the last row.
        if (i + 1 < rows) {
            auto line = std::make_shared<platform::View>(
                platform::Rect { 0, static_cast<double>(i + 2) * kRowHeight, width, 1 });
            line->setBackgroundColor(RQColor::tavoBlack40());
            line->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
            addSubview(line);
        }
    }
}

bool RQProfileErrorView::isHeaderButtonEnabled() const
{
    return m_headerButton && m_headerButton->isEnabled();
}

void RQProfileErrorView::setHeaderButtonEnabled(bool enabled)
{
    // Before build() there is no button, and the request is dropped rather than remembered.
    if (m_headerButton)
        m_headerButton->setEnabled(enabled);
}

void RQProfileErrorView::headerTapped(platform::Control&)
{
    // The locked pointer keeps the delegate alive during the call; if it is already gone, the tap
    // does nothing.
    if (auto delegate = m_delegate.lock())
        delegate->profileErrorViewDidTapHeaderButton(*this);
}

} // namespace rider
