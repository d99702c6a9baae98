/*
 * Parses one party of a shared trip into four optional texts and posts a notification from the
 * entity when the parse ends. The picture address takes a longer path than the others: it is
 * validated as text, passed through pictureUrlJSONTransformer() and stored only if it parsed as a
 * URL. The setters run inside one beginUpdates()/endUpdates() pair, which hands the collected
 * changes to the notification.
 */
#include "rider/Models/RQDisplayEntity.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/DictionaryAdditions.h"

#include <optional>
#include <string>

namespace rider {

RQDisplayEntity::RQDisplayEntity() = default;
RQDisplayEntity::~RQDisplayEntity() = default;

const platform::ModelClass& RQDisplayEntity::staticModelClass()
{
    // Built on the first call and kept for the life of the process; the references returned point
    // into it.
    static const auto cls = classBuilder("RQDisplayEntity")
                                .property("type", &RQDisplayEntity::m_type)
                                .property("uuid", &RQDisplayEntity::m_uuid)
                                .property("title", &RQDisplayEntity::m_title)
                                .property("pictureUrl", &RQDisplayEntity::m_pictureUrl)
                                .build();
    return *cls;
}

std::shared_ptr<platform::ValueTransformer> RQDisplayEntity::pictureUrlJSONTransformer()
{
    static const auto transformer = platform::ValueTransformer::withForwardBlock(
        [](const platform::PropertyValue& value) -> platform::PropertyValue {
            const platform::Json* text = value.json();
            // A value without JSON, or JSON that isn't text, gives an empty value and leaves the
            // remembered address alone.
            if (!text || !text->is_string())
                return {};
            // Every answer of a ride names the same pictures again: the last address read is
            // not parsed anew.
            struct Parsed {
                std::string text;
                std::optional<std::string> url;
            };
            // One entry for each thread, so no lock is needed. It is shared by all entities on
            // that thread: the addresses A, A, B, A are parsed three times, as B pushes A out.
            thread_local std::optional<Parsed> last;
            // A reference into the caller's value, good only during this call, which is why Parsed
            // takes its own copy of the text.
            const auto& address = text->get_ref<const std::string&>();
            if (!last || last->text != address) {
                auto url = platform::Url::parse(address);
                // A failed parse is remembered too, with no url, so a repeated bad address costs
                // only the comparison.
                last = Parsed { address, url ? std::optional<std::string>(url->absoluteString()) : std::nullopt };
            }
            return last->url ? platform::PropertyValue(*last->url) : platform::PropertyValue();
        });
    return transformer;
}

void RQDisplayEntity::setType(std::optional<std::string> v) { setProperty(m_type, std::move(v)); }
void RQDisplayEntity::setUuid(std::optional<std::string> v) { setProperty(m_uuid, std::move(v)); }
void RQDisplayEntity::setTitle(std::optional<std::string> v) { setProperty(m_title, std::move(v)); }
void RQDisplayEntity::setPictureUrl(std::optional<std::string> v) { setProperty(m_pictureUrl, std::move(v)); }

// The base's parse runs inside this update level, so the two calls must stay paired around it and
// the setters.
void RQDisplayEntity::updateWithPingResponse(const platform::Json* entity)
{
    beginUpdates();
    RQModel::updateWithPingResponse(entity);
    setType(validatedString(entity, "type", className(), std::nullopt));
    setUuid(validatedString(entity, "uuid", className(), std::nullopt));
    setTitle(validatedString(entity, "title", className(), std::nullopt));
    // Starts as none, so a missing "pictureUrl" or one that doesn't parse clears the earlier
    // address instead of keeping it.
    std::optional<std::string> pictureUrl;
    if (auto text = validatedString(entity, "pictureUrl", className(), std::nullopt)) {
        const auto transformed = pictureUrlJSONTransformer()->transformedValue(platform::PropertyValue(*text));
        if (const platform::Json* url = transformed.json(); url && url->is_string())
            pictureUrl = url->get<std::string>();
    }
    setPictureUrl(std::move(pictureUrl));
    // The block takes the model as a parameter and captures nothing, so it holds no pointer to the
    // entity.
    endUpdates([](RQModel& model, const RQChangeMap& changes) {
        postChangeNotification(model, kEntityPropChangedNotification, kEntityPropChangedKey,
            NotificationSender::Model, changes);
    });
}

} // namespace rider
