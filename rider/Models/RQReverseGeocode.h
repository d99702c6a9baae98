#pragma once

// The service's answer for a coordinate: the place there (its address, identifier, type and
// nickname) and whether the pin should move to it. A place takes it over with
// RQLocation::updateWithReverseGeocode. Opens no update level. Main thread only.

#include "rider/Models/RQModel.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQAddress;

class RQReverseGeocode final : public platform::ModelBase<RQReverseGeocode, RQModel> {
public:
    using Text = std::optional<std::string>;

    RQReverseGeocode();
    ~RQReverseGeocode() override;

    static const platform::ModelClass& staticModelClass();

    // The address comes in the pre-formatted form ("short" and "long") for the type
    // "geocodmanual", in the geocoder's component form otherwise.
    void updateWithPingResponse(const platform::Json* response) override;

    const std::shared_ptr<RQAddress>& address() const { return m_address; }
    void setAddress(std::shared_ptr<RQAddress>);
    // "id": a text, or a number given as its decimal text.
    const Text& identifier() const { return m_identifier; }
    void setIdentifier(Text);
    const std::optional<double>& latitude() const { return m_latitude; }
    void setLatitude(std::optional<double>);
    const std::optional<double>& longitude() const { return m_longitude; }
    void setLongitude(std::optional<double>);
    // The pin should move to this coordinate.
    bool snapToLocation() const { return m_snapToLocation; }
    void setSnapToLocation(bool);
    const Text& type() const { return m_type; }
    void setType(Text);
    const Text& nickname() const { return m_nickname; }
    void setNickname(Text);

private:
    std::shared_ptr<RQAddress> m_address;
    Text m_identifier;
    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    bool m_snapToLocation { false };
    Text m_type;
    Text m_nickname;
};

} // namespace rider
