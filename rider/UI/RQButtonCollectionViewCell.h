#pragma once

// A list row holding one kit button, with an optional small label above it. Main thread only.

#include "rider/UI/RQCollectionViewCell.h"

namespace rider {

class RQButton;

class RQButtonCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQButtonCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;

    static std::string identifier() { return "RQButtonCollectionViewCell"; }
    // A kit button with 5 points above and below.
    static double cellHeight();

    const std::shared_ptr<RQButton>& button() const { return m_button; }

    // View
    void updateConstraints() override;

protected:
    void setUp() override;

private:
    std::shared_ptr<RQButton> m_button;
};

} // namespace rider
