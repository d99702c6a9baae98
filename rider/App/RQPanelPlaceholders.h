#pragma once

// Stand-ins for the menu screens the panel container creates itself, until their own screens
// exist: each is a kit screen whose view is plainly labelled with its class name,
// and keeps what the container hands it. Main thread only.

#include "rider/UI/RQViewController.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

namespace rider {

class RQNoAccountViewControllerDelegate;

// A kit screen showing `placeholderName` in the middle of its view.
class RQPlaceholderViewController : public RQViewController {
public:
    explicit RQPlaceholderViewController(std::string placeholderName);
    const std::string& placeholderName() const { return m_placeholderName; }
    const std::shared_ptr<platform::Label>& nameLabel() const { return m_nameLabel; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    std::string m_placeholderName;
    std::shared_ptr<platform::Label> m_nameLabel;
};

// The guest's account screen: a rider without a full account (a ride-now guest or one who signed
// in with a wallet) finishes signing up here.
class RQNoAccountViewController final : public RQPlaceholderViewController {
public:
    // `style` 0 is the one the account menu shows.
    RQNoAccountViewController(int style, bool partiallyRegistered);
    int style() const { return m_style; }
    bool partiallyRegistered() const { return m_partiallyRegistered; }
    std::weak_ptr<RQNoAccountViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQNoAccountViewControllerDelegate> d) { m_delegate = std::move(d); }

private:
    int m_style;
    bool m_partiallyRegistered;
    std::weak_ptr<RQNoAccountViewControllerDelegate> m_delegate;
};

// The account menu of a registered rider.
class RQNewAccountMenuViewController final : public RQPlaceholderViewController {
public:
    RQNewAccountMenuViewController();
};

// The messages drawer, linked to the request screen it acts on.
class RQMessagesDrawerViewController final : public RQPlaceholderViewController {
public:
    RQMessagesDrawerViewController();
    std::shared_ptr<RQViewController> requestViewController() const { return m_requestViewController.lock(); }
    void setRequestViewController(const std::shared_ptr<RQViewController>& r) { m_requestViewController = r; }

private:
    std::weak_ptr<RQViewController> m_requestViewController;
};

} // namespace rider
