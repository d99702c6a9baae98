#pragma once

// A container that shows exactly one child screen and swaps it for another, at once or with a
// cross-dissolve, telling its delegate (the window) around the change. The child's view always
// fills the container's view. Main thread only: a swap from another thread stops the program.
//
//   container->setRootViewController(splash);                       // at once
//   container->setRootViewController(panel, true, [](bool finished) { ... });   // cross-dissolve

#include "platform/foundation/Clock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace rider {

class RQRootContainerViewController;

class RQRootContainerViewControllerDelegate {
public:
    virtual ~RQRootContainerViewControllerDelegate() = default;
    virtual void rootContainerViewControllerWillChangeRootViewController(
        RQRootContainerViewController&, const std::shared_ptr<platform::ViewController>&)
    {
    }
    // Not told after an animated swap: the swap's completion block is.
    virtual void rootContainerViewControllerDidChangeRootViewController(
        RQRootContainerViewController&, const std::shared_ptr<platform::ViewController>&)
    {
    }
};

class RQRootContainerViewController : public platform::ViewController {
public:
    using Block = std::function<void()>;
    using Completion = std::function<void(bool finished)>;

    const std::shared_ptr<platform::ViewController>& rootViewController() const { return m_rootViewController; }
    std::weak_ptr<RQRootContainerViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQRootContainerViewControllerDelegate> d) { m_delegate = std::move(d); }

    // At once, no blocks.
    bool setRootViewController(const std::shared_ptr<platform::ViewController>&);
    // A cross-dissolve of the default animation speed when `animated` (and a screen is shown).
    bool setRootViewController(
        const std::shared_ptr<platform::ViewController>&, bool animated, Completion completion);
    // The whole swap. False, with no block called, when `screen` is already the root screen.
    // The animated path (an old root exists) calls `setup`, then transitions with `animations`;
    // the immediate path calls `setup`, puts the new view in, calls `animations`, takes the old
    // view out, tells the delegate and completes with true.
    virtual bool setRootViewController(const std::shared_ptr<platform::ViewController>& screen, bool animate,
        platform::Duration duration, const platform::AnimationOptions& options, const Block& setup,
        const Block& animations, Completion completion);

private:
    void pinToEdges(const std::shared_ptr<platform::View>&);

    std::shared_ptr<platform::ViewController> m_rootViewController;
    std::weak_ptr<RQRootContainerViewControllerDelegate> m_delegate;
};

} // namespace rider
