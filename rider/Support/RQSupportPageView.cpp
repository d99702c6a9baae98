/*
 * Builds one help page out of a clipped picture, a circle laid over the cut edge, and a title and
 * description in a panel of fixed height at the bottom. create() constructs the view and then runs
 * build(), which makes these parts; the setters use them without a null check, so they need a view
 * that has been built. Positions come from the bounds at build time, and each setter works out its
 * own part's frame again from the current sizes.
 */
#include "rider/Support/RQSupportPageView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/TextAdditions.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace rider {

namespace {

bool supportPageIsTallScreen()
{
    // An exact match, so any other height takes the shorter panel and the tighter label positions.
    return platform::Screen::main().size().height == 568;
}

} // namespace

double RQSupportPageView::panelHeight()
{
    return supportPageIsTallScreen() ? 136 : 108;
}

std::shared_ptr<RQSupportPageView> RQSupportPageView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQSupportPageView>(frame);
    view->build();
    return view;
}

RQSupportPageView::RQSupportPageView(const platform::Rect& frame)
    : platform::View(frame)
{
}

void RQSupportPageView::build()
{
    const auto frame = bounds();
    const double width = frame.width();
    // The picture gets what the panel leaves: a 568-point frame with the 136-point panel gives
    // 432. A frame shorter than the panel gives 0 rather than a negative height.
    const double areaHeight = std::max(0.0, frame.height() - panelHeight());
    const double titleTop = supportPageIsTallScreen() ? 17 : 11;
    const double descriptionTop = supportPageIsTallScreen() ? 45 : 36;

    m_clippingView = platform::View::create({ 0, 0, width, areaHeight });
    m_clippingView->setClipsToBounds(true);
    addSubview(m_clippingView);

    m_imageView = platform::ImageView::create();
    // The picture keeps its fixed size whatever the page measures. On a page 320 wide it starts at
    // x = 31, and in a 432-point area its lowest 72 points are cut off.
    m_imageView->setFrame({ (width - kImageWidth) / 2, 0, kImageWidth, kImageHeight });
    m_imageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    alignFrame(*m_imageView);
    m_clippingView->addSubview(m_imageView);

    auto circle = platform::ImageView::create(platform::Image::named("support_page_circle"));
    if (const auto& image = circle->image()) {
        const auto size = image->size();
        // The circle starts 5 points above the cut edge. It is added to the page, not to the
        // clipping view, so the part below the edge still shows.
        circle->setFrame({ (width - size.width) / 2, areaHeight - 5, size.width, size.height });
        alignFrame(*circle);
    }
    addSubview(circle);

    // One device pixel in points, 0.5 at scale 2, so the title's shadow stays a hairline.
    const double pixel = 1 / platform::Screen::main().scale();
    m_titleLabel = platform::Label::create({ 0, areaHeight + titleTop, width, 20 });
    m_titleLabel->setBackgroundColor(platform::Color::clear());
    m_titleLabel->setFont(RQFont::news15());
    m_titleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_titleLabel->setTextColor(RQColor::tavoAccentBlue100());
    m_titleLabel->setShadowColor(platform::Color::white());
    m_titleLabel->setShadowOffset({ 0, pixel });
    addSubview(m_titleLabel);

    m_descriptionLabel = platform::Label::create({ 30, areaHeight + descriptionTop, width - 60, 100 });
    m_descriptionLabel->setBackgroundColor(platform::Color::clear());
    m_descriptionLabel->setFont(RQFont::book12());
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    m_descriptionLabel->setTextAlignment(platform::TextAlignment::Center);
    m_descriptionLabel->setTextColor(RQColor::tavoBlack60());
    addSubview(m_descriptionLabel);
}

RQSupportPageView::~RQSupportPageView() = default;

void RQSupportPageView::setTitleText(std::string text)
{
    m_titleText = std::move(text);
    // Only the label gets the capitals; titleText() still returns the text as it was given.
    m_titleLabel->setText(capitals(m_titleText));
}

void RQSupportPageView::setDescriptionText(std::string text)
{
    m_descriptionText = std::move(text);
    m_descriptionLabel->setText(m_descriptionText);
    const double width = bounds().width();
    // Goes back to the full width, 30 points in from each side, before the lines are evened out,
    // so the width left by an earlier text has no effect on this one.
    setWidth(*m_descriptionLabel, static_cast<float>(width - 60));
    setHeight(*m_descriptionLabel, 0);
    equalizeMaxNumberOfLines(*m_descriptionLabel, 3, 30);
    // Centres by the width the label has now, not by the one set above: a label 200 wide on a
    // 320-point page goes to x = 60.
    setX(*m_descriptionLabel, static_cast<float>((width - m_descriptionLabel->bounds().width()) / 2));
    alignFrame(*m_descriptionLabel);
}

void RQSupportPageView::setImageViewOffset(platform::Point offset)
{
    m_imageViewOffset = offset;
    const double areaWidth = m_clippingView->bounds().width();
    const auto size = m_imageView->bounds().size;
    // Counts from the centred place each time, so repeated calls don't add up. On a page 320 wide,
    // an offset of { -0.5, -57 } gives x = 30.5 before alignment and hides the top 57 points of
    // the picture.
    m_imageView->setFrame({ offset.x + (areaWidth - size.width) / 2, offset.y, size.width, size.height });
    alignFrame(*m_imageView);
}

} // namespace rider
