#pragma once

// The view of a vehicle marker. While animated it is stepped twice a second, with every other
// animated vehicle, on the main loop: each step asks its controller to move the marker over half a
// second to where the path says the vehicle will be half a second later, and to turn it the
// shorter way to that point's course. So the marker arrives where the path says at the end of
// each half second and the next step starts from there. Main thread only.
//
//   view->setMapController(controller);
//   view->startAnimations();    // when the controller is about to add it
//   view->stopAnimations();     // when it is removed, reused or moved to another controller

#include "rider/Map/RQAnnotationView.h"

#include "platform/foundation/Clock.h"

#include <memory>
#include <utility>

namespace rider {

class RQMapController;

class RQRealTimeAnnotationView : public RQAnnotationView {
public:
    // The period of the shared stepping and the duration of each move and turn.
    static constexpr platform::Duration kAnimationStep = std::chrono::milliseconds(500);

    RQRealTimeAnnotationView(std::shared_ptr<RQAnnotation> annotation, std::string reuseIdentifier);
    // Stops its animations.
    ~RQRealTimeAnnotationView() override;

    // The controller that moves and turns this view's annotation; held weakly.
    std::shared_ptr<RQMapController> mapController() const { return m_mapController.lock(); }
    void setMapController(std::weak_ptr<RQMapController> controller) { m_mapController = std::move(controller); }

    // Turns the marker to its current course at once and joins the shared stepping.
    void startAnimations();
    // Leaves the shared stepping; a view that is gone is never stepped.
    void stopAnimations();
    bool isAnimating() const;

    // The picture at scale 2, the way vehicle pictures are drawn.
    void setImage(std::shared_ptr<const platform::Image> image) override;
    std::shared_ptr<const platform::Image> renderedImage() const override;

    // One step: move over half a second to the point half a second after the display time and turn
    // the shorter way to its course. Nothing without a controller, an annotation or a point.
    void performAnimation();
    // The turn of one step from the current angle to the target course, both in radians: each
    // brought once into [0, 2pi], then the one ahead by more than pi brought back by 2pi.
    static std::pair<float, float> shortestRotation(float currentAngle, float targetAngle);

private:
    void updateStaticPosition();

    std::weak_ptr<RQMapController> m_mapController;
    // The angle last asked of the controller: where the marker stands once each turn ends,
    // whichever way the back-end draws it.
    float m_angle { 0 };
};

} // namespace rider
