#include "rider/Trip/RQReceiptStarsView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"

namespace rider {

std::shared_ptr<RQReceiptStarsView> RQReceiptStarsView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQReceiptStarsView>(frame);
    view->build();
    return view;
}

RQReceiptStarsView::RQReceiptStarsView(const platform::Rect& frame)
    : platform::View(frame)
{
}

RQReceiptStarsView::~RQReceiptStarsView() = default;

void RQReceiptStarsView::build() { }
void RQReceiptStarsView::touchesBegan(const platform::TouchSet&, const platform::Event&) { }
void RQReceiptStarsView::touchesMoved(const platform::TouchSet&, const platform::Event&) { }
void RQReceiptStarsView::touchesEnded(const platform::TouchSet&, const platform::Event&) { }
void RQReceiptStarsView::touchesCancelled(const platform::TouchSet&, const platform::Event&) { }
void RQReceiptStarsView::fillInStars(unsigned count) { m_currentStarCount = count; }
std::size_t RQReceiptStarsView::accessibilityElementCount() { return accessibleElements().size(); }
std::shared_ptr<platform::View> RQReceiptStarsView::accessibilityElementAtIndex(std::size_t index)
{
    return index < m_accessibleElements.size() ? m_accessibleElements[index] : nullptr;
}
std::ptrdiff_t RQReceiptStarsView::indexOfAccessibilityElement(const platform::View&) { return -1; }
const std::vector<std::shared_ptr<platform::View>>& RQReceiptStarsView::accessibleElements() { return m_accessibleElements; }
platform::Rect RQReceiptStarsView::accessibilityFrameOfElement(std::size_t) const { return {}; }
unsigned RQReceiptStarsView::_starIndexForX(double) const { return 0; }
void RQReceiptStarsView::_updateAccessibilityFrames() { }
void RQReceiptStarsView::updateAccessibilityTraits() { }
double RQReceiptStarsView::firstStarLeft() const { return (bounds().size.width - kRowWidth) / 2; }

} // namespace rider
