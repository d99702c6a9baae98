#pragma once

// The trip actions panel: while the rider waits for the driver or rides, the driver card's
// trip-actions button opens a callout over the whole screen with up to five rows (split fare,
// share your ride, contact driver, change payment, cancel trip). Which rows show follows the trip
// and the fare split. Share, contact and cancel open a detail below their row (a spinner or an
// error; call and message buttons; a confirmation that cancels the trip itself), split fare and
// change payment hand over to the delegate at once. Built once by the request screen, hidden
// until opened. Main thread only.
//
//   auto panel = RQTripActionsView::create(screen->view()->bounds());
//   panel->setDelegate(screen);
//   panel->setDriverView(card);
//   screen->view()->addSubview(panel);
//   panel->showViewFromButton(card->tripActionsButton());

#include "rider/Trip/RQTripActionsButtonView.h"
#include "rider/UI/RQSwipableCalloutView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/View.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Control;
class ImageView;
class Label;
class ScrollView;
} // namespace platform

namespace rider {

class RQAlertViewButton;
class RQButton;
class RQDriverView;
class RQSpinnerView;
class RQTripActionsView;
struct RQDispatchResponse;

// Every operation is optional.
class RQTripActionsViewDelegate {
public:
    virtual ~RQTripActionsViewDelegate() = default;
    virtual void tripActionsViewDidClickSplitFareButton(RQTripActionsView&) { }
    virtual void tripActionsViewDidClickShareYourRideButton(RQTripActionsView&) { }
    virtual void tripActionsViewDidClickMessageDriverButton(RQTripActionsView&) { }
    virtual void tripActionsViewDidClickCallDriverButton(RQTripActionsView&) { }
    virtual void tripActionsViewDidClickPaymentButton(RQTripActionsView&) { }
    // The service has cancelled the trip.
    virtual void tripActionsViewDidCancelTrip(RQTripActionsView&) { }
    // Around the snapshot the callout blurs behind itself.
    virtual void tripActionsViewWillTakeScreenshotForBlur(RQTripActionsView&) { }
    virtual void tripActionsViewDidTakeScreenshotForBlur(RQTripActionsView&) { }
};

class RQTripActionsView final : public platform::View,
                                public RQSwipableCalloutViewDelegate,
                                public RQTripActionsButtonViewDelegate {
public:
    // The rows' slots, in their fixed order.
    enum Slot : std::size_t { SplitFare = 0, ShareYourRide, ContactDriver, ChangePayment, CancelTrip, SlotCount };

    // Accessibility identifiers of the parts a rider touches.
    static constexpr const char* kIdentifier = "tripActions";
    static constexpr const char* kSplitFareIdentifier = "tripActions.splitFare";
    static constexpr const char* kShareYourRideIdentifier = "tripActions.shareYourRide";
    static constexpr const char* kContactDriverIdentifier = "tripActions.contactDriver";
    static constexpr const char* kChangePaymentIdentifier = "tripActions.changePayment";
    static constexpr const char* kCancelTripIdentifier = "tripActions.cancelTrip";
    static constexpr const char* kCallDriverIdentifier = "tripActions.callDriver";
    static constexpr const char* kMessageDriverIdentifier = "tripActions.messageDriver";
    static constexpr const char* kCancelConfirmIdentifier = "tripActions.cancelConfirm";
    static constexpr const char* kCancelKeepIdentifier = "tripActions.cancelKeep";
    static constexpr const char* kCancelWarningIdentifier = "tripActions.cancelWarning";

    // Hidden, over `frame` (the request screen's whole view), observing the trip and fare split.
    static std::shared_ptr<RQTripActionsView> create(const platform::Rect& frame);
    explicit RQTripActionsView(const platform::Rect& frame);
    ~RQTripActionsView() override;

    bool tripActionsViewIsAnimating() const { return m_tripActionsViewIsAnimating; }
    bool userIsTripInitiator() const { return m_userIsTripInitiator; }
    const std::shared_ptr<RQSwipableCalloutView>& tripActionsView() const { return m_tripActionsView; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    double originalTripActionsViewHeight() const { return m_originalTripActionsViewHeight; }
    const std::shared_ptr<platform::ImageView>& plusImageView() const { return m_plusImageView; }
    const platform::Rect& calloutButtonFrame() const { return m_calloutButtonFrame; }
    const std::array<std::shared_ptr<RQTripActionsButtonView>, SlotCount>& buttonsArray() const { return m_buttonsArray; }
    const std::shared_ptr<RQTripActionsButtonView>& splitFareButtonView() const { return m_buttonsArray[SplitFare]; }
    const std::shared_ptr<RQTripActionsButtonView>& shareYourRideButtonView() const { return m_buttonsArray[ShareYourRide]; }
    const std::shared_ptr<RQTripActionsButtonView>& contactDriverButtonView() const { return m_buttonsArray[ContactDriver]; }
    const std::shared_ptr<RQTripActionsButtonView>& changePaymentButtonView() const { return m_buttonsArray[ChangePayment]; }
    const std::shared_ptr<RQTripActionsButtonView>& cancelTripButtonView() const { return m_buttonsArray[CancelTrip]; }
    const std::shared_ptr<RQSpinnerView>& shareYourRideDetailViewSpinnerView() const { return m_shareSpinner; }
    const std::shared_ptr<platform::Label>& shareYourRideDetailViewErrorLabel() const { return m_shareErrorLabel; }
    const std::shared_ptr<RQAlertViewButton>& contactDriverDetailViewCallButton() const { return m_callButton; }
    const std::shared_ptr<RQAlertViewButton>& contactDriverDetailViewMessageButton() const { return m_messageButton; }
    const std::shared_ptr<platform::Label>& cancelTripDetailViewTitleLabel() const { return m_cancelTitleLabel; }
    const std::shared_ptr<RQAlertViewButton>& cancelTripDetailViewYesButton() const { return m_cancelYesButton; }
    const std::shared_ptr<RQAlertViewButton>& cancelTripDetailViewNoButton() const { return m_cancelNoButton; }
    const std::shared_ptr<platform::View>& cancelTripDetailViewDividerTop() const { return m_cancelDividerTop; }
    const std::shared_ptr<platform::View>& cancelTripDetailViewDividerBottom() const { return m_cancelDividerBottom; }
    const std::shared_ptr<platform::Label>& cancelTripDetailViewDescriptionTextLabel() const { return m_cancelWarningLabel; }
    const std::shared_ptr<RQButton>& cancelTripDetailViewDescriptionLinkButton() const { return m_cancelLinkButton; }
    const platform::TextAttributes& cancelTripDetailViewDescriptionRegularTextAttributes() const { return m_regularAttributes; }
    const platform::TextAttributes& cancelTripDetailViewDescriptionLinkTextAttributes() const { return m_linkAttributes; }
    const std::shared_ptr<RQSpinnerView>& cancelTripDetailViewSpinnerView() const { return m_cancelSpinner; }

    std::shared_ptr<RQTripActionsViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQTripActionsViewDelegate> d) { m_delegate = std::move(d); }
    std::shared_ptr<platform::View> viewToBlurForBackground() const { return m_viewToBlurForBackground.lock(); }
    void setViewToBlurForBackground(std::weak_ptr<platform::View>);
    std::shared_ptr<RQDriverView> driverView() const { return m_driverView.lock(); }
    void setDriverView(std::weak_ptr<RQDriverView> v) { m_driverView = std::move(v); }

    // Opens the callout pointing at `button` (normally the card's trip-actions button); only while
    // the panel is hidden and still.
    void showViewFromButton(const std::shared_ptr<platform::View>& button);
    // Closes the callout after `delay` seconds; only while the panel shows and is still.
    void dismissViewAfterDelay(double delay);
    // Replaces the share spinner by `text`, until the panel closes.
    void showShareYourRideErrorString(const std::string& text);
    void updateStrings();

    // The trip's state as the cancel analytics name it: "accepted", "arrivingNow", "onTrip" or none.
    static std::optional<std::string> tripStateForAnalytics(std::int32_t riderStatus, std::int32_t driverStatus);
    // True from the confirmed cancel until the service has answered it.
    bool isCancelRequestRunning() const { return m_cancelRequestRunning; }

    // RQSwipableCalloutViewDelegate
    void swipableCalloutViewWillTakeScreenshotForBlur(RQSwipableCalloutView&) override;
    void swipableCalloutViewControllerDidTakeScreenshotForBlur(RQSwipableCalloutView&) override;
    void swipableCalloutViewWillShow(RQSwipableCalloutView&, double duration) override;
    void swipableCalloutViewDidShow(RQSwipableCalloutView&) override;
    void swipableCalloutViewWillDismiss(RQSwipableCalloutView&, double duration) override;
    void swipableCalloutViewDidDismissViaPan(RQSwipableCalloutView&, bool viaPan) override;

    // RQTripActionsButtonViewDelegate
    void tripActionsButtonViewWillAnimateOpen(RQTripActionsButtonView&, std::function<void()> animations) override;
    void tripActionsButtonViewWillAnimateClosed(RQTripActionsButtonView&, std::function<void()> animations) override;
    void tripActionsButtonViewButtonTouchUpInside(RQTripActionsButtonView&) override;

private:
    void build();
    void buildShareDetail(double w);
    void buildContactDetail(double w);
    void buildCancelDetail(double w);
    void observeModels();

    void _updateVisibleButtons();
    void _tripPropertiesChanged(const platform::Notification&);
    void _fareSplitPropertiesChanged(const platform::Notification&);
    void _layoutSubviews();
    void _contactDriverDetailViewCallButtonTouchUpInside(platform::Control&);
    void _contactDriverDetailViewMessageButtonTouchUpInside(platform::Control&);
    void _cancelTripYesButtonTouchUpInside(platform::Control&);
    void _cancelTripNoButtonTouchUpInside(platform::Control&);
    void _cancelTripLinkButtonTouchUpInside(platform::Control&);
    // The cancel detail's title, buttons, dividers and warning, which the spinner replaces.
    std::vector<platform::View*> cancelConfirmationParts() const;
    void _showCancelSpinnerView(bool animated);
    void _hideCancelSpinnerView(bool animated);
    std::optional<std::string> _tripStateForAnalytics() const;

    // The cancel's outcomes.
    void cancelRequestFinished(const std::string& requestGuid, platform::TimePoint start, const RQDispatchResponse&);
    void cancelRequestSucceeded(const RQDispatchResponse&);
    void cancelRequestFailed(const std::optional<std::string>& description);
    // The share detail as it opens: the spinner turning, no error.
    void resetShareDetail();
    void setContentHeight(double height, double centreY, bool animated);
    std::size_t slotOf(const RQTripActionsButtonView&) const;

    bool m_tripActionsViewIsAnimating { false };
    bool m_userIsTripInitiator { true };
    std::shared_ptr<RQSwipableCalloutView> m_tripActionsView;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    double m_originalTripActionsViewHeight { 0 };
    std::shared_ptr<platform::ImageView> m_plusImageView;
    platform::Rect m_calloutButtonFrame {};
    std::array<std::shared_ptr<RQTripActionsButtonView>, SlotCount> m_buttonsArray {};
    // The rows shown now, in slot order.
    std::vector<std::shared_ptr<RQTripActionsButtonView>> m_visibleButtons;
    std::shared_ptr<RQSpinnerView> m_shareSpinner;
    std::shared_ptr<platform::Label> m_shareErrorLabel;
    std::shared_ptr<RQAlertViewButton> m_callButton;
    std::shared_ptr<RQAlertViewButton> m_messageButton;
    std::shared_ptr<platform::Label> m_cancelTitleLabel;
    std::shared_ptr<RQAlertViewButton> m_cancelYesButton;
    std::shared_ptr<RQAlertViewButton> m_cancelNoButton;
    std::shared_ptr<platform::View> m_cancelDividerTop;
    std::shared_ptr<platform::View> m_cancelDividerBottom;
    std::shared_ptr<platform::Label> m_cancelWarningLabel;
    std::shared_ptr<RQButton> m_cancelLinkButton;
    platform::TextAttributes m_regularAttributes;
    platform::TextAttributes m_linkAttributes;
    std::shared_ptr<RQSpinnerView> m_cancelSpinner;
    bool m_cancelRequestRunning { false };
    // Counts the share detail's openings, so that a share step scheduled for an opening the rider
    // has since closed again does nothing.
    std::uint64_t m_shareOpening { 0 };
    std::weak_ptr<RQTripActionsViewDelegate> m_delegate;
    std::weak_ptr<platform::View> m_viewToBlurForBackground;
    std::weak_ptr<RQDriverView> m_driverView;
    // Last members: gone first, so no model change reaches a half-destroyed panel.
    platform::ObserverToken m_fareSplitObserver;
    platform::ObserverToken m_tripObserver;
};

} // namespace rider
