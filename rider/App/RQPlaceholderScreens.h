#pragma once

// Stand-ins for the account and request screens that later parts of the application will bring.
// Each carries the delegate interface through which the real screen will talk to the root
// container. The request screens record what the container and the deep links ask of them.

#include "rider/Account/RQAccountInfo.h"
#include "rider/App/RQPlaceholderViewController.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Payment/RQAlipayVerificationViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQLocation;

// A screen of this family keeps a weak delegate of the interface `D`.
// A whole-window screen: no title bar.
template <class D> class RQPlaceholderWithDelegate : public RQPlaceholderViewController {
public:
    using RQPlaceholderViewController::RQPlaceholderViewController;
    void viewDidLoad() override
    {
        RQPlaceholderViewController::viewDidLoad();
        setTitleBarHidden(true);
    }
    std::shared_ptr<D> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<D> d) { m_delegate = std::move(d); }

private:
    std::weak_ptr<D> m_delegate;
};

} // namespace rider
