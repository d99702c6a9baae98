#pragma once

// The pool trip's 40-point status strip: an animated indicator, one status line and, on the
// right, the saving header in a small box with the discount in percent. It animates every change
// of its model's state with picture sequences, a line that slides in and a counting discount; a
// new line or discount within the same state shows too, without the state's animation. Main
// thread only.
//
//   auto strip = rider::RQTripStatusView::create();
//   strip->setTrip(rider::RQTripRider::sharedInstance());

#include "rider/Trip/RQTripStatusViewModel.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
class Label;
} // namespace platform

namespace rider {

class RQArrowLayer;
class RQCountingLabel;
class RQTripRider;

class RQTripStatusView : public platform::View {
public:
    using Images = platform::ImageView::Images;

    static constexpr double kHeight = 40;
    static constexpr std::size_t kPulseFrames = 35;
    static constexpr std::size_t kCheckmarkIntroFrames = 17;
    static constexpr std::size_t kCheckmarkOutFrames = 18;

    static std::shared_ptr<RQTripStatusView> create();
    // Use create(): the parts are built once the strip is shared.
    RQTripStatusView();
    ~RQTripStatusView() override;

    const std::shared_ptr<RQArrowLayer>& backgroundLayer() const { return m_backgroundLayer; }
    const std::shared_ptr<platform::ImageView>& statusIndicatorView() const { return m_statusIndicatorView; }
    const std::shared_ptr<platform::Label>& statusLabel() const { return m_statusLabel; }
    const std::shared_ptr<platform::View>& discountHeaderContainer() const { return m_discountHeaderContainer; }
    const std::shared_ptr<platform::Label>& discountHeaderLabel() const { return m_discountHeaderLabel; }
    const std::shared_ptr<RQCountingLabel>& discountLabel() const { return m_discountLabel; }
    const std::shared_ptr<platform::Label>& discountPercentageLabel() const { return m_discountPercentageLabel; }
    const Images& pulseAnimationImages() const { return m_pulseAnimationImages; }
    const Images& checkmarkIntroImages() const { return m_checkmarkIntroImages; }
    const Images& checkmarkOutImages() const { return m_checkmarkOutImages; }
    const std::shared_ptr<RQTripStatusViewModel>& tripStatusViewModel() const { return m_tripStatusViewModel; }
    // Shows `model`, reacting as to a change of state from the previous model's (or from none).
    void setTripStatusViewModel(std::shared_ptr<RQTripStatusViewModel> model);

    // A new model for `trip`, every time.
    void setTrip(std::shared_ptr<RQTripRider> trip);

    // Changes the line (a push from the top over a line, a fade over none); `completion` runs when
    // the change has shown, and not at all when the line already reads so.
    void setStatusLabelText(std::optional<platform::AttributedString>, std::function<void()> completion);

    void handleMatchingState();
    void handleMatchedState();
    void handleOnlyRiderRemainedState();
    void startPulseAnimation();
    void startCheckmarkIntroAnimation();
    void startCheckmarkOutAnimation();
    // Plays `images` `repeatCount` times (0: for ever) at 30 a second, then rests on `lastImage`.
    void startAnimationWithImages(const Images& images, std::shared_ptr<const platform::Image> lastImage, unsigned repeatCount);
    // Ends the sequence and dissolves the indicator to the pool icon.
    void stopAnimation();

    // The pictures named by `format` ("Pulse_%i_.png") filled with 0 to count - 1.
    static Images animationImagesForFrameCount(std::size_t count, const std::string& format);
    static std::shared_ptr<const platform::Image> ridePoolImage();

    // View
    void layoutSubviews() override;
    platform::Size intrinsicContentSize() const override;

private:
    void build();
    void modelDidChange(const RQTripStatusViewModel::Change&);
    void reactToState(std::optional<std::uint32_t> oldState);
    // A line or discount that changed within one state.
    void refreshLineAndDiscount();

    std::shared_ptr<RQArrowLayer> m_backgroundLayer;
    std::shared_ptr<platform::ImageView> m_statusIndicatorView;
    std::shared_ptr<platform::Label> m_statusLabel;
    std::shared_ptr<platform::View> m_discountHeaderContainer;
    std::shared_ptr<platform::Label> m_discountHeaderLabel;
    std::shared_ptr<RQCountingLabel> m_discountLabel;
    std::shared_ptr<platform::Label> m_discountPercentageLabel;
    Images m_pulseAnimationImages;
    Images m_checkmarkIntroImages;
    Images m_checkmarkOutImages;
    std::shared_ptr<RQTripStatusViewModel> m_tripStatusViewModel;
    // Counts the state reactions: the steps of a matched sequence that a later state overtook
    // do nothing.
    std::uint64_t m_reaction { 0 };
    bool m_matchedSequenceRunning { false };
};

} // namespace rider
