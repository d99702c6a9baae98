#include "rider/Developer/RQProductViewTempDemoView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

#include <random>

namespace rider {

std::shared_ptr<RQProductViewTempDemoView> RQProductViewTempDemoView::create(const platform::Rect& frame, const std::string& imageName)
{
    auto page = std::make_shared<RQProductViewTempDemoView>(frame);
    page->m_imageName = imageName;
    // The resources are named without their extension.
    std::string name = imageName;
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    auto image = platform::Image::named(name);
    // A page whose picture is missing still shows as a page: black, at an opacity of its own, so
    // that two such pages side by side can be told apart.
    if (!image) {
        static std::mt19937 s_pageShades { std::random_device {}() }; // Views are made on the main thread.
        page->setBackgroundColor(platform::Color::black().withAlpha(std::uniform_real_distribution<double>(0.0, 1.0)(s_pageShades)));
    }
    page->m_tempFareView = platform::ImageView::create(std::move(image));
    page->m_tempFareView->setContentMode(platform::ContentMode::ScaleAspectFit);
    page->addSubview(page->m_tempFareView);
    return page;
}

RQProductViewTempDemoView::RQProductViewTempDemoView(const platform::Rect& frame)
    : View(frame)
{
}

RQProductViewTempDemoView::~RQProductViewTempDemoView() = default;

void RQProductViewTempDemoView::layoutSubviews()
{
    View::layoutSubviews();
    m_tempFareView->setFrame(bounds());
}

} // namespace rider
