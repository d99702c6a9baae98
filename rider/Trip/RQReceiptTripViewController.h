#pragma once

// The trip screen of the receipt: the title bar over the receipt view (RQReceiptTripView) with
// the stars, a grey-out over the receipt and the comment editor that rises over it. The receipt
// view asks for the editor and hands over the rating; the editor's DONE (or the return key)
// commits the trimmed comment to the receipt, CANCEL and a tap on the grey-out drop the edit.
// SUBMIT sends the rating through the rating sender, which keeps it until the service has taken
// it, and closes the modal shell at once; an administrator in the treatment group of
// "rider_ios_favoritedriver" is first asked whether the driver is a favourite. Main thread only.
//
//   auto screen = rider::RQReceiptTripViewController::create(trip);
//   screen->setPresentingModalViewController(shell);
//   screen->setPickupLocation(pickup);

#include "rider/Trip/RQReceiptTripView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/TextView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQLocation;
class RQModalViewController;
class RQTripRider;

class RQReceiptTripViewController final : public RQViewController,
                                          public RQReceiptTripViewDelegate,
                                          public RQTitleBarDelegate,
                                          public platform::TextViewDelegate {
public:
    static constexpr const char* kCommentEditorIdentifier = "receipt.commentEditor";
    static constexpr const char* kGrayoutIdentifier = "receipt.grayout";
    // The editor's animations, whatever the keyboard's own duration.
    static constexpr platform::Duration kEditorAnimationDuration = std::chrono::milliseconds(300);

    static std::shared_ptr<RQReceiptTripViewController> create(std::shared_ptr<RQTripRider> trip);
    explicit RQReceiptTripViewController(std::shared_ptr<RQTripRider> trip);
    ~RQReceiptTripViewController() override;

    const std::shared_ptr<RQTripRider>& trip() const { return m_trip; }
    std::shared_ptr<RQModalViewController> presentingModalViewController() const { return m_presentingModalViewController.lock(); }
    void setPresentingModalViewController(std::weak_ptr<RQModalViewController> modal)
    {
        m_presentingModalViewController = std::move(modal);
    }
    const std::shared_ptr<RQLocation>& pickupLocation() const { return m_pickupLocation; }
    void setPickupLocation(std::shared_ptr<RQLocation> location) { m_pickupLocation = std::move(location); }

    // Parts, for tests.
    const std::shared_ptr<RQReceiptTripView>& receiptView() const { return m_receiptView; }
    const std::shared_ptr<platform::TextView>& optionalCommentsInputTextView() const { return m_optionalCommentsInputTextView; }
    const std::shared_ptr<platform::View>& grayoutView() const { return m_grayoutView; }
    // Held while the favourite question is open.
    unsigned numberOfStars() const { return m_numberOfStars; }
    std::optional<std::int64_t> feedbackId() const { return m_feedbackId; }
    const std::optional<std::string>& comments() const { return m_comments; }

    void updateStrings();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    std::optional<std::string> analyticsImpressionEventName() const override { return std::nullopt; }

    // RQReceiptTripViewDelegate
    void receiptViewDidTapOptionalCommentsWithText(RQReceiptTripView&, const std::optional<std::string>& text) override;
    void receiptViewDidTapSubmitButtonWithNumberOfStars(RQReceiptTripView&, unsigned numberOfStars,
        std::optional<std::int64_t> feedbackId, const std::optional<std::string>& optionalComments) override;

    // RQTitleBarDelegate: CANCEL and DONE of the editor.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // platform::TextViewDelegate: the return key commits; the comment keeps to the receipt's
    // longest comment.
    bool shouldChangeTextInRange(platform::TextView&, platform::TextRange, std::string_view replacement) override;

    // Where the editor rises from: out of the receipt's comment box when that shows, else from
    // below the screen.
    platform::Rect _optionalCommentsInputTextViewAnimationStartFrame() const;
    void _tapGrayoutAction();

private:
    void _submitFeedbackWithNumberOfStars(unsigned numberOfStars, std::optional<std::int64_t> feedbackId,
        const std::optional<std::string>& comments, bool favorite);
    bool shouldAskFavorite(unsigned numberOfStars) const;
    void _keyboardWillShow(const platform::Notification&);
    void _keyboardWillHide(const platform::Notification&);

    std::shared_ptr<RQTripRider> m_trip;
    std::shared_ptr<RQReceiptTripView> m_receiptView;
    std::shared_ptr<platform::TextView> m_optionalCommentsInputTextView;
    std::shared_ptr<platform::View> m_grayoutView;
    unsigned m_numberOfStars { 0 };
    std::optional<std::int64_t> m_feedbackId;
    std::optional<std::string> m_comments;
    std::weak_ptr<RQModalViewController> m_presentingModalViewController;
    std::shared_ptr<RQLocation> m_pickupLocation;
    std::vector<platform::ObserverToken> m_keyboardObservers;
};

} // namespace rider
