#pragma once

// Everything below the title bar of the receipt and rating screen. On top, on a white sheet with
// a torn lower edge, the receipt of the trip: the date, the fare billed to the card, a
// card-rewards note, a promotion, and circles with the vehicle, the driver and the dropoff map.
// Below the sheet, on a grey ground, the rate-your-ride title and five stars. Choosing stars
// rearranges the view: one to three slide the sheet away and offer what went wrong with a comment
// box, four or five offer to leave a comment; SUBMIT rises at the bottom and hands the rating to
// the delegate. The layout is computed once from the frame. Main thread only.
//
//   auto receipt = rider::RQReceiptTripView::create({ 0, 64, 375, 603 }, trip);
//   receipt->setDelegate(screen);
//   receipt->setOptionalCommentsText(editor->text());

#include "platform/ui/View.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Control;
class Image;
class ImageView;
class Label;
class TextView;
} // namespace platform

namespace rider {

class RQButton;
class RQFeedbackType;
class RQLineBoundedLabel;
class RQReceiptStarsView;
class RQReceiptTripView;
class RQReceiptTripViewStarsDelegate;
class RQTripRider;
class RQVehicle;
class RQVehicleView;

// Every operation is optional.
class RQReceiptTripViewDelegate {
public:
    virtual ~RQReceiptTripViewDelegate() = default;
    // The sheet has slid up out of view.
    virtual void receiptViewDidSlideUp(RQReceiptTripView&) { }
    // The sheet has slid back into place.
    virtual void receiptViewDidSlideDown(RQReceiptTripView&) { }
    // The rider asked to edit the comment; `text` is the committed comment.
    virtual void receiptViewDidTapOptionalCommentsWithText(RQReceiptTripView&, const std::optional<std::string>& /*text*/)
    {
    }
    // The rider tapped SUBMIT with 1 to 5 stars. The feedback id is set only for three stars or
    // fewer, when a what-went-wrong choice is selected.
    virtual void receiptViewDidTapSubmitButtonWithNumberOfStars(RQReceiptTripView&, unsigned /*numberOfStars*/,
        std::optional<std::int64_t> /*feedbackId*/, const std::optional<std::string>& /*optionalComments*/)
    {
    }
};

// Where the receipt's pictures come from. Each loader hands exactly one outcome to its delivery
// on the main queue: a picture, or none for a failure. The defaults go through the shared image
// loader and the trip's vehicle and product.
struct RQReceiptTripViewPictureLoaders {
    using Delivery = std::function<void(std::shared_ptr<const platform::Image>)>;
    std::function<void(const RQVehicle&, Delivery)> loadVehiclePicture;
    std::function<void(const RQVehicleView&, Delivery)> loadProductMonoImage;
    std::function<void(const std::string& url, Delivery)> loadURL; // the driver's photo, feedback icons
};

// The amount of a fare written in en-US currency form ("$12", "$1,234.56", "-$3.50"), cut to
// the cent; none for any other text, and for amounts of more than twelve whole digits.
std::optional<double> RQReceiptFareAmountFromUSCurrencyText(std::string_view text);

class RQReceiptTripView : public platform::View {
public:
    // The longest comment the receipt keeps, in characters; longer texts are cut there.
    static constexpr std::size_t kOptionalCommentsMaxLength = 1000;
    // At most this many what-went-wrong choices show, in rows of two.
    static constexpr std::size_t kMaxFeedbackButtons = 6;

    // Accessibility identifiers of the parts a rider (or a script) finds.
    static constexpr const char* kFareIdentifier = "receipt.fare";
    static constexpr const char* kSubmitIdentifier = "receipt.submit";
    static constexpr const char* kLeaveACommentIdentifier = "receipt.leaveAComment";
    static constexpr const char* kCommentsIdentifier = "receipt.comments";
    static constexpr const char* kFeedbackIdentifierPrefix = "receipt.feedback."; // then the type's id

    // A receipt of the trip (none for an illustration with no trip), laid out for the frame.
    static std::shared_ptr<RQReceiptTripView> create(const platform::Rect& frame, std::shared_ptr<RQTripRider> trip,
        std::optional<RQReceiptTripViewPictureLoaders> loaders = std::nullopt);
    RQReceiptTripView(const platform::Rect& frame, std::shared_ptr<RQTripRider> trip);
    ~RQReceiptTripView() override;

    // Fills every text of the view; called once at the end of creation.
    void updateStrings();

    // Commits a comment (none or empty shows the placeholder) and lays the options out again.
    void setOptionalCommentsText(const std::optional<std::string>& text);
    void slideUpAnimated(bool animated);
    void slideDownAnimated(bool animated);
    // Lays out the rating half for that many stars.
    void showFeedbackOptionsForStarCount(unsigned count);
    // From the stars view, when a touch on the stars ended.
    void starsSelected(RQReceiptStarsView&);

    const std::shared_ptr<RQTripRider>& trip() const { return m_trip; }
    const std::shared_ptr<RQReceiptStarsView>& starsView() const { return m_starsView; }
    const std::shared_ptr<platform::ImageView>& vehicleSummaryView() const { return m_vehicleSummaryView; }
    const std::shared_ptr<platform::ImageView>& driverSummaryView() const { return m_driverSummaryView; }
    const std::shared_ptr<platform::View>& dropoffLocationSummaryView() const { return m_dropoffLocationSummaryView; }
    const std::shared_ptr<platform::TextView>& commentsTextView() const { return m_commentsTextView; }
    const std::optional<std::string>& optionalComments() const { return m_optionalComments; }
    std::shared_ptr<RQReceiptTripViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQReceiptTripViewDelegate> d) { m_delegate = std::move(d); }

