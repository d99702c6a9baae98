/*
 * Fills a product's tagline from JSON through its own setters. Each setter hands its value to
 * setProperty, and a parse brackets them with beginUpdates and endUpdates, so both texts are
 * handled as one update with one change block.
 */
#include "rider/Models/Request/RQVehicleViewTagline.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

namespace rider {

RQVehicleViewTagline::RQVehicleViewTagline() = default;
RQVehicleViewTagline::~RQVehicleViewTagline() = default;

const platform::ModelClass& RQVehicleViewTagline::staticModelClass()
{
    static const auto cls = classBuilder("RQVehicleViewTagline")
                                .property("title", &RQVehicleViewTagline::m_title)
                                .property("detail", &RQVehicleViewTagline::m_detail)
                                .build();
    return *cls;
}

void RQVehicleViewTagline::setTitle(std::optional<std::string> v) { setProperty(m_title, std::move(v)); }
void RQVehicleViewTagline::setDetail(std::optional<std::string> v) { setProperty(m_detail, std::move(v)); }

void RQVehicleViewTagline::updateWithPingResponse(const platform::Json* tagline)
{
    beginUpdates();
    RQModel::updateWithPingResponse(tagline);
    // A missing key or a value that is no text becomes nullopt and is still passed to the setter,
    // so a response without "detail" clears an earlier detail instead of keeping it.
    setTitle(validatedString(tagline, "title", className(), std::nullopt));
    setDetail(validatedString(tagline, "detail", className(), std::nullopt));
    endUpdates(standardChangeBlock(
        kVehicleViewTaglinePropChangedNotification, kVehicleViewTaglinePropChangedKey, NotificationSender::Model));
}

} // namespace rider
