#pragma once

// The modal screen in which the rider picks the friends that receive a text invitation: it wraps
// the contact picker and hands the chosen friends to its delegate. It never dismisses itself: a
// cancelled picker closes it through the modal delegate. Main thread only.
//
//   auto modal = RQShareAddressBookModalViewController::create();
//   modal->setModalDelegate(shareController);
//   modal->setDelegate(shareController);
//   modal->setMessage(text);
//   presenter->presentViewController(modal, platform::Animated::Yes);

#include "rider/Promotions/RQShareControllerSeam.h"
#include "rider/UI/RQModalViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQShareAddressBookModalViewController;

class RQShareAddressBookModalViewControllerDelegate {
public:
    virtual ~RQShareAddressBookModalViewControllerDelegate() = default;
    virtual void shareAddressBookModalViewControllerDidCompleteWithSelectedFriends(
        RQShareAddressBookModalViewController&, const RQShareControllerSeam::PickedFriends&) = 0;
};

class RQShareAddressBookModalViewController final : public RQModalViewController {
public:
    static constexpr const char* kAnalyticsImpressionName = "address_book";

    static std::shared_ptr<RQShareAddressBookModalViewController> create();
    RQShareAddressBookModalViewController();

    void setDelegate(std::weak_ptr<RQShareAddressBookModalViewControllerDelegate> d) { m_delegate = std::move(d); }
    const std::string& message() const { return m_message; }
    void setMessage(std::string m) { m_message = std::move(m); }
    // None: the localized "next".
    void setRightButtonTitle(std::optional<std::string> t) { m_rightButtonTitle = std::move(t); }
    void setRightButtonTitleColor(std::optional<platform::Color> c) { m_rightButtonTitleColor = std::move(c); }

    // RQModalViewController
    void viewDidLoad() override;
    std::optional<std::string> analyticsImpressionEventName() const override { return kAnalyticsImpressionName; }

private:
    void pickerCompleted(const RQShareControllerSeam::PickedFriends&);

    std::weak_ptr<RQShareAddressBookModalViewControllerDelegate> m_delegate;
    std::string m_message;
    std::optional<std::string> m_rightButtonTitle;
    std::optional<platform::Color> m_rightButtonTitleColor;
    std::shared_ptr<platform::ViewController> m_navigation;
};

} // namespace rider
