/*
 * Holds an address in parts, fills it from ping or geocoder responses and derives display and
 * search texts from it. Ready-made texts win over derived ones: shortFormatted() and formatted()
 * first return a geocoder text, then one sent by the service, and only then build their own.
 * Derived texts are kept in caches that const methods fill on demand, and updateWithPingResponse()
 * empties them before it reads new values. pingFormattedAddress() writes the parts back in the
 * shape that parseComponents() reads.
 */
#include "rider/Models/RQAddress.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

#include <algorithm>
#include <array>

namespace rider {

namespace {

// Encoding and decoding share this list, so both cover the same properties. The long names of
// state and country, the types and the ready-made texts are not in it and do not travel with an
// archive.
constexpr std::array kArchiveKeys { "streetNumber", "route", "city", "state", "country", "postalCode",
    "formattedCode" };

// Treats an unset text and an empty one alike, which most of the formatting below relies on.
bool isNonEmpty(const RQAddress::Text& text)
{
    return text && !text->empty();
}

// Whether `needle` occurs in `haystack` without regard to case (Unicode case folding). The empty
// text occurs nowhere, as the platform's text search has it.
bool containsWithoutRegardToCase(std::string_view haystack, std::string_view needle)
{
    // An empty pattern would match at the start of any text, so without this test an empty keyword
    // would find every address.
    if (needle.empty())
        return false;
    using Options = platform::RegularExpression::Options;
    // The needle is taken literally, so a dot or bracket in a street name stands for itself. If no
    // expression can be made from it, the answer is false.
    auto literal = platform::RegularExpression::create(
        needle, Options::CaseInsensitive | Options::IgnoreMetacharacters);
    return literal && literal->firstMatch(haystack).has_value();
}

void removeOccurrences(std::string& text, const RQAddress::Text& part)
{
    // Also keeps the loop below finite: an empty part would be found again at the same position
    // forever, since erasing it removes nothing.
    if (!isNonEmpty(part))
        return;
    // The search goes on at the position of the removal, because the following text has moved
    // there: taking "ab" out of "ababc" finds it at 0 twice and leaves "c".
    for (auto at = text.find(*part); at != std::string::npos; at = text.find(*part, at))
        text.erase(at, part->size());
}

// The formatted address without the city, state, country and postal code, and without the commas
// and spaces their removal leaves behind.
std::string withoutRegionParts(std::string text, const RQAddress& address)
{
    // The long names are used because they are the forms to be cut out of the formatted address.
    // Each part is removed wherever it occurs, and an unset or empty part is skipped.
    removeOccurrences(text, address.longCountry());
    removeOccurrences(text, address.longState());
    removeOccurrences(text, address.city());
    removeOccurrences(text, address.postalCode());
    static const auto commaRuns = *platform::RegularExpression::create("( *,+ *)+");
    static const auto spaceRuns = *platform::RegularExpression::create(" +");
    static const auto edges = *platform::RegularExpression::create("(^( +|,+)+|( +|,+)+$)");
    // The three steps depend on their order. "1 Main St, Springfield, Illinois 62701, United
    // States" has become "1 Main St, ,  , " by now; the commas and spaces collapse to "1 Main St,
    // ", and the last step trims the end to "1 Main St". Trimming first would not join the
    // separators left in the middle of a text.
    text = commaRuns.stringByReplacingMatches(text, ", ");
    text = spaceRuns.stringByReplacingMatches(text, " ");
    return edges.stringByReplacingMatches(text, "");
}

bool hasType(const platform::Json& types, std::string_view type)
{
    // is_string() is asked first because get_ref() needs a text; elements of another kind simply
    // do not match.
    return std::any_of(types.begin(), types.end(),
        [&](const platform::Json& t) { return t.is_string() && t.get_ref<const std::string&>() == type; });
}

} // namespace

RQAddress::RQAddress() = default;
RQAddress::~RQAddress() = default;

const platform::ModelClass& RQAddress::staticModelClass()
{
    // The cached texts are not registered as properties, since they are derived from the ones
    // listed here.
    static const auto cls = classBuilder("RQAddress")
                                .property("streetNumber", &RQAddress::m_streetNumber)
                                .property("route", &RQAddress::m_route)
                                .property("city", &RQAddress::m_city)
                                .property("state", &RQAddress::m_state)
                                .property("longState", &RQAddress::m_longState)
                                .property("country", &RQAddress::m_country)
                                .property("longCountry", &RQAddress::m_longCountry)
                                .property("postalCode", &RQAddress::m_postalCode)
                                .property("formattedCode", &RQAddress::m_formattedCode)
                                .property("googleTypes", &RQAddress::m_googleTypes)
                                .property("useAmericanFormatting", &RQAddress::m_useAmericanFormatting)
                                .property("shortGeocodFormatted", &RQAddress::m_shortGeocodFormatted)
                                .property("longGeocodFormatted", &RQAddress::m_longGeocodFormatted)
                                .property("shortFormattedString", &RQAddress::m_shortFormattedString)
                                .property("longFormattedString", &RQAddress::m_longFormattedString)
                                .build();
    return *cls;
}

const std::vector<std::string>& RQAddress::pickupFilterOutGoogleTypes()
{
    static const std::vector<std::string> types { "route" };
    return types;
}

const std::vector<std::string>& RQAddress::destinationFilterOutGoogleTypes()
{
    static const std::vector<std::string> types { "administrative_area_level_1",
        "administrative_area_level_2", "country" };
    return types;
}

// Tries the sources from the most to the least specific and returns the first that is set. A
// ready-made text is returned even when it is empty; only the derived candidates further down must
// be non-empty to be accepted.
RQAddress::Text RQAddress::shortFormatted() const
{
    if (m_shortGeocodFormatted)
        return m_shortGeocodFormatted;
    if (m_shortFormattedString)
        return m_shortFormattedString;
    if (m_cachedShortFormatted)
        return m_cachedShortFormatted;

    const Text& formattedText = m_formattedCode;
    // Without a comma there are no parts to choose from, and both fields must be set because the
    // loop dereferences them. An empty one matches no part, so the fallbacks below take over.
    if (formattedText && formattedText->find(',') != std::string::npos && m_streetNumber && m_route) {
        // The part of the address that names the street, as the geocoder wrote it.
        std::string_view rest = *formattedText;
        // Goes through the parts between commas from the left and takes the first that holds both
        // number and route. For "1 Main St, Springfield" with "1" and "Main St" this is "1 Main
        // St".
        while (!m_cachedShortFormatted) {
            const auto comma = rest.find(',');
            const std::string_view part = rest.substr(0, comma);
            if (containsWithoutRegardToCase(part, *m_streetNumber)
                && containsWithoutRegardToCase(part, *m_route))
                m_cachedShortFormatted = std::string(part);
            // The last part has no comma after it. Without this exit, npos + 1 would wrap to 0,
            // nothing would be cut off and the loop would test the same part forever.
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    // Reached when no part named the street, for instance for a place without a street number.
    if (!isNonEmpty(m_cachedShortFormatted) && formattedText)
        m_cachedShortFormatted = withoutRegionParts(*formattedText, *this);
    // Removing the region can leave nothing: "Springfield" with the city "Springfield" becomes
    // empty, and the full text is used instead. If that is unset too, the cache stays unset and
    // the next call tries again.
    if (!isNonEmpty(m_cachedShortFormatted))
        m_cachedShortFormatted = formatted();
    return m_cachedShortFormatted;
}

RQAddress::Text RQAddress::formatted() const
{
    if (m_longGeocodFormatted)
        return m_longGeocodFormatted;
    if (m_longFormattedString)
        return m_longFormattedString;
    if (m_cachedFormatted)
        return m_cachedFormatted;

    // The service's own text is the default; it is replaced below only when number and route are
    // both known and the American order applies.
    m_cachedFormatted = m_formattedCode;
    // The comparison works for parsed addresses because formatCountryName() has turned "US" and
    // its variants into "USA".
    if (isNonEmpty(m_streetNumber) && isNonEmpty(m_route)
        && (m_country == "USA" || m_useAmericanFormatting)) {
        std::string street = *m_streetNumber + " " + *m_route;
        // "1", "Main St" and "Springfield" give "1 Main St, Springfield"; without a city the
        // result is "1 Main St".
        m_cachedFormatted = isNonEmpty(m_city) ? street + ", " + *m_city : street;
    }
    return m_cachedFormatted;
}

bool RQAddress::containsKeyworkSubstring(std::string_view keyword) const
{
    // The joined text is built once and kept even when it is empty, so an address without parts is
    // not joined again at each search.
    if (!m_cachedKeywordSearchText) {
        // Missing parts are left out: writing a placeholder for them would let it be found.
        std::string text;
        for (const Text* part :
            { &m_streetNumber, &m_route, &m_city, &m_state, &m_country, &m_postalCode, &m_formattedCode }) {
            if (!isNonEmpty(*part))
                continue;
            // Separates the parts by a single space, so a keyword may span neighbours: "1 main" is
            // found in the number "1" followed by the route "Main St".
            if (!text.empty())
                text += ' ';
            text += **part;
        }
        m_cachedKeywordSearchText = std::move(text);
    }
    return containsWithoutRegardToCase(*m_cachedKeywordSearchText, keyword);
}

// Leaves out whatever is unset or empty, down to an empty object for an empty address. The state
// is written in its short form as "long_name" and without "short_name", so parseComponents() would
// read "CA" back as both the short and the long state.
platform::Json RQAddress::pingFormattedAddress() const
{
    platform::Json address = platform::Json::object();
    if (isNonEmpty(m_formattedCode))
        address["formatted_address"] = *m_formattedCode;
    const std::pair<const Text*, const char*> parts[] = {
        { &m_streetNumber, "street_number" },
        { &m_route, "route" },
        { &m_city, "locality" },
        { &m_state, "administrative_area_level_1" },
        { &m_country, "country" },
        { &m_postalCode, "postal_code" },
    };
    platform::Json components = platform::Json::array();
    for (const auto& [value, type] : parts) {
        // Gives, for example, {"long_name": "Springfield", "types": ["locality"]}. The type is
        // wrapped in an explicit array because the reader looks for a list.
        if (isNonEmpty(*value))
            components.push_back({ { "long_name", **value }, { "types", platform::Json::array({ type }) } });
    }
    // The key is omitted rather than sent with an empty list.
    if (!components.empty())
        address["address_components"] = std::move(components);
    return address;
}

void RQAddress::updateWithPingResponse(const platform::Json* response)
{
    updateWithPingResponse(response, false);
}

// Reads two shapes of response. A geocoder answer brings only a long and a short text, while any
// other response brings components, types and the service's own texts.
void RQAddress::updateWithPingResponse(const platform::Json* response, bool fromGeocod)
{
    // The cached texts were made from the values about to be replaced; if kept, the formatting and
    // search methods would go on answering for the old address.
    clearCache();
    RQModel::updateWithPingResponse(response);
    // The early return leaves the parts and types from an earlier response in place; only the two
    // texts that take precedence in formatted() and shortFormatted() are assigned.
    if (fromGeocod) {
        setLongGeocodFormatted(validatedString(response, "long", className(), std::nullopt));
        setShortGeocodFormatted(validatedString(response, "short", className(), std::nullopt));
        return;
    }
    parseComponents(response);
    setFormattedCode(validatedString(response, "formatted_address", className(), std::nullopt));
    const platform::Json* types = validatedArray(response, "types", className());
    // Keeps two cases apart: no list leaves this unset, while a list without texts gives an empty
    // vector. ["route", 7] becomes just "route".
    std::optional<std::vector<std::string>> typeTexts;
    if (types) {
        // Only the texts of the list: a type of another kind names nothing.
        typeTexts.emplace();
        for (const auto& type : *types) {
            if (type.is_string())
                typeTexts->push_back(type.get<std::string>());
        }
    }
    setGoogleTypes(std::move(typeTexts));
    setShortFormattedString(validatedString(response, "address", className(), std::nullopt));
    setLongFormattedString(validatedString(response, "formattedAddress", className(), std::nullopt));
}

// Sorts each component into at most one field by its types. Fields for which the response has no
// component keep their value, and without a component list nothing changes at all.
void RQAddress::parseComponents(const platform::Json* response)
{
    const platform::Json* components = validatedArray(response, "address_components", className());
    if (!components)
        return;
    for (const auto& component : *components) {
        // A component that is no dictionary, or has no list of types, says nothing usable.
        const platform::Json* types = validatedArray(&component, "types", className());
        if (!types || types->empty())
            continue;
        // Both lookups are lambdas, so a name is read only in a branch that uses it.
        const auto longName
            = [&] { return validatedString(&component, "long_name", className(), std::nullopt); };
        // Prefers a non-empty short name, then a non-empty long name, and is otherwise unset, so
        // an empty text never becomes the state or country.
        const auto shortForm = [&]() -> Text {
            if (auto shortName = validatedString(&component, "short_name", className(), std::nullopt);
                isNonEmpty(shortName))
                return shortName;
            if (auto name = longName(); isNonEmpty(name))
                return name;
            return std::nullopt;
        };
        // The first matching branch wins, so a component with several types is used once, and the
        // order of the tests decides for which field.
        if (hasType(*types, "street_number")) {
            setStreetNumber(longName());
        } else if (hasType(*types, "route")) {
            setRoute(longName());
        } else if (hasType(*types, "locality")) {
            // A locality always sets the city, even over one taken from a sublocality before it.
            setCity(longName());
        } else if (hasType(*types, "sublocality") && !m_city) {
            // Only fills a gap, which makes the order of the components irrelevant: "Brooklyn" as
            // sublocality and "New York" as locality end as "New York" whichever comes first.
            setCity(longName());
        } else if (hasType(*types, "administrative_area_level_1")) {
            // Both forms are kept for different uses: "CA" goes into the search text and the ping,
            // while "California" is what shortFormatted() cuts out of the formatted address.
            setLongState(longName());
            setState(shortForm());
        } else if (hasType(*types, "country")) {
            auto country = shortForm();
            // The short form is normalized for the comparison in formatted(); the long name next
            // to it stays as sent, so that it can still be found in the formatted address.
            setCountry(country ? std::optional(formatCountryName(*country)) : std::nullopt);
            setLongCountry(longName());
        } else if (hasType(*types, "postal_code")) {
            setPostalCode(longName());
        }
    }
}

std::string RQAddress::formatCountryName(const std::string& country)
{
    // Compared letter by letter in ASCII: a locale's rules could turn the "I" of "UNITED" into
    // another letter.
    const std::string lower = platform::asciiLowercase(country);
    // Four spellings, in any letter case, become "USA"; any other country comes back exactly as
    // given, so "Canada" stays "Canada".
    if (lower == "us" || lower == "usa" || lower == "united states" || lower == "united states of america")
        return "USA";
    return country;
}

// Every derived text has to be reset here; a new cache left out would outlive the next response.
void RQAddress::clearCache()
{
    m_cachedShortFormatted.reset();
    m_cachedFormatted.reset();
    m_cachedKeywordSearchText.reset();
}

void RQAddress::encodeWithArchive(platform::Json& archive) const
{
    for (const char* key : kArchiveKeys)
        encodePropertyForKey(archive, key);
}

bool RQAddress::decodeFromArchive(const platform::Json& archive)
{
    // Stops at the first key that cannot be decoded. The keys before it have then already been
    // applied, so after false the address may be partly filled.
    return std::all_of(kArchiveKeys.begin(), kArchiveKeys.end(),
        [&](const char* key) { return decodePropertyForKey(archive, key); });
}

// Like the setters after it, takes its value by value and moves it on, so a temporary text is not
// copied on the way to setProperty().
void RQAddress::setStreetNumber(Text v)
{
    setProperty(m_streetNumber, std::move(v));
}

void RQAddress::setRoute(Text v)
{
    setProperty(m_route, std::move(v));
}

void RQAddress::setCity(Text v)
{
    setProperty(m_city, std::move(v));
}

void RQAddress::setState(Text v)
{
    setProperty(m_state, std::move(v));
}

void RQAddress::setLongState(Text v)
{
    setProperty(m_longState, std::move(v));
}

void RQAddress::setCountry(Text v)
{
    setProperty(m_country, std::move(v));
}

void RQAddress::setLongCountry(Text v)
{
    setProperty(m_longCountry, std::move(v));
}

void RQAddress::setPostalCode(Text v)
{
    setProperty(m_postalCode, std::move(v));
}

void RQAddress::setFormattedCode(Text v)
{
    setProperty(m_formattedCode, std::move(v));
}

void RQAddress::setGoogleTypes(std::optional<std::vector<std::string>> v)
{
    setProperty(m_googleTypes, std::move(v));
}

// Lets formatted() put number and route first for countries other than "USA" as well. The response
// parsing here does not touch the flag.
void RQAddress::setUseAmericanFormatting(bool v)
{
    setProperty(m_useAmericanFormatting, v);
}

// Once set, this text is what shortFormatted() returns, ahead of the service's text and of
// anything derived.
void RQAddress::setShortGeocodFormatted(Text v)
{
    setProperty(m_shortGeocodFormatted, std::move(v));
}

void RQAddress::setLongGeocodFormatted(Text v)
{
    setProperty(m_longGeocodFormatted, std::move(v));
}

void RQAddress::setShortFormattedString(Text v)
{
    setProperty(m_shortFormattedString, std::move(v));
}

// Second in rank for formatted(): used only while no long geocoder text is set.
void RQAddress::setLongFormattedString(Text v)
{
    setProperty(m_longFormattedString, std::move(v));
}

} // namespace rider
