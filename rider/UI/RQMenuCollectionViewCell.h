#pragma once

// A dark row of the side menu: light text that turns white while highlighted, a blue badge, and a
// blue bar along the left edge shown while the row is highlighted or selected. Main thread only.

#include "rider/UI/RQCollectionViewCell.h"

namespace rider {

class RQMenuCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQMenuCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;

    static std::string identifier() { return "RQMenuCollectionViewCell"; }
    const std::shared_ptr<platform::View>& highlightBar() const { return m_highlightBar; }

    // CollectionViewCell: the bar shows the last of the two states set.
    void setHighlighted(bool) override;
    void setSelected(bool) override;

    // View
    void updateConstraints() override;

protected:
    void setUp() override;

private:
    std::shared_ptr<platform::View> m_highlightBar;
};

} // namespace rider
