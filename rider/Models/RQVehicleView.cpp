/*
 * Fills a vehicle view from one ping dictionary and answers questions about its surge.
 * updateWithPingResponse reads the plain fields, folds the route line words into one number,
 * settles how the destination is entered, and then takes the surge and the images. The two
 * transformers hold the word tables and are read through RQMappedNumber, so an unknown word counts
 * as 0 and does not stop the parse. Both image lists pass through processImages.
 */
#include "rider/Models/RQVehicleView.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQModelLists.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQValueMapping.h"

namespace rider {

RQVehicleView::RQVehicleView() = default;
RQVehicleView::~RQVehicleView() = default;

const platform::ModelClass& RQVehicleView::staticModelClass()
{
    static const auto cls = classBuilder("RQVehicleView")
                                .property("shortDescription", &RQVehicleView::m_shortDescription)
                                .property("uuid", &RQVehicleView::m_uuid)
                                .property("identifier", &RQVehicleView::m_identifier)
                                .property("surge", &RQVehicleView::m_surge)
                                .property("capacity", &RQVehicleView::m_capacity)
                                .property("mapImages", &RQVehicleView::m_mapImages)
                                .property("monoImages", &RQVehicleView::m_monoImages)
                                .property("routeLineDisplayOptions", &RQVehicleView::m_routeLineDisplayOptions)
                                .property("destinationEntryType", &RQVehicleView::m_destinationEntryType)
                                .build();
    return *cls;
}

void RQVehicleView::setShortDescription(std::optional<std::string> v) { setProperty(m_shortDescription, std::move(v)); }
void RQVehicleView::setUuid(std::optional<std::string> v) { setProperty(m_uuid, std::move(v)); }
void RQVehicleView::setIdentifier(std::optional<platform::Json> v) { setProperty(m_identifier, std::move(v)); }
void RQVehicleView::setSurge(std::shared_ptr<RQSurge> v) { setProperty(m_surge, std::move(v)); }
void RQVehicleView::setCapacity(std::optional<std::int64_t> v) { setProperty(m_capacity, v); }
void RQVehicleView::setMapImages(std::optional<Images> v) { setProperty(m_mapImages, std::move(v)); }
void RQVehicleView::setMonoImages(std::optional<Images> v) { setProperty(m_monoImages, std::move(v)); }
void RQVehicleView::setRouteLineDisplayOptions(std::uint64_t v) { setProperty(m_routeLineDisplayOptions, v); }
void RQVehicleView::setDestinationEntryType(std::uint64_t v) { setProperty(m_destinationEntryType, v); }

std::shared_ptr<platform::ValueTransformer> RQVehicleView::routeLineDisplayOptionsJSONTransformer()
{
    // updateWithPingResponse combines these values with OR, so a new entry needs a bit of its own.
    // Null stands for no option.
    static const auto transformer = platform::ValueTransformer::valueMapping({
        { platform::Json(nullptr), 0 },
        { "WaitingForPickupHidden", kRQRouteLineDisplayWaitingForPickupHidden },
        { "OnTripHidden", kRQRouteLineDisplayOnTripHidden },
    });
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQVehicleView::destinationEntryTypeJSONTransformer()
{
    // One word applies at a time here, so the values are alternatives and are not combined.
    // "optional" and "requiredNotEditable" must stay in the table, because updateWithPingResponse
    // falls back on these words when the ping has no "destinationEntry".
    static const auto transformer = platform::ValueTransformer::valueMapping({
        { "optional", kRQDestinationEntryOptional },
        { "requiredNotEditable", kRQDestinationEntryRequiredNotEditable },
        { "hidden", kRQDestinationEntryHidden },
    });
    return transformer;
}

// Needs a surge that has a multiplier above 1. A multiplier of 1.00000001 rounds to 1.0f in single
// precision and therefore does not count as surging.
bool RQVehicleView::isSurging() const
{
    // Compared in single precision, as the surge screens compare it.
    return m_surge && m_surge->multiplier() && static_cast<float>(*m_surge->multiplier()) > 1.0f;
}

std::optional<std::string> RQVehicleView::getPercentageSavingsVsTaxiString() const
{
    if (m_uuid != kRQSavingsVsTaxiVehicleViewUUID || !isSurging())
        return std::nullopt;
    // isSurging() has established that the surge and its multiplier exist, so that test has to
    // stay ahead of this dereference.
    const float multiplier = static_cast<float>(*m_surge->multiplier());
    // The bands are tested in rising order and include their upper ends: 1.25 gives "39%", 1.3
    // gives "27%", 1.75 gives "14%", and 2.0 falls through to none. Reordering the tests would let
    // a wider band catch the smaller multipliers.
    if (multiplier <= 1.25f)
        return "39%";
    if (multiplier <= 1.5f)
        return "27%";
    if (multiplier <= 1.75f)
        return "14%";
    return std::nullopt;
}

void RQVehicleView::mapImageWithPreDownloadBlock(
    RQImage::PreDownloadBlock preDownload, RQImage::SuccessBlock success, RQImage::FailureBlock failure) const
{
    RQImage::requestFirstImage(m_mapImages, std::move(preDownload), std::move(success), std::move(failure));
}

void RQVehicleView::monoImageWithPreDownloadBlock(
    RQImage::PreDownloadBlock preDownload, RQImage::SuccessBlock success, RQImage::FailureBlock failure) const
{
    RQImage::requestFirstImage(m_monoImages, std::move(preDownload), std::move(success), std::move(failure));
}

std::optional<RQVehicleView::Images> RQVehicleView::processImages(
    const platform::Json* vehicleView, const char* key) const
{
    // A missing array and an array without a usable image both end as none, so after a parse an
    // image property holds either none or at least one image.
    const platform::Json* elements = validatedArray(vehicleView, key, className());
    if (!elements)
        return std::nullopt;
    auto images = RQModelsFromDictionaries<RQImage>(*elements, className(), key);
    if (images.empty())
        return std::nullopt;
    return images;
}

void RQVehicleView::updateWithPingResponse(const platform::Json* vehicleView)
{
    RQModel::updateWithPingResponse(vehicleView);
    setUuid(validatedString(vehicleView, "uuid", className(), std::nullopt));
    setIdentifier(validatedId(vehicleView, className()));
    setShortDescription(validatedString(vehicleView, "description", className(), ""));
    setCapacity(validatedInt64(vehicleView, "capacity", className(), std::nullopt));

    // Starts from 0, so a ping without the list clears earlier options. Each name adds its bits,
    // an unknown name adds nothing, and a repeated one changes nothing: "OnTripHidden" twice gives
    // the same number as once.
    std::uint64_t routeLineOptions = 0;
    if (const platform::Json* names = validatedArray(vehicleView, "routeLineDisplay", className())) {
        for (const auto& name : *names)
            routeLineOptions |= RQMappedNumber(*routeLineDisplayOptionsJSONTransformer(), name);
    }
    setRouteLineDisplayOptions(routeLineOptions);

    // Older services only say whether a destination is required.
    auto entry = validatedString(vehicleView, "destinationEntry", className(), std::nullopt);
    // The flag is asked only when there is no word. A word that was sent but is not in the table
    // is not replaced by the flag and maps to 0. After this block entry holds a value in either
    // case, which the dereference below needs.
    if (!entry) {
        const bool required = validatedBool(vehicleView, "isDestinationRequired", className(), false).value_or(false);
        entry = required ? "requiredNotEditable" : "optional";
    }
    setDestinationEntryType(RQMappedNumber(*destinationEntryTypeJSONTransformer(), platform::Json(*entry)));

    const platform::Json* surge = validatedDictionary(vehicleView, "surge", className());
    // With no surge dictionary, or with the override on, setSurge is not called and the property
    // keeps what it held before this parse.
    if (surge && !RQDeveloperOverrides()->enableAllCarTypesAndDisableSurge()) {
        auto parsed = RQSurgeRiderCreate();
        // The new surge is filled before it is stored, so the property goes from the earlier surge
        // straight to a fully read one.
        parsed->updateWithPingResponse(surge);
        setSurge(std::move(parsed));
    }

    setMapImages(processImages(vehicleView, "mapImages"));
    setMonoImages(processImages(vehicleView, "monoImages"));
}

} // namespace rider
