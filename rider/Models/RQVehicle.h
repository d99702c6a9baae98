#pragma once

// The vehicle of the current trip as the ping describes it: plate, make, model, colour, photos,
// its make-and-model record and the latest points of its path, along which the map moves its
// marker. Opens no update level and announces nothing: the trip makes a new one on every parse,
// so a change shows as a change of the trip's vehicle. Main thread only.

#include "rider/Models/RQImage.h"
#include "rider/Models/RQModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQVehiclePathPoint;
class RQVehicleType;

class RQVehicle final : public platform::ModelBase<RQVehicle, RQModel> {
public:
    using PathPoints = std::vector<std::shared_ptr<RQVehiclePathPoint>>;
    using Images = std::vector<std::shared_ptr<RQImage>>;

    RQVehicle();
    ~RQVehicle() override;

    static const platform::ModelClass& staticModelClass();

    // The make, or the make of the vehicle type when the make is empty.
    std::optional<std::string> makeDescription() const;
    // The plate the rider typed in when there is one, else the parsed plate.
    std::optional<std::string> licensePlateDescription() const;
    // "Toyota 7ABC123": the make description and, when there is one, a space and the plate
    // description. None without a make description.
    std::optional<std::string> shortDescription() const;
    // Asks the first photo for its picture (RQImage::requestImageWithPreDownloadBlock); without
    // photos nothing happens and no block runs.
    void pictureImageWithPreDownloadBlock(
        RQImage::PreDownloadBlock preDownload, RQImage::SuccessBlock success, RQImage::FailureBlock failure) const;

    // Reads the vehicle. A "vehiclePath" that gives no point keeps the earlier points, and a
    // "vehicleType" that is no dictionary keeps the earlier type.
    void updateWithPingResponse(const platform::Json* vehicle) override;

    const std::optional<std::string>& licensePlate() const { return m_licensePlate; }
    void setLicensePlate(std::optional<std::string>);
    const std::optional<std::string>& manualLicensePlate() const { return m_manualLicensePlate; }
    void setManualLicensePlate(std::optional<std::string>);
    const std::optional<std::string>& licensePlateState() const { return m_licensePlateState; }
    void setLicensePlateState(std::optional<std::string>);
    const std::shared_ptr<RQVehicleType>& type() const { return m_type; }
    void setType(std::shared_ptr<RQVehicleType>);
    const std::optional<std::int64_t>& vehicleViewID() const { return m_vehicleViewID; }
    void setVehicleViewID(std::optional<std::int64_t>);
    const std::optional<std::string>& make() const { return m_make; }
    void setMake(std::optional<std::string>);
    const std::optional<std::string>& exteriorColor() const { return m_exteriorColor; }
    void setExteriorColor(std::optional<std::string>);
    const std::optional<std::string>& model() const { return m_model; }
    void setModel(std::optional<std::string>);
    const std::optional<PathPoints>& pathPoints() const { return m_pathPoints; }
    void setPathPoints(std::optional<PathPoints>);
    const std::optional<std::string>& UUID() const { return m_UUID; }
    void setUUID(std::optional<std::string>);
    const std::optional<std::string>& identifier() const { return m_identifier; }
    void setIdentifier(std::optional<std::string>);
    // None, never empty, when the vehicle has no photo.
    const std::optional<Images>& pictureImages() const { return m_pictureImages; }
    void setPictureImages(std::optional<Images>);

private:
    std::optional<std::string> m_licensePlate;
    std::optional<std::string> m_manualLicensePlate;
    std::optional<std::string> m_licensePlateState;
    std::shared_ptr<RQVehicleType> m_type;
    std::optional<std::int64_t> m_vehicleViewID;
    std::optional<std::string> m_make;
    std::optional<std::string> m_exteriorColor;
    std::optional<std::string> m_model;
    std::optional<PathPoints> m_pathPoints;
    std::optional<std::string> m_UUID;
    std::optional<std::string> m_identifier;
    std::optional<Images> m_pictureImages;
};

} // namespace rider
