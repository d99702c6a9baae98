#include "rider/Trip/RQReceiptTripView.h"

#include "rider/Models/RQTripRider.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLineBoundedLabel.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace rider {

class RQReceiptTripViewStarsDelegate final : public RQReceiptStarsViewDelegate {
public:
    void starsSelected(RQReceiptStarsView&) override { }
};

std::shared_ptr<RQReceiptTripView> RQReceiptTripView::create(
    const platform::Rect& frame, std::shared_ptr<RQTripRider> trip, std::optional<RQReceiptTripViewPictureLoaders>)
{
    auto view = std::make_shared<RQReceiptTripView>(frame, std::move(trip));
    return view;
}

RQReceiptTripView::RQReceiptTripView(const platform::Rect& frame, std::shared_ptr<RQTripRider> trip)
    : platform::View(frame)
    , m_trip(std::move(trip))
{
}

RQReceiptTripView::~RQReceiptTripView() = default;

void RQReceiptTripView::updateStrings() { }
void RQReceiptTripView::setOptionalCommentsText(const std::optional<std::string>& text) { m_optionalComments = text; }
void RQReceiptTripView::slideUpAnimated(bool) { }
void RQReceiptTripView::slideDownAnimated(bool) { }
void RQReceiptTripView::showFeedbackOptionsForStarCount(unsigned) { }
void RQReceiptTripView::starsSelected(RQReceiptStarsView&) { }
bool RQReceiptTripView::_isAmexMembershipRewardsTrip() const { return false; }
std::optional<double> RQReceiptTripView::_fareBilledToCard() const { return std::nullopt; }
std::shared_ptr<const platform::Image> RQReceiptTripView::_imageForFeedbackType(const RQFeedbackType&) { return nullptr; }

} // namespace rider
