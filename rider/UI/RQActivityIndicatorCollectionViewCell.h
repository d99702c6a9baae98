#pragma once

// A list row that shows only a grey spinner in its middle, stopped (and hidden) until the screen
// starts it. Main thread only.

#include "rider/UI/RQCollectionViewCell.h"

namespace platform {
class ActivityIndicatorView;
}

namespace rider {

class RQActivityIndicatorCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQActivityIndicatorCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;

    static std::string identifier() { return "RQActivityIndicatorCollectionViewCell"; }
    const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicator() const { return m_activityIndicator; }

    // View
    void updateConstraints() override;

protected:
    void setUp() override;

private:
    std::shared_ptr<platform::ActivityIndicatorView> m_activityIndicator;
};

} // namespace rider
