#pragma once

// The view of a request screen pin (RQPickupLocationAnnotation): its look follows the pin type —
// a plain pickup or dropoff picture, a bubble with an ETA badge, a tap target and a coloured ring,
// a fare quote bubble, or the co-rider's pictures. The ETA and the fare quote update in place.
// Every change of look announces a new rendered image. Main thread only.

#include "rider/Map/RQAnnotationView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
struct Color;
class Layer;
}

namespace rider {

class RQEtaSpinnerView;
class RQFareQuoteView;
class RQPickupLocationAnnotation;
class RQPickupLocationAnnotationView;

class RQPickupLocationAnnotationViewDelegate {
public:
    virtual ~RQPickupLocationAnnotationViewDelegate() = default;
    virtual void didTapPickupLocationAnnotationView(const std::shared_ptr<RQPickupLocationAnnotationView>&) { }
};

class RQPickupLocationAnnotationView : public RQAnnotationView {
public:
    // A view with the look of the pin's type.
    static std::shared_ptr<RQPickupLocationAnnotationView> create(
        const std::shared_ptr<RQPickupLocationAnnotation>& annotation, std::string reuseIdentifier);
    // Through create(): the look needs the view to be shared first.
    RQPickupLocationAnnotationView(std::shared_ptr<RQPickupLocationAnnotation> annotation, std::string reuseIdentifier);
    ~RQPickupLocationAnnotationView() override;

    // Rebuilds the look for the pin's type and announces it.
    void updateViewWithAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation);
    // Shows the pin's ETA (as minutes or a clock time); announces it only when the text changed.
    void updateEtaWithAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation);
    // Shows the pin's fare quote and tagline, takes the bubble's size and announces it.
    void updateFareQuoteWithAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation);
    // With `showingTime` and a number in `eta`: the clock time that many minutes from now in the
    // locale's short time style. Otherwise `eta` unchanged.
    static std::optional<std::string> etaString(const std::optional<std::string>& eta, bool showingTime);

    // The whole view flattened, without the badge's spinning element.
    std::shared_ptr<const platform::Image> renderedImage() const override;

    std::int32_t type() const { return m_type; }
    const std::shared_ptr<RQEtaSpinnerView>& etaSpinnerView() const { return m_etaSpinnerView; }
    const std::shared_ptr<RQFareQuoteView>& fareQuoteView() const { return m_fareQuoteView; }
    const std::shared_ptr<platform::Layer>& circleLayer() const { return m_circleLayer; }
    const std::shared_ptr<platform::Button>& button() const { return m_button; }
    std::shared_ptr<RQPickupLocationAnnotationViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQPickupLocationAnnotationViewDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    void addEtaSpinnerWithTitle(const std::optional<std::string>& title);
    void addRingStatus(const platform::Color& color);
    void addAnnotationButton();
    void resetAnnotationView();
    void buttonPressed();

    std::int32_t m_type { 0 };
    std::shared_ptr<RQEtaSpinnerView> m_etaSpinnerView;
    std::shared_ptr<RQFareQuoteView> m_fareQuoteView;
    std::shared_ptr<platform::Layer> m_circleLayer;
    std::shared_ptr<platform::Button> m_button;
    std::weak_ptr<RQPickupLocationAnnotationViewDelegate> m_delegate;
};

} // namespace rider
