#pragma once

// The fare-card pager of the product panel's first style: one page per group of products, kept in
// step with the product slider (the pages follow the thumb, except while the rider drags them).
// Main thread only.

#include "rider/Request/RQHorizontalPagingPanelModule.h"

#include <optional>
#include <string>

namespace rider {

class RQProductSliderView;
class RQVehicleViewGroup;

class RQProductViewPagingPanelModule : public RQHorizontalPagingPanelModule {
public:
    using Groups = std::vector<std::shared_ptr<RQVehicleViewGroup>>;

    static std::shared_ptr<RQProductViewPagingPanelModule> create();
    RQProductViewPagingPanelModule();
    ~RQProductViewPagingPanelModule() override;

    // The picture a group's page shows: "detailview_", its name with "_" for each blank, ".png".
    static std::string pageImageName(const RQVehicleViewGroup&);

    bool panning() const { return m_panning; }
    const Groups& vehicleViewGroups() const { return m_vehicleViewGroups; }
    // A list other than the one held builds one page per group.
    void setOrderedVehicleViewGroups(const Groups&);
    const std::optional<std::string>& selectedVehicleViewGroupID() const { return m_selectedVehicleViewGroupID; }
    // A new identifier pages to its group, animated, when the pager has it.
    void setSelectedVehicleViewGroupID(const std::optional<std::string>&);
    // Scrolls the pages with the slider's thumb, except while the rider drags the pages.
    void productViewSliderValueDidChange(RQProductSliderView&);

    // RQDirectionalLockPanAttachmentListener
    void lockPanAttachmentDidHorizontalPan(platform::PanGestureRecognizer&, platform::Point translationDifferential, float velocity) override;

    // ViewController
    void viewDidLoad() override;

private:
    bool m_panning { false };
    Groups m_vehicleViewGroups;
    std::optional<std::string> m_selectedVehicleViewGroupID;
};

} // namespace rider
