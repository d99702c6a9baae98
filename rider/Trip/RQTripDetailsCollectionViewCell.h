#pragma once

// The card of a past trip on its details screen: the driver's round photo standing over the top of
// a white card, the driver's name under it, the rider's rating in stars on the left (or, for a trip
// that did not happen, the canceled texts), the total fare on the right and the button that reports
// an issue. 160 points high. Main thread only.

#include "rider/Trip/RQTripPictureSlot.h"
#include "rider/UI/RQCollectionViewCell.h"

namespace platform {
class Label;
}

namespace rider {

class RQButton;
class RQTripReceipt;

class RQTripDetailsCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQTripDetailsCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;
    ~RQTripDetailsCollectionViewCell() override;

    static std::string identifier() { return "RQTripDetailsCollectionViewCell"; }
    static double cellHeight() { return 160; }

    const std::shared_ptr<platform::Label>& ratingTitleLabel() const { return m_ratingTitleLabel; }
    const std::shared_ptr<platform::Label>& ratingLabel() const { return m_ratingLabel; }
    const std::shared_ptr<platform::Label>& infoTextTitleLabel() const { return m_infoTextTitleLabel; }
    // The report button; the screen adds its own action.
    const std::shared_ptr<RQButton>& button() const { return m_button; }

    void updateWithTripReceipt(const RQTripReceipt&);
    // Darkens the first `rating` stars of the label's text; a value outside 0-5 counts as its
    // nearest end, and no more stars are darkened than the text holds.
    void setRating(int rating);

    // View
    void updateConstraints() override;

protected:
    void setUp() override;

private:
    std::shared_ptr<platform::Label> m_ratingTitleLabel;
    std::shared_ptr<platform::Label> m_ratingLabel;
    std::shared_ptr<platform::Label> m_infoTextTitleLabel;
    std::shared_ptr<RQButton> m_button;
    RQTripPictureSlot m_photo;
};

} // namespace rider
