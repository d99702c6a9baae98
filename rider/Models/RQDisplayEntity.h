#pragma once

// One party of a shared trip (the rider, another rider), as the trip's "entities" map holds it
// under the id the legs refer to. Every parse posts "entity-prop-changed-notif" from the entity,
// also when nothing changed. Main thread only.

#include "rider/Models/RQModel.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kEntityPropChangedNotification = "entity-prop-changed-notif";
inline constexpr const char* kEntityPropChangedKey = "entity-prop-changed-key";

class RQDisplayEntity final : public platform::ModelBase<RQDisplayEntity, RQModel> {
public:
    RQDisplayEntity();
    ~RQDisplayEntity() override;

    static const platform::ModelClass& staticModelClass();

    // A text that is an absolute URL stays as it is; anything else gives none.
    static std::shared_ptr<platform::ValueTransformer> pictureUrlJSONTransformer();

    // "type", "uuid", "title" and "pictureUrl"; none clears them.
    void updateWithPingResponse(const platform::Json* entity) override;

    // The kind of party.
    const std::optional<std::string>& type() const { return m_type; }
    void setType(std::optional<std::string>);
    // The party's user uuid.
    const std::optional<std::string>& uuid() const { return m_uuid; }
    void setUuid(std::optional<std::string>);
    // The name shown.
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string>);
    // An absolute URL.
    const std::optional<std::string>& pictureUrl() const { return m_pictureUrl; }
    void setPictureUrl(std::optional<std::string>);

private:
    std::optional<std::string> m_type;
    std::optional<std::string> m_uuid;
    std::optional<std::string> m_title;
    std::optional<std::string> m_pictureUrl;
};

} // namespace rider
