#pragma once

// The product panel's slider: one tick and one name per group of products along a track, and a
// thumb that the rider drags, releases onto the nearest group, or sends to a tapped place; the
// fare cards' horizontal drags move it too. While the thumb moves within one group it sends
// value-changed; once it has been settled in a new group it sends the application-reserved
// events, once per settled change. With one group the thumb rests in the middle. Main thread only.
//
//   auto slider = RQProductSliderView::create();
//   slider->addTarget(this, &Configurer::settled, platform::ControlEvent::ApplicationReserved);
//   slider->setOrderedVehicleViewGroups(groups);
//   slider->setSelectedIndex(2, true);

#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "rider/UI/RQDirectionalLockPanAttachment.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Label;
class Layer;
class Slider;
class TapGestureRecognizer;
} // namespace platform

namespace rider {

class RQVehicleViewGroup;

class RQProductSliderView : public platform::Control,
                            public platform::GestureRecognizerDelegate,
                            public RQDirectionalLockPanAttachmentListener {
public:
    using Groups = std::vector<std::shared_ptr<RQVehicleViewGroup>>;

    // The application-reserved event the slider sends once a new group is settled: one bit of
    // the range, so that a target of the whole range hears it once.
    static constexpr unsigned kSelectionSettledEvent = 1U << 24;
    static_assert(kSelectionSettledEvent & platform::ControlEvent::ApplicationReserved);

    static constexpr double kHeight = 80;
    static constexpr double kTickSide = 16;
    // How far the current group's name stands above the others.
    static constexpr double kLabelLift = 13;

    static std::shared_ptr<RQProductSliderView> create(const platform::Rect& frame = {});
    explicit RQProductSliderView(const platform::Rect& frame = {});
    ~RQProductSliderView() override;

    bool shouldNotifyValueChange() const { return m_shouldNotifyValueChange; }
    const std::shared_ptr<platform::Slider>& slider() const { return m_slider; }
    const std::shared_ptr<platform::ImageView>& sliderTrackImageView() const { return m_sliderTrackImageView; }
    const std::shared_ptr<platform::ImageView>& sliderWellView() const { return m_sliderWellView; }
    const std::vector<std::shared_ptr<platform::ImageView>>& tickMarks() const { return m_tickMarks; }
    const std::vector<std::shared_ptr<platform::Label>>& labels() const { return m_labels; }
    std::size_t lastSelectedIndex() const { return m_lastSelectedIndex; }
    const Groups& vehicleViewGroups() const { return m_vehicleViewGroups; }
    const std::shared_ptr<platform::TapGestureRecognizer>& tapGestureRecognizer() const { return m_tapGestureRecognizer; }

    // A list other than the one held rebuilds the ticks and names; the thumb keeps its value
    // (within the new range), except with one group, where it goes to the middle.
    void setOrderedVehicleViewGroups(const Groups&);
    // The group under the thumb: the value rounded half up; 0 with one group.
    std::size_t selectedIndex() const;
    void setSelectedIndex(std::size_t index) { setSelectedIndex(index, false); }
    void setSelectedIndex(std::size_t index, bool animated);
    // The identifier of the group under the thumb; none without groups.
    std::optional<std::string> selectedVehicleViewGroupID() const;

    // RQDirectionalLockPanAttachmentListener: a drag of the fare cards by one card width moves
    // the thumb by one group; it neither snaps nor announces.
    void lockPanAttachmentDidHorizontalPan(platform::PanGestureRecognizer&, platform::Point translationDifferential, float velocity) override;

    // GestureRecognizerDelegate: a touch on the thumb drags it and is no tap.
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer&) override;

    // View
    platform::Size sizeThatFits(platform::Size) const override;
    void layoutSubviews() override;

private:
    void build();
    void updateViewsForSliderOptionsChanged();
    void layoutLabelsAndTickmarks();
    // The group index the names and the snapping use: the middle (1) with one group.
    std::size_t internalSelectedIndex() const;
    void sliderValueChanged(platform::Control&);
    void slidingEnded(platform::Control&);
    void userDidTapSlider(platform::GestureRecognizer&);
    void setSliderToValue(double value, bool animated);
    void notifyForSelectionChanged();
    platform::Rect trackRect() const;

    bool m_shouldNotifyValueChange { false };
    std::shared_ptr<platform::Slider> m_slider;
    std::shared_ptr<platform::ImageView> m_sliderTrackImageView;
    std::shared_ptr<platform::ImageView> m_sliderWellView;
    std::vector<std::shared_ptr<platform::ImageView>> m_tickMarks;
    std::vector<std::shared_ptr<platform::Label>> m_labels;
    std::size_t m_lastSelectedIndex { 0 };
    Groups m_vehicleViewGroups;
    std::shared_ptr<platform::TapGestureRecognizer> m_tapGestureRecognizer;
    std::shared_ptr<platform::Layer> m_backgroundLayer;
    std::shared_ptr<platform::Layer> m_backgroundGradientLayer;
};

} // namespace rider
