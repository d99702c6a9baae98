#pragma once

// A card of a list: a large picture on top, a circular picture over its lower left corner, the
// title and a line of detail below, and on the right an info text with an optional surge icon and
// a second detail. 175 points high. Main thread only.

#include "rider/UI/RQCollectionViewCell.h"

namespace rider {

class RQCardCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQCardCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;

    static std::string identifier() { return "RQCardCollectionViewCell"; }
    static double cellHeight() { return 175; }

    // The surge picture left of the info text; hidden at first.
    const std::shared_ptr<platform::ImageView>& iconImageView() const { return m_iconImageView; }
    const std::shared_ptr<platform::Label>& otherLabel() const { return m_otherLabel; }
    const std::shared_ptr<platform::ImageView>& cardImageView() const { return m_cardImageView; }

    // View
    void updateConstraints() override;

protected:
    void setUp() override;

private:
    std::shared_ptr<platform::ImageView> m_iconImageView;
    std::shared_ptr<platform::Label> m_otherLabel;
    std::shared_ptr<platform::ImageView> m_cardImageView;
};

} // namespace rider
