#pragma once

// A picture of one of the application's own screens, composed at run time from the real views
// (title bar, address entry, pickup callout, confirm screen, driver card, receipt) fed with sample
// data over a map picture, optionally inside a picture of a phone, and rendered once into a
// colour image and a grey image. The old help pages illustrate each step of a ride with it, so the
// pictures always match the current look and language. Main thread only.
//
//   auto shot = rider::RQScreenshotView::create(rider::RQScreenshotView::kTypeRide, true);
//   shot->setDriverName("JOHN");
//   shot->setupView();
//   pageView->imageView()->setImage(shot->grayscaleImage());

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
class ViewController;
} // namespace platform

namespace rider {

class RQLocation;

class RQScreenshotView : public platform::View {
public:
    static constexpr int kTypeRequest = 0;
    static constexpr int kTypeConfirm = 1;
    static constexpr int kTypeRide = 2;
    static constexpr int kTypeTripDetails = 3;
    static constexpr int kTypeRate = 4;

    // The application screen inside the picture.
    static constexpr double kScreenWidth = 320;
    static constexpr double kScreenHeight = 568;
    // Where the screen starts inside the phone picture.
    static constexpr double kPhoneScreenTop = 128;
    // The picture's size without the phone.
    static constexpr double kHeightWithoutPhone = 548;
    static constexpr double kDefaultCircularCutoutSide = 174;
    // The sample fare of the trip details before it is scaled for the currency.
    static constexpr double kSampleTripPrice = 24;

    static std::shared_ptr<RQScreenshotView> create(int type, bool showPhone);
    // Use create(): the picture's frame is built once the view is shared.
    RQScreenshotView(int type, bool showPhone);
    ~RQScreenshotView() override;

    int type() const { return m_type; }
    bool showsPhone() const { return m_showPhone; }

    // Sample data, read by setupView(); none by default.
    const std::shared_ptr<RQLocation>& pickupLocation() const { return m_pickupLocation; }
    void setPickupLocation(std::shared_ptr<RQLocation> l) { m_pickupLocation = std::move(l); }
    const std::shared_ptr<RQLocation>& dropoffLocation() const { return m_dropoffLocation; }
    void setDropoffLocation(std::shared_ptr<RQLocation> l) { m_dropoffLocation = std::move(l); }
    // The locale identifier the sample price is written in; none: the support pages' sample
    // locale (the current one where its currency is one the prices were written for).
    const std::optional<std::string>& currencyLocale() const { return m_currencyLocale; }
    void setCurrencyLocale(std::optional<std::string> l) { m_currencyLocale = std::move(l); }
    std::int64_t vehicleViewID() const { return m_vehicleViewID; }
    void setVehicleViewID(std::int64_t id) { m_vehicleViewID = id; }
    const std::optional<std::string>& driverName() const { return m_driverName; }
    void setDriverName(std::optional<std::string> s) { m_driverName = std::move(s); }
    const std::optional<std::string>& driverVehicleMake() const { return m_driverVehicleMake; }
    void setDriverVehicleMake(std::optional<std::string> s) { m_driverVehicleMake = std::move(s); }
    const std::optional<std::string>& driverVehicleModel() const { return m_driverVehicleModel; }
    void setDriverVehicleModel(std::optional<std::string> s) { m_driverVehicleModel = std::move(s); }
    const std::optional<std::string>& driverVehicleLicensePlate() const { return m_driverVehicleLicensePlate; }
    void setDriverVehicleLicensePlate(std::optional<std::string> s) { m_driverVehicleLicensePlate = std::move(s); }
    // The vehicle marker's place on the map and its heading in degrees.
    std::optional<double> vehicleX() const { return m_vehicleX; }
    void setVehicleX(std::optional<double> v) { m_vehicleX = v; }
    std::optional<double> vehicleY() const { return m_vehicleY; }
    void setVehicleY(std::optional<double> v) { m_vehicleY = v; }
    std::optional<double> vehicleRotation() const { return m_vehicleRotation; }
    void setVehicleRotation(std::optional<double> v) { m_vehicleRotation = v; }

    // Builds the screen of the type from the sample data; a type without a screen leaves it white.
    void setupView();

    // Rendered on first use, then the same image on every call: later changes are not drawn.
    std::shared_ptr<platform::Image> colorImage();
    // The colour picture faded onto the pale grey, in grey only, shaped by the colour picture's
    // transparency; same size and scale. Made on first use, then the same image.
    std::shared_ptr<platform::Image> grayscaleImage();

    // With the cut-out on, only a circle of the picture shows (and the colour image is the circle's
    // square).
    bool isCircularCutout() const { return m_circularCutoutView != nullptr; }
    void setCircularCutout(bool);
    const platform::Rect& circularCutoutFrame() const { return m_circularCutoutFrame; }
    void setCircularCutoutFrame(const platform::Rect&);

    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::View>& screenView() const { return m_screenView; }
    const std::shared_ptr<platform::View>& circularCutoutView() const { return m_circularCutoutView; }

    // The trip details' fare text: the sample price scaled for the currency, without fraction
    // digits, in `localeIdentifier` (the sample locale for none).
    static std::string tripDetailsPriceText(const std::optional<std::string>& localeIdentifier);
    // The trip details' date: the moment whose local clock reads 21 October 2015, 16:29, as UTC's
    // did at 1445444940 seconds after 1970.
    static std::chrono::system_clock::time_point tripDetailsDate();

private:
    void build();
    void _setupWithRequestScreenshot();
    void _setupWithConfirmScreenshot();
    void _setupWithRideScreenshot();
    void _setupWithTripDetailsScreenshot();
    void _setupWithRateScreenshot();
    void _updateCircularCutout();

    // Common pieces of the builders.
    void addMap();
    void addTitleBar();
    // The address entry below the title bar: looking (type 0) or with the destination (type 2).
    void addAddressEntry(bool withDropoff);
    std::shared_ptr<platform::View> addVehicleMarker(platform::Point origin);
    std::shared_ptr<platform::View> addPin(double top);

    int m_type { 0 };
    bool m_showPhone { false };
    std::shared_ptr<RQLocation> m_pickupLocation;
    std::shared_ptr<RQLocation> m_dropoffLocation;
    std::optional<std::string> m_currencyLocale;
    std::int64_t m_vehicleViewID { 0 };
    std::optional<std::string> m_driverName;
    std::optional<std::string> m_driverVehicleMake;
    std::optional<std::string> m_driverVehicleModel;
    std::optional<std::string> m_driverVehicleLicensePlate;
    std::optional<double> m_vehicleX;
    std::optional<double> m_vehicleY;
    std::optional<double> m_vehicleRotation;
    std::shared_ptr<platform::Image> m_colorImage;
    std::shared_ptr<platform::Image> m_grayscaleImage;
    platform::Rect m_circularCutoutFrame;

    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::View> m_screenView;
    std::shared_ptr<platform::View> m_circularCutoutView;
    // Screens whose views the picture shows are kept as long as it.
    std::shared_ptr<platform::ViewController> m_addressEntry;
    std::shared_ptr<platform::ViewController> m_confirm;
};

} // namespace rider
