#include "rider/Developer/RQProductViewTempDemoView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

namespace rider {

std::shared_ptr<RQProductViewTempDemoView> RQProductViewTempDemoView::create(const platform::Rect& frame, const std::string& imageName)
{
    auto page = std::make_shared<RQProductViewTempDemoView>(frame);
    page->m_imageName = imageName;
    // The resources are named without their extension.
    std::string name = imageName;
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    page->m_tempFareView = platform::ImageView::create(platform::Image::named(name));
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
