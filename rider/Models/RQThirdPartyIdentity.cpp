/*
 * Parses the type and token of a linked account from one JSON object and exposes both as model
 * properties. Both setters run inside one update level of the model.
 */
#include "rider/Models/RQThirdPartyIdentity.h"

#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

namespace rider {

RQThirdPartyIdentity::RQThirdPartyIdentity() = default;
RQThirdPartyIdentity::~RQThirdPartyIdentity() = default;

const platform::ModelClass& RQThirdPartyIdentity::staticModelClass()
{
    static const auto cls = classBuilder("RQThirdPartyIdentity")
                                .property("type", &RQThirdPartyIdentity::m_type)
                                .property("token", &RQThirdPartyIdentity::m_token)
                                .build();
    return *cls;
}

void RQThirdPartyIdentity::setType(std::optional<std::string> v) { setProperty(m_type, std::move(v)); }
void RQThirdPartyIdentity::setToken(std::optional<std::string> v) { setProperty(m_token, std::move(v)); }

void RQThirdPartyIdentity::updateWithPingResponse(const platform::Json* identity)
{
    // The level opened here spans the base parse and both setters, and endUpdates() must close it.
    // An early return added in between would leave it open.
    beginUpdates();
    RQModel::updateWithPingResponse(identity);
    // Each parse replaces both values, so a ping without a token drops the earlier token.
    setType(validatedString(identity, "type", className(), std::nullopt));
    setToken(validatedString(identity, "token", className(), std::nullopt));
    endUpdates();
}

} // namespace rider
