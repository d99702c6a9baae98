#pragma once

// The card that shows the rider who is coming: a 76-point picture strip (the driver's photo or
// the vehicle's picture), the driver's name and rating, the partner company when it is to be
// shown, make and model with the product's icon, the plate, and the trip-actions button on the
// right. It is always 76 points high, knows nothing of trips or servers and shows only what an
// update hands it: fields an update lacks are cleared, never kept from an earlier driver.
// Main thread only.
//
//   auto card = rider::RQDriverView::create({ 0, 64, 375, 0 });
//   card->setDelegate(screen);
//   card->updateWithDriver(trip->driver(), trip->vehicle(), true, true);

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Control;
class Image;
class ImageView;
class Label;
class ScrollView;
} // namespace platform

namespace rider {

class RQButton;
class RQDriver;
class RQDriverView;
class RQVehicle;

class RQDriverViewDelegate {
public:
    virtual ~RQDriverViewDelegate() = default;
    // The trip-actions button was tapped.
    virtual void driverViewDidClickContactButton(RQDriverView&) = 0;
};

// Where the card's pictures come from. Each loader hands exactly one outcome to its delivery, on
// the main queue: a picture, or an error. The card's defaults go through the shared image loader
// (the photo by its URL, the vehicle's first picture, the product's one-colour icon).
struct RQDriverViewPictureLoaders {
    using Delivery = std::function<void(std::shared_ptr<const platform::Image>, std::optional<platform::Error>)>;
    std::function<void(const std::string& url, Delivery)> loadPhoto;
    std::function<void(const RQVehicle&, Delivery)> loadVehiclePicture;
    // The product's icon by its vehicle view id; a failure leaves the icon as it was.
    std::function<void(std::int64_t vehicleViewID, Delivery)> loadProductIcon;
};

class RQDriverView : public platform::View {
public:
    // The button that opens the trip actions, as scripts and screen readers find it.
    static constexpr const char* kTripActionsIdentifier = "driverCard.tripActions";

    static constexpr double kHeight = 76;
    static constexpr double kPictureSide = 76;
    static constexpr double kStripContentWidth = 172;
    // Where the photo stands in the strip's content; the vehicle picture stands at 0.
    static constexpr double kPhotoOffset = 96;

    // A card at the frame's origin and width, 76 points high whatever the frame says.
    static std::shared_ptr<RQDriverView> create(const platform::Rect& frame);
    explicit RQDriverView(const platform::Rect& frame);
    ~RQDriverView() override;

    static double height() { return kHeight; }

    // Fills the card from the driver and vehicle (either may be null). With `moveToVehiclePicture`
    // the strip turns to the vehicle picture once the photo has settled and the vehicle picture
    // has arrived; with `animated` the strip slides in from the left and the pictures change with
    // animation.
    void updateWithDriver(const std::shared_ptr<RQDriver>&, const std::shared_ptr<RQVehicle>&,
        bool moveToVehiclePicture, bool animated);
    void showDriverPictureAnimated(bool animated);
    void showVehiclePictureAnimated(bool animated);

    // Parts, in the order they are built.
    const std::shared_ptr<platform::ScrollView>& picturesScrollView() const { return m_picturesScrollView; }
    const std::shared_ptr<RQButton>& picturesScrollButton() const { return m_picturesScrollButton; }
    const std::shared_ptr<platform::View>& picturesScrollSeparatorView() const { return m_picturesScrollSeparatorView; }
    const std::shared_ptr<platform::ImageView>& licenseIcon() const { return m_licenseIcon; }
    const std::shared_ptr<platform::ImageView>& ratingImageView() const { return m_ratingImageView; }
    const std::shared_ptr<platform::View>& textInfoContainerView() const { return m_textInfoContainerView; }
    const std::shared_ptr<platform::View>& textInfoView() const { return m_textInfoView; }
    const std::shared_ptr<platform::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::Label>& partnerLabel() const { return m_partnerLabel; }
    const std::shared_ptr<platform::Label>& ratingLabel() const { return m_ratingLabel; }
    const std::shared_ptr<platform::Label>& vehicleTypeLabel() const { return m_vehicleTypeLabel; }
    const std::shared_ptr<platform::Label>& licenseLabel() const { return m_licenseLabel; }
    // True while the strip shows the vehicle picture.
    bool isCurrentlyShowingVehiclePictureView() const { return m_isCurrentlyShowingVehiclePictureView; }
    // True once the strip has settled after the latest update: the photo arrived (or failed, or
    // there was none) and the strip stands in place. It never goes back to false.
    bool isPhotoAnimationComplete() const { return m_photoAnimationComplete; }
    std::shared_ptr<RQDriverViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQDriverViewDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<platform::ImageView>& vehicleTypeIcon() const { return m_vehicleTypeIcon; }
    const std::shared_ptr<platform::ImageView>& pictureView() const { return m_pictureView; }
    const std::shared_ptr<platform::ImageView>& vehiclePictureView() const { return m_vehiclePictureView; }
    const std::shared_ptr<RQButton>& tripActionsButton() const { return m_tripActionsButton; }

