/*
 * Builds the banner in two stages: the constructor gives it the screen's width and the minimum
 * height, then buildParts() adds the parts and fits the height to the message. The order matters.
 * The background and the label go in first and follow the growth through their autoresizing masks,
 * while the picture and the rule are placed from the final height.
 */
#include "rider/UI/RQErrorView.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <limits>

namespace rider {

using namespace platform::AutoresizingMask;

namespace {

constexpr double kTextX = 58;
constexpr double kTextRightMargin = 20;
// The banner's height beyond its text's.
constexpr double kTextPadding = 26;
// How far the black reaches above the banner.
constexpr double kBackgroundOverhang = 40;
constexpr double kRuleHeight = 1.5;

} // namespace

std::shared_ptr<RQErrorView> RQErrorView::create(std::shared_ptr<const platform::Image> image, const std::string& text)
{
    auto view = std::make_shared<RQErrorView>(Passkey());
    view->buildParts(std::move(image), text);
    return view;
}

RQErrorView::RQErrorView(Passkey)
    : View({ 0, 0, platform::Screen::main().size().width, kMinimumHeight })
{
}

RQErrorView::~RQErrorView() = default;

void RQErrorView::buildParts(std::shared_ptr<const platform::Image> image, const std::string& text)
{
    const double bannerWidth = bounds().width();
    // At the minimum height of 58 this runs from -40 to 58, so it is 98 high; the flexible height
    // keeps the overhang when the banner grows.
    auto background = platform::View::create(
        { 0, -kBackgroundOverhang, bannerWidth, bounds().height() + kBackgroundOverhang });
    background->setBackgroundColor(RQColor::blackColor());
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(background);

    // On a screen 320 points wide the text gets 320 - 58 - 20 = 242.
    m_textLabel = platform::Label::create(
        { kTextX, 6, bannerWidth - kTextX - kTextRightMargin, bounds().height() - 4 });
    m_textLabel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_textLabel->setBackgroundColor(RQColor::clearColor());
    m_textLabel->setFont(RQFont::helveticaNeueBold12());
    m_textLabel->setTextColor(RQColor::tavoGrey80());
    // Zero lifts the limit on lines, so a long message wraps and the fitting height below can
    // grow.
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setText(text);
    addSubview(m_textLabel);

    const double fittingHeight =
        m_textLabel->sizeThatFits({ m_textLabel->bounds().width(), std::numeric_limits<double>::max() }).height;
    // Text 30 high needs 56, so the banner stays at 58; text 45 high makes it 71.
    setHeight(*this, static_cast<float>(std::max(bounds().height(), fittingHeight + kTextPadding)));

    // Read again, because the height may just have changed.
    const double bannerHeight = bounds().height();
    m_imageView = platform::ImageView::create(std::move(image));
    m_imageView->setFrame({ 0, (bannerHeight - 47) * 0.5, 53, 54 });
    m_imageView->setAutoresizingMask(FlexibleRightMargin | FlexibleHeight);
    m_imageView->setContentMode(platform::ContentMode::Center);
    alignFrame(*m_imageView);
    addSubview(m_imageView);

    auto rule = platform::View::create({ 0, 0, bannerWidth, kRuleHeight });
    alignFrame(*rule);
    // Uses the rule's height after alignFrame(), which may differ from 1.5, so that its lower edge
    // meets the banner's.
    setY(*rule, static_cast<float>(bannerHeight) - height(*rule));
    rule->setBackgroundColor(RQColor::redColor());
    rule->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    addSubview(rule);
}

} // namespace rider
