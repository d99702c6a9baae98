#pragma once

// The estimated fare of one product between a pickup and a dropoff, as the service writes it: the
// two places, a caption with the product's name (or the surge caption), a spinner while the
// estimate is asked for, then the fare text; for a rider who pays with card reward points, the
// fare in points too. A failed estimate shows an error text whose link opens the service's page of
// cities. Below sit an explanation and one button: accept the higher fare (in the surge flow) or
// enter a new destination; the button's action goes to the delegate.
//
// Each estimate replaces the one before: the earlier request is cancelled, and an answer that
// arrives for anything but the latest request is dropped, so a slow old answer never overwrites a
// newer one. Main thread only.
//
//   auto estimate = rider::RQFareEstimateView::create({ 0, 44, 320, 524 }, false, paymentInfo);
//   estimate->setDelegate(weak_from_this());        // an RQFareEstimateViewDelegate
//   parent->addSubview(estimate);
//   estimate->setVehicleView(8, std::nullopt, pickup, dropoff);   // asks the service ("SetDestination")

#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ActivityIndicatorView;
class Label;
class TextLayer;
} // namespace platform

namespace rider {

class RQButton;
class RQFareEstimateView;
class RQJSONRequestOperation;
class RQLineBoundedLabel;
class RQLocation;
class RQLocationLabelView;
class RQPaymentInfo;
struct RQDispatchResponse;

// Both optional.
class RQFareEstimateViewDelegate {
public:
    virtual ~RQFareEstimateViewDelegate() = default;
    // The rider wants to enter another destination (the view without the accept button).
    virtual void enterNewDestination(RQFareEstimateView&) { }
    // The rider accepts the higher fare (the view with the accept button).
    virtual void acceptSurgeFare(RQFareEstimateView&) { }
};

class RQFareEstimateView : public platform::View {
public:
    // Fixed positions fit a view 320 points wide; the button sits 20 points above the bottom.
    // Points are shown only when `paymentInfo` pays with an enabled reward-points card whose
    // rider chose points (rewards preference 1).
    static std::shared_ptr<RQFareEstimateView> create(
        const platform::Rect& frame, bool showAcceptSurgeButton, const std::shared_ptr<RQPaymentInfo>& paymentInfo);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQFareEstimateView(Passkey, const platform::Rect& frame, bool showAcceptSurgeButton, double conversionRate);
    ~RQFareEstimateView() override;

    // Shows the product and the places and asks the service for the estimate (fareId: that of an
    // accepted surge).
    void setVehicleView(std::int64_t vehicleViewId, std::optional<std::int64_t> fareId,
        const std::shared_ptr<RQLocation>& pickupLocation, const std::shared_ptr<RQLocation>& dropoffLocation);
    // Stops the spinner and cancels the running request; its answer is not shown.
    void cancelFareEstimateRequest();
    // The localized texts of the explanation and the button.
    void updateStrings();

    std::shared_ptr<RQFareEstimateViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQFareEstimateViewDelegate> d) { m_delegate = std::move(d); }

    // "%@ - %@" of the two amounts in points (rate x bound), or the one amount when they are equal.
    std::string pointsStringFromLowerBound(double lowerBound, double upperBound) const;

    // Points per currency unit; 0 when points are not shown.
    double conversionRate() const { return m_conversionRate; }
    bool isLoading() const;
    const std::shared_ptr<RQJSONRequestOperation>& requestOperation() const { return m_requestOperation; }

    // The parts, for layout checks and tests; the points labels, the error text and its button,
    // the rate expiration label and the two buttons exist only where described above.
    const std::shared_ptr<platform::Label>& fareLabel() const { return m_fareLabel; }
    const std::shared_ptr<RQLocationLabelView>& locationLabelView() const { return m_locationLabelView; }
    const std::shared_ptr<RQLineBoundedLabel>& fareEstimateLineBoundedLabel() const { return m_fareEstimateLineBoundedLabel; }
    const std::shared_ptr<platform::TextLayer>& fareErrorTextLayer() const { return m_fareErrorTextLayer; }
    const std::shared_ptr<RQButton>& fareErrorButton() const { return m_fareErrorButton; }
    const std::shared_ptr<RQButton>& enterNewDestinationButton() const { return m_enterNewDestinationButton; }
    const std::shared_ptr<RQButton>& acceptSurgeFareButton() const { return m_acceptSurgeFareButton; }
    const std::shared_ptr<platform::ActivityIndicatorView>& loadingActivityIndicatorView() const { return m_loadingActivityIndicatorView; }
    const std::shared_ptr<platform::Label>& detailsLabel() const { return m_detailsLabel; }
    const std::shared_ptr<platform::Label>& rateExpirationLabel() const { return m_rateExpirationLabel; }
    const std::shared_ptr<platform::Label>& rewardsEstimateLabel() const { return m_rewardsEstimateLabel; }
    const std::shared_ptr<platform::Label>& rewardsDetailsLabel() const { return m_rewardsDetailsLabel; }

    // The page of cities that the error text's link opens.
    static constexpr const char* kFareEstimateCitiesPageURL = "https://www.tavo.com/cities";

private:
    void buildParts(bool showAcceptSurgeButton);
    void requestSucceeded(const RQDispatchResponse&);
    void showFareError();
    void makeFareErrorText();
    void enterNewDestinationButtonAction();
    void acceptSurgeFareButtonAction();
    void errorLinkPressed();
    double buttonY() const;

    std::shared_ptr<RQJSONRequestOperation> m_requestOperation;
    // Counts the estimates asked for: an answer carries the count of its request and is shown
    // only while that is still the latest.
    std::uint64_t m_requestGeneration { 0 };
    std::shared_ptr<RQLocationLabelView> m_locationLabelView;
    std::shared_ptr<RQLineBoundedLabel> m_fareEstimateLineBoundedLabel;
    std::shared_ptr<platform::TextLayer> m_fareErrorTextLayer;
    std::shared_ptr<RQButton> m_fareErrorButton;
    std::shared_ptr<RQButton> m_enterNewDestinationButton;
    std::shared_ptr<RQButton> m_acceptSurgeFareButton;
    std::shared_ptr<platform::ActivityIndicatorView> m_loadingActivityIndicatorView;
    std::shared_ptr<platform::Label> m_detailsLabel;
    std::shared_ptr<platform::Label> m_rateExpirationLabel;
    std::shared_ptr<platform::Label> m_rewardsEstimateLabel;
    std::shared_ptr<platform::Label> m_rewardsDetailsLabel;
    double m_conversionRate { 0 };
    std::weak_ptr<RQFareEstimateViewDelegate> m_delegate;
    std::shared_ptr<platform::Label> m_fareLabel;
};

} // namespace rider
