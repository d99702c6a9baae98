#pragma once

// One row of the trip actions panel: a 60-point button with its title on the left and its picture
// on the right, framed by hairlines, over a detail area that is closed (0 high) until the button
// opens it. The owner fills detailView() with the row's detail; a row whose detail view stays
// empty never opens. Opening and closing hand the owner an animation step to run inside its own
// animation, so that the rows around move together with the growing detail. Main thread only.
//
//   auto row = RQTripActionsButtonView::create(335);
//   row->setTitle("CONTACT DRIVER", platform::ControlState::Normal);
//   row->detailView()->addSubview(callButton);
//   setHeight(*row->detailView(), 155);
//   row->setDelegate(panel);

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Control;
class Image;
} // namespace platform

namespace rider {

class RQButton;
class RQTripActionsButtonView;

// Every operation is optional.
class RQTripActionsButtonViewDelegate {
public:
    virtual ~RQTripActionsButtonViewDelegate() = default;
    // The row will open or close its detail; the delegate runs `animations` in its animation.
    virtual void tripActionsButtonViewWillAnimateOpen(RQTripActionsButtonView&, std::function<void()> animations)
    {
        animations();
    }
    virtual void tripActionsButtonViewWillAnimateClosed(RQTripActionsButtonView&, std::function<void()> animations)
    {
        animations();
    }
    virtual void tripActionsButtonViewButtonTouchUpInside(RQTripActionsButtonView&) { }
};

class RQTripActionsButtonView final : public platform::View {
public:
    static constexpr double kButtonHeight = 60;
    static constexpr double kAnimationTime = 0.5;

    // A closed row of `width`, 60 points high.
    static std::shared_ptr<RQTripActionsButtonView> create(double width);
    explicit RQTripActionsButtonView(double width);
    ~RQTripActionsButtonView() override;

    static double buttonHeight() { return kButtonHeight; }
    // Two device pixels.
    static double dividerHeight();
    static double animationTime() { return kAnimationTime; }
    // The button's height plus the detail view's.
    double fullHeight() const;

    void setTitle(std::optional<std::string>, unsigned state);
    void setImage(std::shared_ptr<const platform::Image>, unsigned state);

    // Closes an open detail (nothing while closed).
    void closeDetailView();
    // True while the detail area shows anything.
    bool isDetailOpen() const;

    const std::shared_ptr<RQButton>& button() const { return m_button; }
    const std::shared_ptr<platform::View>& detailViewContainer() const { return m_detailViewContainer; }
    const std::shared_ptr<platform::View>& detailView() const { return m_detailView; }
    std::shared_ptr<RQTripActionsButtonViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQTripActionsButtonViewDelegate> d) { m_delegate = std::move(d); }

private:
    void build();
    void _buttonTouchUpInside(platform::Control&);
    void _openDetailView();

    std::shared_ptr<RQButton> m_button;
    std::shared_ptr<platform::View> m_detailViewContainer;
    std::shared_ptr<platform::View> m_detailView;
    std::weak_ptr<RQTripActionsButtonViewDelegate> m_delegate;
};

} // namespace rider
