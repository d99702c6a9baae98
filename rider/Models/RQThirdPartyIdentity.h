#pragma once

// An outside account linked to a person (a social network identity): its type and the token the
// service keeps for it, parsed from one entry of the person's "thirdPartyIdentities". Parsed by
// its holder; it announces nothing itself. Main thread only.

#include "rider/Models/RQModel.h"

#include <optional>
#include <string>

namespace rider {

class RQThirdPartyIdentity final : public platform::ModelBase<RQThirdPartyIdentity, RQModel> {
public:
    RQThirdPartyIdentity();
    ~RQThirdPartyIdentity() override;

    static const platform::ModelClass& staticModelClass();

    // Reads "type" and "token" as texts; none for either when missing or mistyped.
    void updateWithPingResponse(const platform::Json* identity) override;

    const std::optional<std::string>& type() const { return m_type; }
    void setType(std::optional<std::string>);
    const std::optional<std::string>& token() const { return m_token; }
    void setToken(std::optional<std::string>);

private:
    std::optional<std::string> m_type;
    std::optional<std::string> m_token;
};

} // namespace rider
