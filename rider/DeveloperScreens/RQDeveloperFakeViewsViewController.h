#pragma once

// "Fake Views": opens, with built-in sample data, screens that normally need a particular server
// answer (a receipt, arrears, a forced upgrade, wallet top-ups, the requesting animation), so that
// an employee can check their look. One plain list of twelve rows; each row presents its screen
// over this one, and closing it comes back here. Main thread only.
//
//   navigation->pushViewController(std::make_shared<RQDeveloperFakeViewsViewController>(), platform::Animated::Yes);

#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQArrearsViewController.h"
#include "rider/Payment/RQOTPVerificationViewController.h"
#include "rider/Request/RQDispatchProgressView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/ui/TableView.h"

#include <array>
#include <chrono>
#include <memory>
#include <string>

namespace platform {
class DelayedBlock;
}

namespace rider {

class RQTripRider;

class RQDeveloperFakeViewsViewController : public RQViewController,
                                           public RQTitleBarDelegate,
                                           public RQArrearsViewControllerDelegate,
                                           public RQDispatchProgressViewDelegate,
                                           public RQOTPVerificationViewControllerDelegate,
                                           public RQAddMoneyViewControllerDelegate,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "TableViewCell";
    static constexpr std::array<const char*, 12> kRowTitles {
        "Fake Requesting Screen",
        "Fake Receipt",
        "Fake Force Upgrade",
        "Fake Mobile Verification",
        "Fake Mobile Verification with SMS Opt In",
        "Fake Push Notification Request",
        "Fake Arrears View",
        "Fake Corporate Arrears View",
        "Fake Add Money Prompt",
        "Fake Add Money View",
        "Fake OTP Verification View",
        "Fake Give Free Rides Banner",
    };
    // The payment profile of the one-time code demo.
    static constexpr const char* kOTPPaymentProfileUUID = "07a1ba26-7016-4cfd-8045-619d6e730a94";
    // After the requesting demo is cancelled: how long it shows the canceling state, then its fade.
    static constexpr platform::Duration kCancelingShownFor = std::chrono::seconds(2);
    static constexpr platform::Duration kFadeDuration = std::chrono::milliseconds(300);
    static constexpr const char* kSampleRequestingText = "Requesting your Tavo";

    RQDeveloperFakeViewsViewController();
    ~RQDeveloperFakeViewsViewController() override;

    // None before the view loads.
    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }
    // The requesting demo while it shows.
    const std::shared_ptr<RQDispatchProgressView>& dispatchProgressView() const { return m_dispatchProgressView; }

    // The receipt demo's trip: sample fare, date, vehicle, driver, dropoff and feedback types.
    static std::shared_ptr<RQTripRider> sampleTrip();

    // platform::ViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // RQTitleBarDelegate: back.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // RQModalViewControllerDelegate (through RQArrearsViewControllerDelegate)
    void didCloseModalViewController(RQModalViewController&) override;
    // RQOTPVerificationViewControllerDelegate
    void otpVerificationViewControllerDidCloseWithViewController(RQOTPVerificationViewController&) override;
    void otpVerificationViewControllerDidFinishVerficationWithSuccess(
        RQOTPVerificationViewController&, bool success, const platform::Error* error) override;
    // RQAddMoneyViewControllerDelegate
    void addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController&) override;
    void addMoneyViewControllerDidFinishAdding(RQAddMoneyViewController&, bool success, const platform::Error* error) override;
    // RQDispatchProgressViewDelegate
    void dispatchProgressViewDidCancel(RQDispatchProgressView&) override;

    // platform::TableViewDataSource
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    // platform::TableViewDelegate
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;

private:
    void openRow(int row);
    void showRequestingDemo();
    // Presents `screen` over this one; `hidesPanel` slides the request screen out of sight first.
    void presentDemo(std::shared_ptr<platform::ViewController> screen, bool hidesPanel);
    void dismissDemo();
    void setPanelForegroundHidden(bool hidden);

    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<RQDispatchProgressView> m_dispatchProgressView;
    // The modal whose close this screen answers by dismissing it.
    std::weak_ptr<platform::ViewController> m_closableDemo;
    std::shared_ptr<platform::DelayedBlock> m_pendingFadeOut;
};

} // namespace rider
