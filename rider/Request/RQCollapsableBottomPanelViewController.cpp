#include "rider/Request/RQCollapsableBottomPanelViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rider/Request/RQCollapsableBottomPanel.h"
#include "rider/Request/RQPanListenerForwarder.h"

#include <algorithm>

namespace rider {

std::shared_ptr<RQCollapsableBottomPanelViewController> RQCollapsableBottomPanelViewController::create()
{
    auto controller = std::make_shared<RQCollapsableBottomPanelViewController>();
    controller->loadViewIfNeeded();
    return controller;
}

RQCollapsableBottomPanelViewController::RQCollapsableBottomPanelViewController() = default;

RQCollapsableBottomPanelViewController::~RQCollapsableBottomPanelViewController() = default;

void RQCollapsableBottomPanelViewController::loadView()
{
    setView(RQCollapsableBottomPanel::create());
}

void RQCollapsableBottomPanelViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_directionalPanLock = std::make_shared<RQDirectionalLockPanAttachment>();
    m_directionalPanLock->registerListener(
        std::make_shared<RQPanListenerForwarder>(std::weak_ptr(sharedAs<RQCollapsableBottomPanelViewController>())));
    m_directionalPanLock->attachToView(view(), RQDirectionalLockPanAttachment::kVertical);
    // A module's own controls (the slider's thumb, the row of buttons) keep their touches while
    // the panel watches for a vertical drag: a sideways drag on the thumb is the slider's alone.
    m_directionalPanLock->panGestureRecognizer()->setCancelsTouchesInView(false);

    // A drag on the panel is never also a tap: the tap waits for the pan to fail.
    m_tapGestureRecognizer = platform::TapGestureRecognizer::create();
    m_tapGestureRecognizer->addTarget(this, &RQCollapsableBottomPanelViewController::tapGestureRecognizerDidTap);
    m_tapGestureRecognizer->requireToFail(m_directionalPanLock->panGestureRecognizer());
    m_tapGestureRecognizer->setDelegate(sharedAs<RQCollapsableBottomPanelViewController>());
    view()->addGestureRecognizer(m_tapGestureRecognizer);
}

std::shared_ptr<RQCollapsableBottomPanel> RQCollapsableBottomPanelViewController::bottomPanel()
{
    return std::static_pointer_cast<RQCollapsableBottomPanel>(view());
}

double RQCollapsableBottomPanelViewController::heightOfModules(std::size_t count) const
{
    double height = 0;
    for (std::size_t i = 0; i < std::min(count, m_panelModules.size()); ++i)
        height += m_panelModules[i]->view()->frame().height();
    return height;
}

void RQCollapsableBottomPanelViewController::updateBottomPanelFrame(const platform::ViewController* skipping)
{
    auto panel = view();
    double shown = 0;
    std::size_t counted = 0;
    for (const auto& module : m_panelModules) {
        if (counted == m_numberOfModulesShowing)
            break;
        if (module.get() == skipping)
            continue;
        shown += module->view()->frame().height();
        ++counted;
    }
    auto frame = panel->bounds();
    frame.origin.y += frame.height() - shown;
    panel->setFrame(frame);
}

void RQCollapsableBottomPanelViewController::setNumberOfModulesShowing(std::size_t count, bool animated)
{
    setNumberOfModulesShowing(count, 1.0, animated);
}

void RQCollapsableBottomPanelViewController::setNumberOfModulesShowing(std::size_t count, double velocity, bool animated)
{
    auto protector = shared_from_this(); // The delegate may let the panel go.
    count = std::min(count, m_panelModules.size());
    if (count > 0) {
        auto delegate = m_delegate.lock();
        if (delegate && !delegate->collapsableBottomPanelViewControllerCanSetBottomMostModule(*this, *m_panelModules[count - 1]))
            count = m_numberOfModulesShowing;
    }
    m_numberOfModulesShowing = count;

    if (animated && platform::Animation::areAnimationsEnabled()) {
        m_tapGestureRecognizer->setEnabled(false);
        ++m_runningSprings;
        platform::AnimationOptions options;
        options.allowUserInteraction = true;
        options.curve = platform::AnimationCurve::EaseOut;
        platform::Animation::animateWithSpring(kSpringDuration, platform::Duration::zero(), kSpringDamping, velocity, options,
            [this] { updateBottomPanelFrame(); },
            [weak = weak_from_this()](bool) {
                if (auto self = std::static_pointer_cast<RQCollapsableBottomPanelViewController>(weak.lock()))
                    self->finishSpring();
            });
        if (auto delegate = m_delegate.lock())
            delegate->collapsableBottomPanelViewControllerWillTranslateWithVelocity(*this, velocity, true);
    } else {
        updateBottomPanelFrame();
    }
    if (auto delegate = m_delegate.lock())
        delegate->collapsableBottomPanelViewControllerNumberOfModulesShowingDidChange(*this);
}

