#pragma once

// The fare estimate that the confirm step opens: one modal screen with two pages, a destination
// search and the fare quote for the chosen destination. With a destination already set it opens
// on the quote; otherwise on the search, where each chosen place is first reported to the
// delegate as the request's destination and then slides the quote in. The quote's "enter new
// destination" slides the search back. The close button tells the modal delegate, which
// dismisses the flow. Main thread only.
//
//   auto flow = rider::RQFareQuoteFlowViewController::create(search, token, paymentInfo, 8, fareId, false, pickup, dropoff);
//   flow->setFareEstimateDelegate(confirmScreen);   // an RQFareEstimateViewControllerDelegate
//   flow->setModalDelegate(confirmScreen);
//   confirmScreen->presentViewController(flow, platform::Animated::Yes);

#include "rider/Location/RQSearchViewController.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Request/RQFareEstimateView.h"
#include "rider/Request/RQFareEstimateViewControllerDelegate.h"
#include "rider/UI/RQModalViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Object;
}

namespace rider {

class RQFareQuoteViewController;
class RQLocation;
class RQPaymentInfo;

class RQFareQuoteFlowViewController : public RQModalViewController,
                                      public RQLocationSearchViewControllerDelegate,
                                      public RQSearchViewControllerDelegate,
                                      public RQFareEstimateViewDelegate {
public:
    // How long each page slides.
    static constexpr platform::Duration kPageTransitionDuration = std::chrono::milliseconds(250);
    // The open reason of the search and of its analytics: a fare quote.
    static constexpr long kFareQuoteSearchOpenReason = 2;

    // `locationSearch` is the request's search service (an RQLocationSearch), or none for the
    // screen's own.
    static std::shared_ptr<RQFareQuoteFlowViewController> create(const std::shared_ptr<platform::Object>& locationSearch,
        std::optional<std::string> token, std::shared_ptr<RQPaymentInfo> paymentInfo, std::optional<std::int64_t> vehicleViewId,
        std::optional<std::int64_t> fareId, bool showAcceptSurgeButton, const std::shared_ptr<RQLocation>& pickupLocation,
        const std::shared_ptr<RQLocation>& dropoffLocation);
    RQFareQuoteFlowViewController();
    ~RQFareQuoteFlowViewController() override;

    bool isFareEstimateShowing() const { return m_fareEstimateShowing; }
    std::shared_ptr<RQFareEstimateViewControllerDelegate> fareEstimateDelegate() const { return m_fareEstimateDelegate.lock(); }
    void setFareEstimateDelegate(std::weak_ptr<RQFareEstimateViewControllerDelegate> d) { m_fareEstimateDelegate = std::move(d); }
    const std::shared_ptr<RQLocationSearchViewController>& destinationViewController() const { return m_destinationViewController; }
    const std::shared_ptr<RQFareQuoteViewController>& fareQuoteViewController() const { return m_fareQuoteViewController; }
    const std::optional<std::int64_t>& fareId() const { return m_fareId; }
    void setFareId(std::optional<std::int64_t> id) { m_fareId = id; }
    const std::shared_ptr<RQLocation>& dropoffLocation() const { return m_dropoffLocation; }
    void setDropoffLocation(std::shared_ptr<RQLocation>);
    const std::shared_ptr<RQLocation>& pickupLocation() const { return m_pickupLocation; }
    void setPickupLocation(std::shared_ptr<RQLocation>);

    std::optional<std::string> analyticsImpressionEventName() const override { return "fare_quote_flow"; }
    void viewDidLoad() override;
    // RQTitleBarDelegate: the close button.
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // The pages' answers.
    void locationSearchViewControllerDidSelectLocation(
        RQLocationSearchViewController&, const std::shared_ptr<RQLocation>&, const std::optional<std::string>& resultType) override;
    void searchViewControllerDidSelectLocation(
        RQSearchViewController&, const std::shared_ptr<RQLocation>&, const std::string& resultType) override;
    void enterNewDestination(RQFareEstimateView&) override;
    void acceptSurgeFare(RQFareEstimateView&) override;

private:
    void placeDestinationPage();
    void didSelectLocation(const std::shared_ptr<RQLocation>&);
    void showFareQuoteForLocation(const std::shared_ptr<RQLocation>&, bool animated);
    void logDestinationSearchDisplay();

    bool m_fareEstimateShowing { false };
    std::weak_ptr<RQFareEstimateViewControllerDelegate> m_fareEstimateDelegate;
    std::shared_ptr<RQLocationSearchViewController> m_destinationViewController;
    std::shared_ptr<RQFareQuoteViewController> m_fareQuoteViewController;
    std::optional<std::int64_t> m_fareId;
    std::shared_ptr<RQLocation> m_dropoffLocation;
    std::shared_ptr<RQLocation> m_pickupLocation;
};

} // namespace rider