    // Parts, for the screen and for tests.
    const std::shared_ptr<platform::View>& tiledBackgroundView() const { return m_tiledBackgroundView; }
    const std::shared_ptr<platform::View>& receiptDetailsView() const { return m_receiptDetailsView; }
    const std::shared_ptr<platform::Label>& fareLabel() const { return m_fareLabel; }
    const std::shared_ptr<platform::Label>& detailsLabel() const { return m_detailsLabel; }
    const std::shared_ptr<platform::Label>& promoHeader() const { return m_promoHeader; }
    const std::shared_ptr<platform::Label>& promoTagline() const { return m_promoTagline; }
    const std::shared_ptr<RQLineBoundedLabel>& dateLabel() const { return m_dateLabel; }
    const std::shared_ptr<RQLineBoundedLabel>& tripSummaryLabel() const { return m_tripSummaryLabel; }
    const std::shared_ptr<RQLineBoundedLabel>& rateYourRideLabel() const { return m_rateYourRideLabel; }
    const std::shared_ptr<platform::ImageView>& amexRewardsLogo() const { return m_amexRewardsLogo; }
    const std::shared_ptr<RQLineBoundedLabel>& whatDidntWorkLabel() const { return m_whatDidntWorkLabel; }
    const std::vector<std::shared_ptr<RQButton>>& whatWentWrongButtons() const { return m_whatWentWrongButtons; }
    const std::shared_ptr<RQButton>& leaveACommentButton() const { return m_leaveACommentButton; }
    const std::shared_ptr<RQButton>& submitButton() const { return m_submitButton; }
    // The summary circles' containers, in the order shown (vehicle, driver, dropoff, each when
    // the trip has it).
    const std::vector<std::shared_ptr<platform::View>>& summaryContainers() const { return m_summaryContainers; }
    bool isSlidDown() const { return m_slidDown; }

    // Whether the trip is billed to an enrolled card-rewards card with a fare above zero.
    bool _isAmexMembershipRewardsTrip() const;
    // The fare billed, read from the trip's en-US currency text; none when it does not parse.
    std::optional<double> _fareBilledToCard() const;
    // A picture of the application named by the last path component of the type's first image.
    static std::shared_ptr<const platform::Image> _imageForFeedbackType(const RQFeedbackType&);

private:
    void build(RQReceiptTripViewPictureLoaders);
    void buildRewardsLayout();
    void buildSummaryPictures(const RQReceiptTripViewPictureLoaders&);
    void buildRatingHalf(const RQReceiptTripViewPictureLoaders&);
    void buildFeedbackGrid(const RQReceiptTripViewPictureLoaders&);
    void sizeLeaveACommentButton();
    void _whatWentWrongButtonAction(platform::Control&);
    void _tapOptionalComments();
    void _submitButtonAction(platform::Control&);
    void moveSheetBy(double dy, bool animated, bool up);

    std::shared_ptr<RQTripRider> m_trip;
    bool m_firstRating { true };
    bool m_firstUserRating { true };
    bool m_slidDown { true };
    std::shared_ptr<platform::View> m_tiledBackgroundView;
    std::shared_ptr<platform::View> m_receiptDetailsView;
    std::shared_ptr<platform::View> m_receiptContentView;
    std::shared_ptr<platform::Label> m_fareLabel;
    std::shared_ptr<platform::Label> m_detailsLabel;
    std::shared_ptr<platform::Label> m_promoHeader;
    std::shared_ptr<platform::Label> m_promoTagline;
    std::shared_ptr<RQLineBoundedLabel> m_dateLabel;
    std::shared_ptr<RQLineBoundedLabel> m_tripSummaryLabel;
    std::shared_ptr<RQLineBoundedLabel> m_rateYourRideLabel;
    std::shared_ptr<platform::ImageView> m_amexRewardsLogo;
    std::shared_ptr<RQLineBoundedLabel> m_whatDidntWorkLabel;
    std::vector<std::shared_ptr<RQButton>> m_whatWentWrongButtons;
    std::shared_ptr<RQButton> m_leaveACommentButton;
    std::shared_ptr<RQButton> m_submitButton;
    std::shared_ptr<RQReceiptStarsView> m_starsView;
    std::shared_ptr<platform::ImageView> m_vehicleSummaryView;
    std::shared_ptr<platform::ImageView> m_driverSummaryView;
    std::shared_ptr<platform::View> m_dropoffLocationSummaryView;
    std::shared_ptr<platform::TextView> m_commentsTextView;
    std::optional<std::string> m_optionalComments;
    std::weak_ptr<RQReceiptTripViewDelegate> m_delegate;
    std::vector<std::shared_ptr<platform::View>> m_summaryContainers;
    // The stars view holds its delegate weakly; this adapter is what it holds.
    std::shared_ptr<RQReceiptTripViewStarsDelegate> m_starsDelegate;
};

} // namespace rider
