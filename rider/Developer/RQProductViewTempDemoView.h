#pragma once

// A page of the product panel's fare-card pager while the cards are still pictures: the named
// picture from the application's resources, fitted over the whole page. A picture that does not
// exist gives a black page of an opacity drawn at random. Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
}

namespace rider {

class RQProductViewTempDemoView : public platform::View {
public:
    static std::shared_ptr<RQProductViewTempDemoView> create(const platform::Rect& frame, const std::string& imageName);
    explicit RQProductViewTempDemoView(const platform::Rect& frame);
    ~RQProductViewTempDemoView() override;

    const std::string& imageName() const { return m_imageName; }
    const std::shared_ptr<platform::ImageView>& tempFareView() const { return m_tempFareView; }

    // View
    void layoutSubviews() override;

private:
    std::string m_imageName;
    std::shared_ptr<platform::ImageView> m_tempFareView;
};

} // namespace rider
