#pragma once

// The dialog over the main window that tells the rider the connection failed and offers to try
// again or to log out. The view itself belongs to the interface layer above the networking code;
// the ping controller shows and dismisses it through this interface, and the application sets the
// factory that makes the real view. Without a factory the controller gets a view that shows
// nothing and records nothing. The factory lives in a shared instance, so every test starts with
// none. Main thread only.
//
//   RQNetworkConnectionErrorViewSeam::shared().create = [] { return std::make_shared<MyErrorView>(); };

#include "platform/foundation/Seam.h"

#include <functional>
#include <memory>

namespace rider {

class RQNetworkConnectionErrorView;

// Told of the rider's two choices.
class RQNetworkConnectionErrorViewDelegate {
public:
    virtual ~RQNetworkConnectionErrorViewDelegate() = default;
    virtual void networkConnectionErrorViewDidSelectRetry(RQNetworkConnectionErrorView&) { }
    virtual void networkConnectionErrorViewDidSelectSignOut(RQNetworkConnectionErrorView&) { }
};

class RQNetworkConnectionErrorView {
public:
    virtual ~RQNetworkConnectionErrorView() = default;

    virtual void setDelegate(std::weak_ptr<RQNetworkConnectionErrorViewDelegate>) { }
    // Lays the dialog over the main window, animated.
    virtual void show() { }
    // Fades the dialog out, removes it, then runs `completion` (may be empty).
    virtual void dismissWithCompletion(std::function<void()> completion)
    {
        if (completion)
            completion();
    }
    // Removes it at once, without animation.
    virtual void removeFromSuperview() { }
    // The retrying state (a spinner in place of the choices), and back.
    virtual void startAnimatingSpinner() { }
    virtual void stopAnimatingSpinner() { }
};

struct RQNetworkConnectionErrorViewSeam : platform::SeamHolder<RQNetworkConnectionErrorViewSeam> {
    platform::Seam<std::shared_ptr<RQNetworkConnectionErrorView>()> create { "RQNetworkConnectionErrorViewSeam.create" };
    // A new view from the factory, or a view that does nothing.
    static std::shared_ptr<RQNetworkConnectionErrorView> makeView()
    {
        const auto& create = shared().create;
        if (auto view = create ? create() : nullptr)
            return view;
        return std::make_shared<RQNetworkConnectionErrorView>();
    }
};

} // namespace rider
