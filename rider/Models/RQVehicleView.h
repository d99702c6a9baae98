#pragma once

// One product of the service in the current city (a kind of ride with its own vehicles, prices and
// pictures), as every application needs it: description, id, seats, surge, map and mono pictures,
// and how the trip's route line and the destination entry behave. The base of the rider's product
// (RQVehicleViewRider). Opens no update level: the city and the trip make a new one on every
// parse, so a change shows as a change of the property that holds it. Main thread only.

#include "platform/foundation/Json.h"
#include "rider/Models/RQImage.h"
#include "rider/Models/RQModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQSurge;

// Route line display options: a bit set of the route line's hidden phases.
inline constexpr std::uint64_t kRQRouteLineDisplayWaitingForPickupHidden = 1;
inline constexpr std::uint64_t kRQRouteLineDisplayOnTripHidden = 2;

// Destination entry types.
inline constexpr std::uint64_t kRQDestinationEntryOptional = 0;
inline constexpr std::uint64_t kRQDestinationEntryRequiredNotEditable = 1;
inline constexpr std::uint64_t kRQDestinationEntryHidden = 2;

// The product whose surge prices are compared with a taxi's (getPercentageSavingsVsTaxiString).
inline constexpr const char* kRQSavingsVsTaxiVehicleViewUUID = "6f7c2d1e-94a3-4b5e-8c21-3a0d5e9b7f42";

class RQVehicleView : public platform::ModelBase<RQVehicleView, RQModel> {
public:
    using Images = std::vector<std::shared_ptr<RQImage>>;

    RQVehicleView();
    ~RQVehicleView() override;

    static const platform::ModelClass& staticModelClass();

    // Whether the surge's multiplier is above 1; a product without surge is not surging.
    bool isSurging() const;
    // How much the savings-compared product saves against a taxi while it surges ("39%", "27%",
    // "14%"); none for every other product, when not surging, or above 1.75.
    std::optional<std::string> getPercentageSavingsVsTaxiString() const;
    // Ask the first map or mono picture for its picture (RQImage::requestImageWithPreDownloadBlock);
    // without one nothing happens and no block runs.
    void mapImageWithPreDownloadBlock(
        RQImage::PreDownloadBlock preDownload, RQImage::SuccessBlock success, RQImage::FailureBlock failure) const;
    void monoImageWithPreDownloadBlock(
        RQImage::PreDownloadBlock preDownload, RQImage::SuccessBlock success, RQImage::FailureBlock failure) const;

    // Reads the product. A "surge" dictionary becomes a new surge of the application's class
    // (RQSurgeRiderCreate); without one, or while an employee disabled surge, the surge stays.
    void updateWithPingResponse(const platform::Json* vehicleView) override;

    // The route line option names ("WaitingForPickupHidden", "OnTripHidden", null for none) and
    // the destination entry names ("optional", "requiredNotEditable", "hidden") to their numbers.
    static std::shared_ptr<platform::ValueTransformer> routeLineDisplayOptionsJSONTransformer();
    static std::shared_ptr<platform::ValueTransformer> destinationEntryTypeJSONTransformer();

    const std::optional<std::string>& shortDescription() const { return m_shortDescription; }
    void setShortDescription(std::optional<std::string>);
    const std::optional<std::string>& uuid() const { return m_uuid; }
    void setUuid(std::optional<std::string>);
    // A text or a number, as the service sent it.
    const std::optional<platform::Json>& identifier() const { return m_identifier; }
    void setIdentifier(std::optional<platform::Json>);
    const std::shared_ptr<RQSurge>& surge() const { return m_surge; }
    void setSurge(std::shared_ptr<RQSurge>);
    // Seats.
    const std::optional<std::int64_t>& capacity() const { return m_capacity; }
    void setCapacity(std::optional<std::int64_t>);
    // None, never empty, without pictures.
    const std::optional<Images>& mapImages() const { return m_mapImages; }
    void setMapImages(std::optional<Images>);
    const std::optional<Images>& monoImages() const { return m_monoImages; }
    void setMonoImages(std::optional<Images>);
    std::uint64_t routeLineDisplayOptions() const { return m_routeLineDisplayOptions; }
    void setRouteLineDisplayOptions(std::uint64_t);
    std::uint64_t destinationEntryType() const { return m_destinationEntryType; }
    void setDestinationEntryType(std::uint64_t);

private:
    // One new picture per dictionary of `key`'s list; none for a missing or empty list.
    std::optional<Images> processImages(const platform::Json* vehicleView, const char* key) const;

    std::optional<std::string> m_shortDescription;
    std::optional<std::string> m_uuid;
    std::optional<platform::Json> m_identifier;
    std::shared_ptr<RQSurge> m_surge;
    std::optional<std::int64_t> m_capacity;
    std::optional<Images> m_mapImages;
    std::optional<Images> m_monoImages;
    std::uint64_t m_routeLineDisplayOptions { 0 };
    std::uint64_t m_destinationEntryType { kRQDestinationEntryOptional };
};

} // namespace rider