    // Replaces the loaders the card fetches its pictures with.
    void setPictureLoaders(RQDriverViewPictureLoaders);

private:
    void build();
    void _callDriverButtonTouchUpInside(platform::Control&);
    void _picturesScrollButtonTouchUpInside(platform::Control&);
    void _scrollPicturesViewToOffset(platform::Point offset, bool animated);
    void _layoutTextInfoView();

    // The strip's horizontal place, with the separator and the text column following it.
    void slideStripTo(double x);
    void placeRatingBadge();
    void fillName(const RQDriver*);
    void fillRating(const RQDriver*);
    void fillVehicleLine(const RQVehicle*);
    void fillPlate(const RQVehicle*);
    void fillPartner(const RQDriver*);
    void fillAccessibility(const RQDriver*, const RQVehicle*);
    void loadPictures(const RQDriver*, const std::shared_ptr<RQVehicle>&);
    // Fetches the vehicle picture when there is one, then settles.
    void afterPhoto(std::uint64_t generation, const std::shared_ptr<RQVehicle>&);
    void vehiclePictureArrived(
        std::uint64_t generation, const std::shared_ptr<const platform::Image>&, const std::optional<platform::Error>&);
    void settle(std::uint64_t generation);
    void turnToVehiclePicture(std::uint64_t generation);

    std::shared_ptr<platform::ScrollView> m_picturesScrollView;
    std::shared_ptr<RQButton> m_picturesScrollButton;
    std::shared_ptr<platform::View> m_picturesScrollSeparatorView;
    std::shared_ptr<platform::ImageView> m_licenseIcon;
    std::shared_ptr<platform::ImageView> m_ratingImageView;
    std::shared_ptr<platform::View> m_textInfoContainerView;
    std::shared_ptr<platform::View> m_textInfoView;
    std::shared_ptr<platform::Label> m_nameLabel;
    std::shared_ptr<platform::Label> m_partnerLabel;
    std::shared_ptr<platform::Label> m_ratingLabel;
    std::shared_ptr<platform::Label> m_vehicleTypeLabel;
    std::shared_ptr<platform::Label> m_licenseLabel;
    bool m_isCurrentlyShowingVehiclePictureView { false };
    bool m_photoAnimationComplete { false };
    std::weak_ptr<RQDriverViewDelegate> m_delegate;
    std::shared_ptr<platform::ImageView> m_vehicleTypeIcon;
    std::shared_ptr<platform::ImageView> m_pictureView;
    std::shared_ptr<platform::ImageView> m_vehiclePictureView;
    std::shared_ptr<RQButton> m_tripActionsButton;

    RQDriverViewPictureLoaders m_loaders;
    // What the latest update asked for. Picture outcomes of an earlier update are dropped, so a
    // slow photo of the previous driver never lands on the card of the next.
    struct Update {
        std::uint64_t generation { 0 };
        bool vehicleHasPictures { false };
        bool vehiclePictureLoaded { false };
        bool moveToVehiclePicture { false };
        bool animated { false };
    };
    Update m_update;
    std::optional<std::string> m_shownPhotoURL; // The URL of the photo on the card.
    std::shared_ptr<platform::DelayedBlock> m_pendingTurn;
};

} // namespace rider
