/*
 * Fills one feedback choice from its JSON dictionary. A parse runs the base class first and then
 * calls all three setters whatever the dictionary holds, so a field that is absent this time
 * replaces the earlier value with its default instead of leaving it in place.
 */
#include "rider/Models/Trip/RQFeedbackType.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQImage.h"
#include "rider/Models/RQModelLists.h"

namespace rider {

RQFeedbackType::RQFeedbackType() = default;
RQFeedbackType::~RQFeedbackType() = default;

const platform::ModelClass& RQFeedbackType::staticModelClass()
{
    static const auto cls = classBuilder("RQFeedbackType")
                                .property("identifier", &RQFeedbackType::m_identifier)
                                .property("feedbackDescription", &RQFeedbackType::m_feedbackDescription)
                                .property("images", &RQFeedbackType::m_images)
                                .build();
    return *cls;
}

void RQFeedbackType::setIdentifier(std::optional<std::int64_t> v) { setProperty(m_identifier, v); }
void RQFeedbackType::setFeedbackDescription(std::string v) { setProperty(m_feedbackDescription, std::move(v)); }
void RQFeedbackType::setImages(std::optional<Images> v) { setProperty(m_images, std::move(v)); }

void RQFeedbackType::updateWithPingResponse(const platform::Json* feedbackType)
{
    RQModel::updateWithPingResponse(feedbackType);
    const auto cls = className();
    setIdentifier(validatedInt64(feedbackType, "id", cls, std::nullopt));
    // validatedString returns an optional even when given a default, so value_or supplies the
    // plain string the member needs.
    setFeedbackDescription(validatedString(feedbackType, "description", cls, "").value_or(""));
    // Starts without a value and is filled only by a non-empty result. A list whose elements give
    // no picture therefore ends as nullopt too, and readers never meet an empty list set by a
    // parse.
    std::optional<Images> images;
    if (const platform::Json* elements = validatedArray(feedbackType, "images", cls)) {
        auto parsed = RQModelsFromDictionaries<RQImage>(*elements, cls, "images");
        if (!parsed.empty())
            images = std::move(parsed);
    }
    setImages(std::move(images));
}

} // namespace rider
