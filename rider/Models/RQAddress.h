#pragma once

// A structured postal address and the rules that turn it into one-line texts. It is parsed from a
// geocoder result ("address_components", "formatted_address", "types") or from the service's
// pre-formatted form ("short" and "long"), and written back in the component form inside a place
// of the ping. Opens no update level: a change shows as a change of the place that holds it.
// Main thread only.
//
//   auto address = std::make_shared<RQAddress>();
//   address->updateWithPingResponse(&geocoderResult);
//   address->formatted();        // "1455 Market St, San Francisco" for an American address
//   address->shortFormatted();   // "1455 Market St"

#include "rider/Models/RQModel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

class RQAddress final : public platform::ModelBase<RQAddress, RQModel> {
public:
    using Text = std::optional<std::string>;

    RQAddress();
    ~RQAddress() override;

    static const platform::ModelClass& staticModelClass();

    // Geocoder result types that are no acceptable pickup address ("route").
    static const std::vector<std::string>& pickupFilterOutGoogleTypes();
    // Geocoder result types that are no acceptable destination (regions and countries).
    static const std::vector<std::string>& destinationFilterOutGoogleTypes();

    // The short one-line text: the service's own when it gave one, else worked out from the
    // formatted address (the part naming the street, or the whole without city, state, country and
    // postal code), else the long text. Kept until the next parse.
    Text shortFormatted() const;
    // The long one-line text: the service's own when it gave one, else the formatted address, or
    // "<number> <route>, <city>" for an American street address. Kept until the next parse.
    Text formatted() const;
    // Whether `keyword` occurs, without regard to case, in the address's parts (street number,
    // route, city, state, country, postal code, formatted address) joined by spaces. An empty
    // keyword occurs nowhere.
    bool containsKeyworkSubstring(std::string_view keyword) const;
    // The address in the geocoder's component form, as places carry it in the ping.
    platform::Json pingFormattedAddress() const;

    // Parses the component form.
    void updateWithPingResponse(const platform::Json* response) override;
    // Parses the pre-formatted form ("short" and "long") when `fromGeocod`, else the component form.
    void updateWithPingResponse(const platform::Json* response, bool fromGeocod);

    // "USA" for the usual names of the United States ("us", "usa", "united states", "united
    // states of america", in any case of letters); any other text unchanged.
    static std::string formatCountryName(const std::string& country);

    const Text& streetNumber() const { return m_streetNumber; }
    void setStreetNumber(Text);
    const Text& route() const { return m_route; }
    void setRoute(Text);
    const Text& city() const { return m_city; }
    void setCity(Text);
    // The state or region, short ("CA") and long ("California").
    const Text& state() const { return m_state; }
    void setState(Text);
    const Text& longState() const { return m_longState; }
    void setLongState(Text);
    // The country, short and normalised ("USA", "FR"), and long ("France").
    const Text& country() const { return m_country; }
    void setCountry(Text);
    const Text& longCountry() const { return m_longCountry; }
    void setLongCountry(Text);
    const Text& postalCode() const { return m_postalCode; }
    void setPostalCode(Text);
    // The whole address as the geocoder wrote it.
    const Text& formattedCode() const { return m_formattedCode; }
    void setFormattedCode(Text);
    // The geocoder's types of the whole result.
    const std::optional<std::vector<std::string>>& googleTypes() const { return m_googleTypes; }
    void setGoogleTypes(std::optional<std::vector<std::string>>);
    // Forces the American street form of formatted() whatever the country.
    bool useAmericanFormatting() const { return m_useAmericanFormatting; }
    void setUseAmericanFormatting(bool);
    // The service's pre-formatted texts.
    const Text& shortGeocodFormatted() const { return m_shortGeocodFormatted; }
    void setShortGeocodFormatted(Text);
    const Text& longGeocodFormatted() const { return m_longGeocodFormatted; }
    void setLongGeocodFormatted(Text);
    // The texts given with the components ("address" and "formattedAddress").
    const Text& shortFormattedString() const { return m_shortFormattedString; }
    void setShortFormattedString(Text);
    const Text& longFormattedString() const { return m_longFormattedString; }
    void setLongFormattedString(Text);

protected:
    // platform::Model: only the street, city, state, country, postal code and formatted address.
    void encodeWithArchive(platform::Json& archive) const override;
    bool decodeFromArchive(const platform::Json& archive) override;

private:
    void clearCache();
    void parseComponents(const platform::Json* response);

    Text m_streetNumber;
    Text m_route;
    Text m_city;
    Text m_state;
    Text m_longState;
    Text m_country;
    Text m_longCountry;
    Text m_postalCode;
    Text m_formattedCode;
    std::optional<std::vector<std::string>> m_googleTypes;
    bool m_useAmericanFormatting { false };
    Text m_shortGeocodFormatted;
    Text m_longGeocodFormatted;
    Text m_shortFormattedString;
    Text m_longFormattedString;

    // Worked out on first use and emptied by every parse (the setters leave them alone).
    mutable Text m_cachedShortFormatted;
    mutable Text m_cachedFormatted;
    mutable Text m_cachedKeywordSearchText;
};

} // namespace rider