void RQCollapsableBottomPanelViewController::finishSpring()
{
    if (--m_runningSprings <= 0) {
        m_runningSprings = 0;
        m_tapGestureRecognizer->setEnabled(true);
    }
}

void RQCollapsableBottomPanelViewController::setPanelModules(Modules modules)
{
    if (modules == m_panelModules)
        return;
    for (const auto& old : m_panelModules) {
        old->removeFromParentViewController();
        old->didMoveToParentViewController(nullptr);
    }
    m_panelModules = std::move(modules);
    const auto self = shared_from_this();
    std::vector<std::shared_ptr<platform::View>> views;
    for (const auto& module : m_panelModules) {
        addChildViewController(module);
        module->view()->sizeToFit();
        module->didMoveToParentViewController(std::static_pointer_cast<platform::ViewController>(self));
        views.push_back(module->view());
    }
    // The count names modules from the top: it cannot outnumber them.
    m_numberOfModulesShowing = std::min(m_numberOfModulesShowing, m_panelModules.size());
    bottomPanel()->setPanelModuleViews(std::move(views));
}

std::optional<std::size_t> RQCollapsableBottomPanelViewController::indexOfModule(const platform::ViewController& module) const
{
    for (std::size_t i = 0; i < m_panelModules.size(); ++i)
        if (m_panelModules[i].get() == &module)
            return i;
    return std::nullopt;
}

void RQCollapsableBottomPanelViewController::insertModuleInList(
    const std::shared_ptr<platform::ViewController>& module, std::size_t index)
{
    auto modules = m_panelModules;
    modules.insert(modules.begin() + static_cast<std::ptrdiff_t>(std::min(index, modules.size())), module);
    setPanelModules(std::move(modules));
}

void RQCollapsableBottomPanelViewController::removeModuleFromList(const platform::ViewController& module)
{
    auto modules = m_panelModules;
    std::erase_if(modules, [&module](const auto& m) { return m.get() == &module; });
    setPanelModules(std::move(modules));
}

void RQCollapsableBottomPanelViewController::finishRunningChange()
{
    // The running insert or removal ends where it was going before the next change starts, so the
    // count is always kept against the list as it will be.
    if (auto finish = std::exchange(m_finishRunningChange, nullptr)) {
        ++m_changeGeneration;
        finish();
    }
    m_animating = false;
}

void RQCollapsableBottomPanelViewController::runChange(platform::Duration duration, std::function<void()> changes, std::function<void()> end)
{
    m_animating = true;
    m_finishRunningChange = std::move(end);
    const unsigned generation = ++m_changeGeneration;
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseOut;
    options.allowUserInteraction = true;
    platform::Animation::animate(duration, platform::Duration::zero(), options, changes,
        [weak = weak_from_this(), generation](bool) {
            auto self = std::static_pointer_cast<RQCollapsableBottomPanelViewController>(weak.lock());
            if (self && self->m_changeGeneration == generation)
                self->finishRunningChange();
        });
}

void RQCollapsableBottomPanelViewController::insertModule(
    const std::shared_ptr<platform::ViewController>& module, std::size_t index, bool animated)
{
    if (!module)
        return;
    finishRunningChange();
    if (indexOfModule(*module))
        return;
    index = std::min(index, m_panelModules.size());
    // The modules that showed keep showing: one inserted above the lowest shown shows too.
    if (index < m_numberOfModulesShowing)
        ++m_numberOfModulesShowing;
    insertModuleInList(module, index);
    auto panel = bottomPanel();
    if (!animated || !platform::Animation::areAnimationsEnabled()) {
        updateBottomPanelFrame();
        panel->layoutIfNeeded();
        return;
    }
    // The modules after the new one keep their places on screen while the panel grows upward.
    const double height = module->view()->bounds().height();
    for (std::size_t i = index + 1; i < m_panelModules.size(); ++i)
        panel->setPanelModuleHeightOffset(-height, i);
    panel->layoutIfNeeded();
    module->view()->setAlpha(0);
    runChange(kInsertDuration,
        [this, panel, module] {
            panel->clearOffsets();
            updateBottomPanelFrame();
            module->view()->setAlpha(1);
            panel->layoutIfNeeded();
        },
        [this, module] {
            module->view()->setAlpha(1);
            bottomPanel()->clearOffsets();
            updateBottomPanelFrame();
        });
}

