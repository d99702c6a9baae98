#pragma once

// A full-screen coach mark: it dims everything behind it except a hole around one view of the
// screen, lets touches in the hole reach that view, and (in the full style) shows a picture
// with a header, a body and a footer in the middle of the screen, joined to the hole by a thin
// blue line that ends in a circle around the picture. A tap anywhere else dismisses it.
// Tutorials fill the picture and texts; the plain style is only the dimmed backdrop and the hole.
// Main thread only.
//
//   auto mark = rider::RQCoachMarkCutoutView::create();
//   mark->headerLabel()->setText("WHERE TO?");
//   screen->view()->addSubview(mark);
//   mark->setFrame(screen->view()->bounds());
//   mark->alignCutoutToView(destinationField, { -4, -4, -4, -4 });
//   mark->animate();

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <limits>
#include <memory>
#include <vector>

namespace platform {
class ImageView;
class Label;
class LayoutConstraint;
class ShapeLayer;
class TapGestureRecognizer;
} // namespace platform

namespace rider {

class RQCoachMarkCutoutView : public platform::View, public platform::GestureRecognizerDelegate {
public:
    enum Style : unsigned { Full = 0, Plain = 1 };
    // The radius that means a hole of the target's (inset) box with slightly rounded corners.
    static constexpr float kRoundedRectRadius = std::numeric_limits<float>::max();

    // Any style other than Full is plain. The frame is zero: the caller makes it cover the view
    // that holds the target.
    static std::shared_ptr<RQCoachMarkCutoutView> create(unsigned style = Full);
    // Through create(): the parts need the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQCoachMarkCutoutView(Passkey, unsigned style);
    ~RQCoachMarkCutoutView() override;

    // Holes around `target`, which must share an ancestor with the coach mark. With insets: the
    // target's box inset by them (negative insets enlarge it), corners rounded by 2 points. With
    // a radius: a circle of that radius around the target's centre.
    void alignCutoutToView(const std::shared_ptr<platform::View>& target);
    void alignCutoutToView(const std::shared_ptr<platform::View>& target, const platform::EdgeInsets& insets);
    void alignCutoutToView(const std::shared_ptr<platform::View>& target, float radius);

    // Draws the line and circle (0.7 s) and fades the texts in (0.2 s after 0.3 s).
    void animate();
    // Fades out and leaves the view hierarchy. A tutorial counts its dismissals here, the tap's too.
    virtual void dismiss();

    // The full style's parts; null in the plain style.
    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::Label>& headerLabel() const { return m_headerLabel; }
    const std::shared_ptr<platform::Label>& bodyLabel() const { return m_bodyLabel; }
    const std::shared_ptr<platform::Label>& footerLabel() const { return m_footerLabel; }
    const std::shared_ptr<platform::ShapeLayer>& calloutLayer() const { return m_calloutLayer; }
    // The hole as of the last layout pass, in the coach mark's space.
    const platform::Path& cutoutPath() const { return m_cutoutPath; }

    // View
    void layoutSubviews() override;
    bool pointInside(platform::Point, const platform::Event*) const override;

    // GestureRecognizerDelegate
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&) override;

protected:
    // Builds the parts: create() calls it, and so does a subclass's.
    void buildParts();

private:
    void setCutoutConstraints(std::vector<std::shared_ptr<platform::LayoutConstraint>>);

    unsigned m_style;
    std::shared_ptr<platform::View> m_cutoutView;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_cutoutConstraints;
    std::shared_ptr<platform::ShapeLayer> m_calloutLayer;
    platform::Path m_cutoutPath;
    platform::EdgeInsets m_insets;
    float m_radius { 0 };
    std::shared_ptr<platform::TapGestureRecognizer> m_tapGestureRecognizer;
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::Label> m_headerLabel;
    std::shared_ptr<platform::Label> m_bodyLabel;
    std::shared_ptr<platform::Label> m_footerLabel;
};

} // namespace rider
