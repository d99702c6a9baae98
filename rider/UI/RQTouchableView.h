#pragma once

// A plain view that reports its touches to a delegate: down when a finger lands (or slides back
// in), up when it slides out, lifts outside or is cancelled, and an action for a tap that lifts
// inside. "Inside" is generous: up to half the view's width (height) beyond each edge. A
// completed tap so reports down and action, but no up. Main thread only.
//
//   auto pickup = std::make_shared<rider::RQTouchableView>(platform::Rect { 0, 0, 200, 44 });
//   pickup->setDelegate(weak_from_this());

#include "platform/graphics/Path.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace rider {

class RQTouchableView;

// Every operation is optional.
class RQTouchableViewDelegate {
public:
    virtual ~RQTouchableViewDelegate() = default;
    virtual void touchableViewTouchDown(RQTouchableView&) { }
    virtual void touchableViewTouchUp(RQTouchableView&) { }
    virtual void touchableViewAction(RQTouchableView&) { }
};

class RQTouchableView : public platform::View {
public:
    explicit RQTouchableView(const platform::Rect& frame = {});
    ~RQTouchableView() override;

    std::shared_ptr<RQTouchableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQTouchableViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // An outline kept for the owner (what it draws, say); touches do not consult it.
    const std::optional<platform::Path>& path() const { return m_path; }
    void setPath(std::optional<platform::Path> path) { m_path = std::move(path); }

    bool isTouchDown() const { return m_touchDown; }

    // Whether a point (in the view's space) counts as inside for the touch reports.
    bool isInsideForTouch(platform::Point) const;

    // Responder: none of these passes the touches on.
    void touchesBegan(const platform::TouchSet&, const platform::Event&) override;
    void touchesMoved(const platform::TouchSet&, const platform::Event&) override;
    void touchesEnded(const platform::TouchSet&, const platform::Event&) override;
    void touchesCancelled(const platform::TouchSet&, const platform::Event&) override;

private:
    bool m_touchDown { false };
    std::weak_ptr<RQTouchableViewDelegate> m_delegate;
    std::optional<platform::Path> m_path;
};

} // namespace rider
