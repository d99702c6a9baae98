/*
 * Fills a vehicle from one ping dictionary and derives its display texts from the stored fields.
 * updateWithPingResponse runs the base update first, then reads the plain fields, the photos, the
 * path and the type, storing each through its setter. Plain fields and photos are replaced on
 * every parse, whereas path and type change only when the ping brings usable ones. The description
 * getters keep no result of their own, so they follow whatever the setters stored last.
 */
#include "rider/Models/RQVehicle.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQModelLists.h"
#include "rider/Models/RQVehiclePathPoint.h"
#include "rider/Models/RQVehicleType.h"

namespace rider {

namespace {

// The one car an employee sees on every vehicle while trying out the photo screens.
constexpr const char* kFakeVehiclePictureURL = "https://static.tavo.com/2014/toyota/prius-/9309_E7E7E7_3.png";

// Missing and zero-length texts count the same, so the fallbacks in the description getters work
// for either.
bool isEmpty(const std::optional<std::string>& text)
{
    return !text || text->empty();
}

} // namespace

RQVehicle::RQVehicle() = default;
RQVehicle::~RQVehicle() = default;

const platform::ModelClass& RQVehicle::staticModelClass()
{
    // Built on the first call and kept for the rest of the process. A new member becomes known to
    // the model class only through its own property entry here.
    static const auto cls = classBuilder("RQVehicle")
                                .property("licensePlate", &RQVehicle::m_licensePlate)
                                .property("manualLicensePlate", &RQVehicle::m_manualLicensePlate)
                                .property("licensePlateState", &RQVehicle::m_licensePlateState)
                                .property("type", &RQVehicle::m_type)
                                .property("vehicleViewID", &RQVehicle::m_vehicleViewID)
                                .property("make", &RQVehicle::m_make)
                                .property("exteriorColor", &RQVehicle::m_exteriorColor)
                                .property("model", &RQVehicle::m_model)
                                .property("pathPoints", &RQVehicle::m_pathPoints)
                                .property("UUID", &RQVehicle::m_UUID)
                                .property("identifier", &RQVehicle::m_identifier)
                                .property("pictureImages", &RQVehicle::m_pictureImages)
                                .build();
    return *cls;
}

void RQVehicle::setLicensePlate(std::optional<std::string> v) { setProperty(m_licensePlate, std::move(v)); }
void RQVehicle::setManualLicensePlate(std::optional<std::string> v) { setProperty(m_manualLicensePlate, std::move(v)); }
void RQVehicle::setLicensePlateState(std::optional<std::string> v) { setProperty(m_licensePlateState, std::move(v)); }
void RQVehicle::setType(std::shared_ptr<RQVehicleType> v) { setProperty(m_type, std::move(v)); }
void RQVehicle::setVehicleViewID(std::optional<std::int64_t> v) { setProperty(m_vehicleViewID, v); }
void RQVehicle::setMake(std::optional<std::string> v) { setProperty(m_make, std::move(v)); }
void RQVehicle::setExteriorColor(std::optional<std::string> v) { setProperty(m_exteriorColor, std::move(v)); }
void RQVehicle::setModel(std::optional<std::string> v) { setProperty(m_model, std::move(v)); }
void RQVehicle::setPathPoints(std::optional<PathPoints> v) { setProperty(m_pathPoints, std::move(v)); }
void RQVehicle::setUUID(std::optional<std::string> v) { setProperty(m_UUID, std::move(v)); }
void RQVehicle::setIdentifier(std::optional<std::string> v) { setProperty(m_identifier, std::move(v)); }
void RQVehicle::setPictureImages(std::optional<Images> v) { setProperty(m_pictureImages, std::move(v)); }

std::optional<std::string> RQVehicle::makeDescription() const
{
    // Tests for content and not just presence: a make of "" with a type whose make is "Toyota"
    // gives "Toyota". The type's make is passed on as it is, possibly empty, which is why
    // shortDescription tests the result again.
    if (!isEmpty(m_make))
        return m_make;
    return m_type ? m_type->make() : std::nullopt;
}

std::optional<std::string> RQVehicle::licensePlateDescription() const
{
    // With "7ABC123" typed in and "8XYZ999" parsed, the result is "7ABC123". When both are empty
    // the parsed value is returned, so callers have to expect none as well as "".
    return isEmpty(m_manualLicensePlate) ? m_licensePlate : m_manualLicensePlate;
}

std::optional<std::string> RQVehicle::shortDescription() const
{
    auto make = makeDescription();
    if (isEmpty(make))
        return std::nullopt;
    auto plate = licensePlateDescription();
    // The space is added only together with a plate, so "Toyota" without one stays "Toyota" with
    // nothing trailing.
    return isEmpty(plate) ? *make : *make + " " + *plate;
}

void RQVehicle::pictureImageWithPreDownloadBlock(
    RQImage::PreDownloadBlock preDownload, RQImage::SuccessBlock success, RQImage::FailureBlock failure) const
{
    RQImage::requestFirstImage(m_pictureImages, std::move(preDownload), std::move(success), std::move(failure));
}

// Leaves manualLicensePlate and licensePlateState alone: a plate set on this object by a caller
// survives the parse and still wins in licensePlateDescription.
void RQVehicle::updateWithPingResponse(const platform::Json* vehicle)
{
    RQModel::updateWithPingResponse(vehicle);
    setLicensePlate(validatedString(vehicle, "licensePlate", className(), ""));
    setVehicleViewID(validatedInt64(vehicle, "vehicleViewId", className(), std::nullopt));
    setMake(validatedString(vehicle, "make", className(), std::nullopt));
    setExteriorColor(validatedString(vehicle, "exteriorColor", className(), ""));
    setModel(validatedString(vehicle, "model", className(), std::nullopt));
    setUUID(validatedString(vehicle, "uuid", className(), std::nullopt));
    setIdentifier(validatedString(vehicle, "id", className(), std::nullopt));

    // Starts as none and is filled only from a non-empty list, so a ping without usable photos
    // clears the earlier ones, and this parse never stores an empty list.
    std::optional<Images> pictures;
    if (const platform::Json* elements = validatedArray(vehicle, "pictureImages", className())) {
        auto images = RQModelsFromDictionaries<RQImage>(*elements, className(), "pictureImages");
        if (!images.empty())
            pictures = std::move(images);
    }
    // Runs after the ping's photos were read and replaces the whole list, so the sample is the
    // first image and thus the one pictureImageWithPreDownloadBlock asks for.
    if (RQDeveloperOverrides()->fakeVehiclePicture()) {
        // Shaped like a ping entry so that the sample goes through the same parsing as a real
        // photo.
        const platform::Json sample { { "width", 0 }, { "height", 0 }, { "url", kFakeVehiclePictureURL } };
        auto image = std::make_shared<RQImage>();
        image->updateWithPingResponse(&sample);
        pictures = Images { std::move(image) };
    }
    setPictureImages(std::move(pictures));

    // A report without a path (or with nothing usable in it) leaves the marker where it was going.
    if (const platform::Json* elements = validatedArray(vehicle, "vehiclePath", className())) {
        // The shift rule is fetched once for the whole list instead of once per point, which also
        // keeps all points of one path in the same coordinate system.
        auto points = RQModelsFromDictionaries<RQVehiclePathPoint>(
            *elements, className(), "vehiclePath", RQCoordinateShiftRule::current());
        if (!points.empty())
            setPathPoints(std::move(points));
    }

    if (const platform::Json* type = validatedDictionary(vehicle, "vehicleType", className())) {
        // Parses into a new object and then swaps it in; a holder of the earlier shared type keeps
        // seeing it unchanged.
        auto parsed = std::make_shared<RQVehicleType>();
        parsed->updateWithPingResponse(type);
        setType(std::move(parsed));
    }
}

} // namespace rider