void RQCollapsableBottomPanelViewController::removeModule(const std::shared_ptr<platform::ViewController>& module, bool animated)
{
    if (!module)
        return;
    finishRunningChange();
    const auto index = indexOfModule(*module);
    if (!index)
        return;
    auto panel = bottomPanel();
    panel->layoutIfNeeded();
    // Only a module that shows takes one off the count: a hidden one leaves the shown ones shown.
    if (*index < m_numberOfModulesShowing)
        --m_numberOfModulesShowing;

    auto removeAtOnce = [this, module] {
        removeModuleFromList(*module);
        module->view()->setAlpha(1);
        auto panel = bottomPanel();
        panel->clearOffsets();
        updateBottomPanelFrame();
        panel->layoutIfNeeded();
    };
    if (!animated || !platform::Animation::areAnimationsEnabled()) {
        removeAtOnce();
        return;
    }
    // The modules after the leaving one keep their places; those above it come down over it.
    const double height = module->view()->bounds().height();
    const std::size_t leaving = *index;
    runChange(kRemoveDuration,
        [this, panel, module, height, leaving] {
            module->view()->setAlpha(0);
            for (std::size_t i = leaving + 1; i < m_panelModules.size(); ++i)
                panel->setPanelModuleHeightOffset(-height, i);
            updateBottomPanelFrame(module.get());
            panel->layoutIfNeeded();
        },
        removeAtOnce);
}

std::shared_ptr<platform::ViewController> RQCollapsableBottomPanelViewController::bottomMostModule() const
{
    if (m_numberOfModulesShowing == 0 || m_numberOfModulesShowing > m_panelModules.size())
        return nullptr;
    return m_panelModules[m_numberOfModulesShowing - 1];
}

void RQCollapsableBottomPanelViewController::setBottomMostModule(const std::shared_ptr<platform::ViewController>& module, bool animated)
{
    if (!module)
        return;
    if (const auto index = indexOfModule(*module))
        setNumberOfModulesShowing(*index + 1, animated);
}

void RQCollapsableBottomPanelViewController::lockPanAttachmentDidVerticalPan(
    platform::PanGestureRecognizer& pan, platform::Point translationDifferential, float velocity)
{
    auto protector = shared_from_this();
    const auto state = pan.state();
    if (state == platform::GestureRecognizerState::Began || state == platform::GestureRecognizerState::Changed) {
        auto panel = view();
        auto frame = panel->frame();
        frame.origin.y += translationDifferential.y;
        panel->setFrame(frame);
        if (auto delegate = m_delegate.lock())
            delegate->collapsableBottomPanelViewControllerWillTranslateWithVelocity(*this, 1.0, false);
        return;
    }
    // A pan the system cancels snaps back like a release without a direction: the panel never
    // rests between two modules.
    const bool ended = state == platform::GestureRecognizerState::Ended;
    const std::size_t count = m_numberOfModulesShowing;
    if (ended && velocity < 0 && count < m_panelModules.size())
        setNumberOfModulesShowing(count + 1, velocity, true);
    else if (ended && velocity > 0 && count >= 2)
        setNumberOfModulesShowing(count - 1, velocity, true);
    else
        setNumberOfModulesShowing(count, 1.0, true);
}

bool RQCollapsableBottomPanelViewController::gestureRecognizerShouldReceiveTouch(
    platform::GestureRecognizer& recognizer, const platform::Touch& touch)
{
    if (&recognizer != m_tapGestureRecognizer.get())
        return true;
    // A tap recognised by the panel would cancel the control's touch: GET FARE ESTIMATE and the
    // option row's products could never be chosen. A control that acts on a touch (a button, the
    // slider) keeps its taps; a control that only holds others and tells of a changed value (the
    // option row, the product slider's surface) is the module's surface, where a tap opens and
    // closes the panel. Were those the controls' too, no tap could open the folded panel.
    const auto panel = view();
    for (auto touched = touch.view(); touched && touched != panel; touched = touched->superview()) {
        const auto control = std::dynamic_pointer_cast<platform::Control>(touched);
        if (control && (control->allControlEvents() & platform::ControlEvent::AllTouchEvents) != 0)
            return false;
    }
    return true;
}

void RQCollapsableBottomPanelViewController::tapGestureRecognizerDidTap(platform::GestureRecognizer& recognizer)
{
    if (recognizer.state() != platform::GestureRecognizerState::Recognized)
        return;
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->collapsableBottomPanelViewControllerDidRecieveTap(*this);
}

} // namespace rider
