#pragma once

// The developer settings that model classes obey. The developer store (rider/Developer) builds on
// the models, so the models reach it only through this seam, which the store fills as it loads; a
// program without the store overrides nothing.
//
//   if (auto forced = RQDeveloperOverrides()->forceDisableAnalyticsV2Support())
//       return *forced;
//
// Main thread only.

#include "platform/foundation/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

// Each setting as the developer store reads it; the defaults override nothing.
class RQModelDeveloperOverrides {
public:
    virtual ~RQModelDeveloperOverrides() = default;
    virtual std::optional<bool> forceDisableAnalyticsV2Support() const { return std::nullopt; }
    virtual std::optional<std::string> forceAppConfigCoordinateSystem() const { return std::nullopt; }
    virtual bool forceProximityDetection() const { return false; }
    virtual bool forceAddressLocalization() const { return false; }
    virtual std::optional<bool> extraLongUIStrings() const { return std::nullopt; }
    virtual std::optional<std::string> fakeCachedLocalizedStrings() const { return std::nullopt; }
    // The rider's configuration.
    virtual std::optional<std::string> forceAppConfigMapEngine() const { return std::nullopt; }
    virtual std::optional<std::string> forceAppConfigGeocodeService() const { return std::nullopt; }
    virtual std::optional<std::int64_t> forceVehicleSliderStyle() const { return std::nullopt; }
    virtual bool forceRTApiLocationSearch() const { return false; }
    virtual std::optional<std::int64_t> forceLocationSearchPresentationStyle() const { return std::nullopt; }
    virtual std::optional<std::int64_t> forceFavoritePlacesMode() const { return std::nullopt; }
    virtual std::optional<bool> forceRideNowEnabled() const { return std::nullopt; }
    virtual std::optional<bool> forceApplePayEnabled() const { return std::nullopt; }
    virtual std::optional<bool> forceRideNowVerifyScreenEnabled() const { return std::nullopt; }
    virtual bool enablePaytmEverywhere() const { return false; }
    virtual bool enableNewSupportScreen() const { return false; }
    // The request screen's product view, for riders outside its experiment.
    virtual std::optional<bool> enableNewProductView() const { return std::nullopt; }
    // Every vehicle shows one sample car picture.
    virtual bool fakeVehiclePicture() const { return false; }
    // Every product is offered without surge, and looks as if it had a vehicle nearby.
    virtual bool enableAllCarTypesAndDisableSurge() const { return false; }
    // Every driver works for a partner company, shown with a made-up name.
    virtual bool fakeDriverCompany() const { return false; }
    // Every trip falls under the zero-tolerance policy.
    virtual bool fakeIsZeroToleranceRide() const { return false; }
    // Twelve sample payment profiles are added to the rider's own.
    virtual bool addTenFakeCreditCardsInfo() const { return false; }
    // The address entry the rider gets: 1 the new one, any other value the old one; none leaves
    // it to the configuration.
    virtual std::optional<std::int64_t> addressEntryMode() const { return std::nullopt; }
    // Every surge offers the surge-drop notification.
    virtual bool fakeSurgeShowDropNotification() const { return false; }
    // Whether the product with this id (as text) is given a made-up surge.
    virtual bool hasFakeSurgeForVehicleViewID(std::string_view vehicleViewID) const;
    // That made-up surge as values by the surge's property names ("fareRate" and "webView" hold
    // the values of a fare rate and a page by theirs); none when the developer's random changes
    // drew no surge at all this time.
    virtual std::optional<platform::Json> fakeSurgeValues() const;
    // The fake properties of the product with this id (as text), as values by the product's
    // property names; none when it has none.
    virtual std::optional<platform::Json> fakeVehicleViewPropertyValues(std::string_view vehicleViewID) const;
};

using RQDeveloperOverridesProvider = std::function<std::shared_ptr<const RQModelDeveloperOverrides>()>;

// The developer store's settings now, or overrides of nothing when there is no store.
std::shared_ptr<const RQModelDeveloperOverrides> RQDeveloperOverrides();
// Where RQDeveloperOverrides() reads them from from now on (none: nowhere); returns the provider
// it replaced.
RQDeveloperOverridesProvider RQSetDeveloperOverridesProvider(RQDeveloperOverridesProvider);

} // namespace rider
