#pragma once

// A place: a coordinate with a type that says where it came from ("google" for a geocoder result,
// "manual" for a pin set on the map, "external" for a place handed in from outside), an optional
// structured address, a nickname and the identifiers of a search service. It parses itself from a
// ping or a search answer and writes itself in the one place format of the ping, which every
// request carrying a place (pickup, destination, searches) uses.
//
// The coordinate is in whichever system its creator used. A parse can move it into the map's
// system (RQShiftCoordinateIfNeeded); the ping format treats it as a map coordinate and moves it
// back, so the service always receives world geodetic coordinates:
//
//   auto pickup = std::make_shared<RQLocation>();
//   pickup->updateWithPingResponse(&place, /*convertToMapKit=*/true);  // for the map
//   service.send(pickup->pingFormattedLocation());                     // WGS-84 again
//
// Two places are equal when they lie at the same coordinate, whatever their names and addresses:
// replacing a place by another at the same spot is no change. Opens no update level. Main thread
// only.

#include "rider/Models/RQModel.h"

#include "platform/location/Forward.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQAddress;
class RQReverseGeocode;

class RQLocation : public platform::ModelBase<RQLocation, RQModel> {
public:
    using Text = std::optional<std::string>;

    RQLocation();
    ~RQLocation() override;

    static const platform::ModelClass& staticModelClass();

    // A place at `coordinate` (stored as doubles) of the given type, with or without an address.
    static std::shared_ptr<RQLocation> create(platform::Coordinate2D coordinate, Text type);
    static std::shared_ptr<RQLocation> create(
        platform::Coordinate2D coordinate, Text type, std::shared_ptr<RQAddress> address);

    // The place as the ping carries it: its identifiers and names as set, the coordinate moved back
    // to WGS-84 when the map's shift applies, and the address's components at the top level.
    platform::Json pingFormattedLocation() const;
    // Makes a geocoder result that names no precise place (a street, a city, a region, a postal
    // code) a pin: its address goes and its type becomes "manual".
    void makeAppropriateForDispatch();
    // Takes over the reverse geocode's type, identifier, address and nickname, and its coordinate
    // when it asks the pin to snap to it.
    void updateWithReverseGeocode(const RQReverseGeocode& reverseGeocode);
    // Whether the address is in the application's language.
    bool isLocalized() const;

    // Latitude and longitude, a missing number reading 0.
    platform::Coordinate2D locationCoordinate2D() const;
    // A platform location at that coordinate.
    platform::Location location() const;
    // The nickname, else the address's short text, else its long text (each when not empty), else
    // the nickname as it is. Observers hear "displayName" change with the nickname and the address.
    Text displayName() const;
    static std::vector<std::string> keyPathsForValuesAffectingDisplayName();

    // Parses a place of the ping or of a search answer without moving the coordinate.
    void updateWithPingResponse(const platform::Json* response) override;
    // The same; with `convertToMapKit` the parsed coordinate is moved into the map's system.
    void updateWithPingResponse(const platform::Json* response, bool convertToMapKit);

    // platform::Model: equal to a place of this class or a subclass at the same coordinate.
    bool isEqual(const platform::Model& other) const override;
    std::size_t hash() const override;

    const Text& identifier() const { return m_identifier; }
    void setIdentifier(Text);
    const Text& type() const { return m_type; }
    void setType(Text);
    const Text& nickname() const { return m_nickname; }
    void setNickname(Text);
    // Degrees.
    const std::optional<double>& latitude() const { return m_latitude; }
    void setLatitude(std::optional<double>);
    const std::optional<double>& longitude() const { return m_longitude; }
    void setLongitude(std::optional<double>);
    const std::shared_ptr<RQAddress>& address() const { return m_address; }
    void setAddress(std::shared_ptr<RQAddress>);
    // Written to the ping format when set; read-only.
    const Text& relevance() const { return m_relevance; }
    void setRelevance(Text);
    // The place's reference at its search service, and the kind of that reference.
    const Text& reference() const { return m_reference; }
    void setReference(Text);
    const Text& referenceType() const { return m_referenceType; }
    void setReferenceType(Text);
    // The first and second display lines.
    const Text& title() const { return m_title; }
    void setTitle(Text);
    const Text& subtitle() const { return m_subtitle; }
    void setSubtitle(Text);
    // The language code of the address texts.
    const Text& language() const { return m_language; }
    void setLanguage(Text);
    // Marks the user's own current position.
    bool isMyLocation() const { return m_isMyLocation; }
    void setIsMyLocation(bool);

protected:
    // platform::Model: only the type, names, coordinate and address.
    void encodeWithArchive(platform::Json& archive) const override;
    bool decodeFromArchive(const platform::Json& archive) override;

private:
    Text m_identifier;
    Text m_type;
    Text m_nickname;
    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    std::shared_ptr<RQAddress> m_address;
    Text m_relevance;
    Text m_reference;
    Text m_referenceType;
    Text m_title;
    Text m_subtitle;
    Text m_language;
    bool m_isMyLocation { false };
};

} // namespace rider
