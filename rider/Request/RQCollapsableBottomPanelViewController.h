#pragma once

// The product panel's container: a stack of modules (any view controllers) at the bottom of the
// screen that the rider drags up one module at a time and down again, never below the first
// module. It keeps how many modules show from the top, inserts and removes modules with the count
// kept on the same modules, and tells its delegate of taps, moves and every change of the count.
// Main thread only.
//
//   auto panel = RQCollapsableBottomPanelViewController::create();
//   panel->setDelegate(configurer);
//   panel->setPanelModules({ slider, comparison });
//   panel->setNumberOfModulesShowing(1, true);

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "rider/UI/RQDirectionalLockPanAttachment.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TapGestureRecognizer;
}

namespace rider {

class RQCollapsableBottomPanel;
class RQCollapsableBottomPanelViewController;

class RQCollapsableBottomPanelViewControllerDelegate {
public:
    virtual ~RQCollapsableBottomPanelViewControllerDelegate() = default;
    virtual void collapsableBottomPanelViewControllerDidRecieveTap(RQCollapsableBottomPanelViewController&) = 0;
    // During a drag with velocity 1 and not animated; before an animated change of the count with
    // the velocity it starts from.
    virtual void collapsableBottomPanelViewControllerWillTranslateWithVelocity(
        RQCollapsableBottomPanelViewController&, double velocity, bool animated)
        = 0;
    // Before the count becomes n > 0: may `module` (at n - 1) be the lowest one shown.
    virtual bool collapsableBottomPanelViewControllerCanSetBottomMostModule(
        RQCollapsableBottomPanelViewController&, const platform::ViewController& module)
        = 0;
    // After every setting of the count, also when the delegate refused the change.
    virtual void collapsableBottomPanelViewControllerNumberOfModulesShowingDidChange(RQCollapsableBottomPanelViewController&) = 0;
};

class RQCollapsableBottomPanelViewController : public platform::ViewController,
                                               public RQDirectionalLockPanAttachmentListener,
                                               public platform::GestureRecognizerDelegate {
public:
    using Modules = std::vector<std::shared_ptr<platform::ViewController>>;

    static constexpr platform::Duration kSpringDuration = std::chrono::seconds(1);
    static constexpr double kSpringDamping = 0.8;
    static constexpr platform::Duration kInsertDuration = std::chrono::milliseconds(300);
    static constexpr platform::Duration kRemoveDuration = std::chrono::milliseconds(200);

    static std::shared_ptr<RQCollapsableBottomPanelViewController> create();
    RQCollapsableBottomPanelViewController();
    ~RQCollapsableBottomPanelViewController() override;

    bool animating() const { return m_animating; }
    std::weak_ptr<RQCollapsableBottomPanelViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQCollapsableBottomPanelViewControllerDelegate> d) { m_delegate = std::move(d); }
    std::size_t numberOfModulesShowing() const { return m_numberOfModulesShowing; }
    void setNumberOfModulesShowing(std::size_t count) { setNumberOfModulesShowing(count, false); }
    void setNumberOfModulesShowing(std::size_t count, bool animated);
    const std::shared_ptr<RQDirectionalLockPanAttachment>& directionalPanLock() const { return m_directionalPanLock; }
    const Modules& panelModules() const { return m_panelModules; }
    void setPanelModules(Modules);
    std::shared_ptr<RQCollapsableBottomPanel> bottomPanel();
    const std::shared_ptr<platform::TapGestureRecognizer>& tapGestureRecognizer() const { return m_tapGestureRecognizer; }

    // A module already in the panel is ignored. The modules that showed still show: an insert
    // above the lowest one shown raises the count with it.
    void insertModule(const std::shared_ptr<platform::ViewController>&, std::size_t index, bool animated);
    // A module not in the panel is ignored. The modules that showed still show: removing one of
    // them lowers the count, removing a hidden one leaves it.
    void removeModule(const std::shared_ptr<platform::ViewController>&, bool animated);
    // None when no module shows.
    std::shared_ptr<platform::ViewController> bottomMostModule() const;
    // Shows the modules down to `module`; one not in the panel is ignored.
    void setBottomMostModule(const std::shared_ptr<platform::ViewController>&, bool animated);

    // The height of the first `count` module views.
    double heightOfModules(std::size_t count) const;

    // ViewController
    void loadView() override;
    void viewDidLoad() override;

    // RQDirectionalLockPanAttachmentListener
    void lockPanAttachmentDidVerticalPan(platform::PanGestureRecognizer&, platform::Point translationDifferential, float velocity) override;

    // GestureRecognizerDelegate: the panel's tap leaves a touch on a module's control to it.
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&) override;

private:
    void setNumberOfModulesShowing(std::size_t count, double velocity, bool animated);
    // Puts the panel so that the first `numberOfModulesShowing` modules stand above the bottom
    // edge; `skipping` leaves one module out of the sum (a module on its way out).
    void updateBottomPanelFrame(const platform::ViewController* skipping = nullptr);
    std::optional<std::size_t> indexOfModule(const platform::ViewController&) const;
    void insertModuleInList(const std::shared_ptr<platform::ViewController>&, std::size_t index);
    void removeModuleFromList(const platform::ViewController&);
    void tapGestureRecognizerDidTap(platform::GestureRecognizer&);
    void finishSpring();
    // Animates an insert or a removal; `end` puts everything where the change leads, when the
    // animation ends or as soon as another change comes.
    void runChange(platform::Duration, std::function<void()> changes, std::function<void()> end);
    void finishRunningChange();

    bool m_animating { false };
    std::size_t m_numberOfModulesShowing { 0 };
    std::shared_ptr<RQDirectionalLockPanAttachment> m_directionalPanLock;
    Modules m_panelModules;
    std::shared_ptr<platform::TapGestureRecognizer> m_tapGestureRecognizer;
    // Springs still running; the tap comes back when the last one ends.
    int m_runningSprings { 0 };
    std::function<void()> m_finishRunningChange;
    // Counts changes, so that the end of an animation overtaken by a newer change does nothing.
    unsigned m_changeGeneration { 0 };
    std::weak_ptr<RQCollapsableBottomPanelViewControllerDelegate> m_delegate;
};

} // namespace rider
