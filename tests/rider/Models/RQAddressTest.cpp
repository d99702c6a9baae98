/*
 * Checks how an address model is read from geocoder JSON, turned into a long and a short display
 * text, searched, written for the ping and archived. The tests hand JSON text to parsed(), which
 * fills a fresh model, and compare the getters with expected optionals, where nullopt stands for a
 * part that was not given. Wrongly typed input is checked through the fixture's report list, which
 * is emptied as it is read. The model carries state between calls: parts survive a later parse,
 * and display texts are kept once worked out. The order of parsing, setting and reading therefore
 * matters in several tests.
 */
#include "rider/Models/RQAddress.h"

#include "PlaceTestSupport.h"
#include "platform/model/Model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAddress;
using Text = std::optional<std::string>;

// A geocoder result for a street address in San Francisco.
constexpr const char* kMarketStreet = R"({
    "address_components": [
        {"long_name": "1455", "short_name": "1455", "types": ["street_number"]},
        {"long_name": "Market Street", "short_name": "Market St", "types": ["route"]},
        {"long_name": "SoMa", "short_name": "SoMa", "types": ["neighborhood", "political"]},
        {"long_name": "San Francisco", "short_name": "SF", "types": ["locality", "political"]},
        {"long_name": "California", "short_name": "CA", "types": ["administrative_area_level_1", "political"]},
        {"long_name": "United States", "short_name": "US", "types": ["country", "political"]},
        {"long_name": "94103", "short_name": "94103", "types": ["postal_code"]}
    ],
    "formatted_address": "1455 Market Street, San Francisco, CA 94103, USA",
    "types": ["street_address"]
})";

class RQAddressTest : public PlaceTest {
protected:
    // The flag goes on as the extra argument of updateWithPingResponse: false reads address
    // components, true reads the pre-formatted "short" and "long" pair instead.
    static std::shared_ptr<RQAddress> parsed(const char* text, bool fromGeocod = false)
    {
        return parsedAs<RQAddress>(text, fromGeocod);
    }
};

// State and country take short_name and keep long_name in a second getter, so one component gives
// both "CA" and "California". Street, city and postal code take long_name: "Market St" and "SF"
// are ignored. The country "US" is further rewritten as "USA".
TEST_F(RQAddressTest, ParsesTheComponentForm)
{
    auto address = parsed(kMarketStreet);

    EXPECT_EQ(address->streetNumber(), "1455");
    EXPECT_EQ(address->route(), "Market Street");
    EXPECT_EQ(address->city(), "San Francisco");
    EXPECT_EQ(address->state(), "CA");
    EXPECT_EQ(address->longState(), "California");
    EXPECT_EQ(address->country(), "USA");
    EXPECT_EQ(address->longCountry(), "United States");
    EXPECT_EQ(address->postalCode(), "94103");
    EXPECT_EQ(address->formattedCode(), "1455 Market Street, San Francisco, CA 94103, USA");
    EXPECT_EQ(address->googleTypes(), std::vector<std::string> { "street_address" });
    // The short geocoded text stays unset because this parse ran without the flag.
    EXPECT_EQ(address->shortGeocodFormatted(), std::nullopt);
    EXPECT_FALSE(address->useAmericanFormatting());
    // Keys that are simply absent, here "address" and "formattedAddress", must not be reported; a
    // report is for a value of the wrong type.
    EXPECT_TRUE(takeReports().empty());

    auto withTexts
        = parsed(R"({"address": "Home", "formattedAddress": "1 Home Road, Springfield", "long": "x"})");
    EXPECT_EQ(withTexts->shortFormattedString(), "Home");
    EXPECT_EQ(withTexts->longFormattedString(), "1 Home Road, Springfield");
    EXPECT_EQ(withTexts->longGeocodFormatted(), std::nullopt); // Only the pre-formatted form reads "long".
}

// A locality outranks a sublocality in either order, so the parser can't just let the last match
// win. Brooklyn before or after New York gives New York, and Brooklyn is used when no locality is
// present. Between two localities the order does decide.
TEST_F(RQAddressTest, TheLocalityIsTheCityWhicheverComesFirst)
{
    struct Case {
        const char* components;
        Text city;
    };
    const Case cases[] = {
        { R"([{"long_name": "Brooklyn", "types": ["sublocality"]}, {"long_name": "New York", "types": ["locality"]}])",
            "New York" },
        { R"([{"long_name": "New York", "types": ["locality"]}, {"long_name": "Brooklyn", "types": ["sublocality"]}])",
            "New York" },
        { R"([{"long_name": "Brooklyn", "types": ["sublocality", "political"]}])", "Brooklyn" },
        // A later component of the same kind wins.
        { R"([{"long_name": "A", "types": ["locality"]}, {"long_name": "B", "types": ["locality"]}])", "B" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.components);
        // The table holds just the component array, so it is wrapped in its key here. The joined
        // string lives until the call ends, which is long enough because parsed() has read the
        // text by then.
        auto address = parsed((std::string(R"({"address_components": )") + c.components + "}").c_str());
        EXPECT_EQ(address->city(), c.city);
    }
}

// The short form prefers short_name and falls back to long_name when the short one is missing or
// empty. Only then is the result compared with the names of the United States, without regard to
// case. The long form is kept exactly as sent.
TEST_F(RQAddressTest, TakesTheShortFormOfStateAndCountryAndNormalisesTheUnitedStates)
{
    struct Case {
        const char* component;
        Text country;
        Text longCountry;
    };
    // In the first row "united STATES" becomes "USA" while the long name stays untouched. With an
    // empty short name, "Usa" is taken from the long name and also becomes "USA". In the last row
    // both names are empty: the country is absent, yet the long country is an empty string, so the
    // two getters differ on empty input.
    const Case cases[] = {
        { R"({"long_name": "United States", "short_name": "united STATES", "types": ["country"]})", "USA",
            "United States" },
        { R"({"long_name": "United States of America", "short_name": "us", "types": ["country"]})", "USA",
            "United States of America" },
        { R"({"long_name": "France", "short_name": "FR", "types": ["country"]})", "FR", "France" },
        // Without a short name the long one is the short form.
        { R"({"long_name": "Usa", "short_name": "", "types": ["country"]})", "USA", "Usa" },
        { R"({"long_name": "Germany", "types": ["country"]})", "Germany", "Germany" },
        { R"({"short_name": "DE", "types": ["country"]})", "DE", std::nullopt },
        { R"({"long_name": "", "short_name": "", "types": ["country"]})", std::nullopt, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        auto address = parsed((std::string(R"({"address_components": [)") + c.component + "]}").c_str());
        EXPECT_EQ(address->country(), c.country);
        EXPECT_EQ(address->longCountry(), c.longCountry);
    }

    // The state has the same fallback: without a short name, "Ontario" serves as both forms.
    auto state = parsed(
        R"({"address_components": [{"long_name": "Ontario", "types": ["administrative_area_level_1"]}]})");
    EXPECT_EQ(state->state(), "Ontario");
    EXPECT_EQ(state->longState(), "Ontario");
}

// The whole name must match, in any case. "U.S." with its dots is no match and comes back
// unchanged, as does an empty name.
TEST_F(RQAddressTest, FormatsCountryNames)
{
    const std::pair<const char*, const char*> cases[] = {
        { "US", "USA" },
        { "usa", "USA" },
        { "United States", "USA" },
        { "UNITED STATES OF AMERICA", "USA" },
        { "U.S.", "U.S." },
        { "United Kingdom", "United Kingdom" },
        { "", "" },
    };
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(RQAddress::formatCountryName(given), expected);
    }
}

// Entries that aren't objects are skipped silently, while a known key holding the wrong type is
// reported and treated as missing. One bad entry doesn't stop the following ones: "Elm St" is
// still read after a text, a number and a null.
TEST_F(RQAddressTest, SkipsUnreadableComponentsAndReportsMistypedValues)
{
    struct Case {
        const char* json;
        Text route;
        std::vector<std::string> reports;
    };
    // The messages name types in Foundation terms: a JSON object is NSDictionary, a list NSArray,
    // a text NSString and a number NSNumber. A null gives no report. Inside "types" the 7 is
    // passed over without a report and "route" still counts, whereas a plain "route" text in place
    // of the list is reported and the component is lost.
    const Case cases[] = {
        { R"({"address_components": {"long_name": "Main St"}})", std::nullopt,
            { "TYPE VALIDATION ERROR: RQAddress returned NSDictionary instead of NSArray for key "
              "address_components" } },
        { R"({"address_components": null})", std::nullopt, {} },
        { R"({"address_components": ["Main St", 4, null, {"long_name": "Elm St", "types": ["route"]}]})",
            "Elm St", {} },
        { R"({"address_components": [{"long_name": "Main St", "types": "route"}]})", std::nullopt,
            { "TYPE VALIDATION ERROR: RQAddress returned NSString instead of NSArray for key types" } },
        { R"({"address_components": [{"long_name": "Main St", "types": []}, {"long_name": "Main St"}]})",
            std::nullopt, {} },
        { R"({"address_components": [{"long_name": "Main St", "types": [7, "route"]}]})", "Main St", {} },
        { R"({"address_components": [{"long_name": 12, "types": ["route"]}]})", std::nullopt,
            { "TYPE VALIDATION ERROR: RQAddress returned NSNumber instead of NSString for key long_name" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto address = parsed(c.json);
        EXPECT_EQ(address->route(), c.route);
        // Reading the reports also empties them, so each row is compared only with what its own
        // parse reported.
        EXPECT_EQ(takeReports(), c.reports);
    }

    auto mistyped = parsed(R"({"formatted_address": 3, "types": 5, "address": [], "formattedAddress": {}})");
    EXPECT_EQ(mistyped->formattedCode(), std::nullopt);
    EXPECT_EQ(mistyped->googleTypes(), std::nullopt);
    EXPECT_EQ(mistyped->shortFormattedString(), std::nullopt);
    EXPECT_EQ(mistyped->longFormattedString(), std::nullopt);
    // Each of the four keys has its own message, so four reports are expected even though a
    // repeated message would be recorded just once.
    EXPECT_EQ(takeReports().size(), 4u);
}

// A parse merges the parts but replaces the texts. The second answer names only a route, so number
// and city stay from the first, while the formatted address and result types it omits are cleared.
// Code that reuses an address for another place would keep old parts for this reason.
TEST_F(RQAddressTest, AParseKeepsThePartsNoComponentNamesAndReplacesTheTexts)
{
    auto address = parsed(kMarketStreet);
    auto again = json(R"({"address_components": [{"long_name": "Mission Street", "types": ["route"]}]})");
    // The same object has to be parsed again here; parsed() would build a new model and hide what
    // is carried over.
    address->updateWithPingResponse(&again);

    EXPECT_EQ(address->route(), "Mission Street");
    EXPECT_EQ(address->streetNumber(), "1455");
    EXPECT_EQ(address->city(), "San Francisco");
    EXPECT_EQ(address->formattedCode(), std::nullopt);
    EXPECT_EQ(address->googleTypes(), std::nullopt);
}

// With the flag set, the formatted address and the components are ignored even though the answer
// contains them.
TEST_F(RQAddressTest, ThePreFormattedFormReadsOnlyItsTwoTexts)
{
    auto address = parsed(R"({"short": "Ferry Building", "long": "Ferry Building, San Francisco",
        "formatted_address": "1 Ferry Building", "address_components": [{"long_name": "1", "types": ["street_number"]}]})",
        true);
    EXPECT_EQ(address->shortGeocodFormatted(), "Ferry Building");
    EXPECT_EQ(address->longGeocodFormatted(), "Ferry Building, San Francisco");
    EXPECT_EQ(address->formattedCode(), std::nullopt);
    EXPECT_EQ(address->streetNumber(), std::nullopt);
    // With no other texts to choose from, the display getters return the pre-formatted pair.
    EXPECT_EQ(address->shortFormatted(), "Ferry Building");
    EXPECT_EQ(address->formatted(), "Ferry Building, San Francisco");
}

// One row of the formatting table. The flag is the value given to setUseAmericanFormatting, and
// nullopt as an expected text means that there is nothing to show.
struct FormatCase {
    const char* what;
    const char* json;
    bool american;
    Text formatted;
    Text shortFormatted;
};

// The long text prefers the service's own "formattedAddress", then the American form of number,
// route and city, then the formatted address. The American form is used for a country of "USA" or
// when the flag asks for it. The short text prefers "address" and is otherwise cut out of the
// formatted address.
TEST_F(RQAddressTest, FormatsTheLongAndTheShortText)
{
    // The Paris row with the flag shows that only the long text is rearranged: it becomes "12 Rue
    // de Rivoli, Paris" while the short one keeps "Rue de Rivoli 12". The Baker Street row expects
    // a leading space, because the piece after the comma is returned untrimmed. Taking Lyon and
    // France out of "Place Bellecour , Lyon,, France" leaves stray commas, which are dropped. For
    // "Lyon, France" nothing would remain, so the long text is used.
    const FormatCase cases[] = {
        { "an American street address in the American form", kMarketStreet, false,
            "1455 Market Street, San Francisco", "1455 Market Street" },
        { "the American form without a city",
            R"({"address_components": [{"long_name": "9", "types": ["street_number"]}, {"long_name": "Elm St", "types": ["route"]},
                {"long_name": "US", "types": ["country"]}], "formatted_address": "9 Elm St, USA"})",
            false, "9 Elm St", "9 Elm St" },
        { "elsewhere the formatted text",
            R"({"address_components": [{"long_name": "12", "types": ["street_number"]}, {"long_name": "Rue de Rivoli", "types": ["route"]},
                {"long_name": "Paris", "types": ["locality"]}, {"long_name": "France", "short_name": "FR", "types": ["country"]}],
                "formatted_address": "Rue de Rivoli 12, 75001 Paris, France"})",
            false, "Rue de Rivoli 12, 75001 Paris, France", "Rue de Rivoli 12" },
        { "the American form asked for anywhere",
            R"({"address_components": [{"long_name": "12", "types": ["street_number"]}, {"long_name": "Rue de Rivoli", "types": ["route"]},
                {"long_name": "Paris", "types": ["locality"]}, {"long_name": "FR", "types": ["country"]}],
                "formatted_address": "Rue de Rivoli 12, 75001 Paris, France"})",
            true, "12 Rue de Rivoli, Paris", "Rue de Rivoli 12" },
        { "the service's texts first",
            R"({"address": "Home", "formattedAddress": "Home, Paris", "formatted_address": "1 Rue X, Paris",
                "address_components": [{"long_name": "1", "types": ["street_number"]}, {"long_name": "US", "types": ["country"]}]})",
            false, "Home, Paris", "Home" },
        { "the street part found without regard to case",
            R"({"address_components": [{"long_name": "221B", "types": ["street_number"]}, {"long_name": "BAKER STREET", "types": ["route"]}],
                "formatted_address": "London, 221b Baker Street, NW1 6XE"})",
            false, "London, 221b Baker Street, NW1 6XE", " 221b Baker Street" },
        { "without commas the regions go, and doubled spaces",
            R"({"address_components": [{"long_name": "Springfield", "types": ["locality"]}, {"long_name": "Illinois", "short_name": "IL",
                "types": ["administrative_area_level_1"]}, {"long_name": "62701", "types": ["postal_code"]},
                {"long_name": "United States", "short_name": "US", "types": ["country"]}],
                "formatted_address": "Old  State Capitol Springfield Illinois 62701 United States"})",
            false, "Old  State Capitol Springfield Illinois 62701 United States", "Old State Capitol" },
        { "commas left by the regions are folded",
            R"({"address_components": [{"long_name": "Lyon", "types": ["locality"]}, {"long_name": "France", "short_name": "FR", "types": ["country"]}],
                "formatted_address": "Place Bellecour , Lyon,, France"})",
            false, "Place Bellecour , Lyon,, France", "Place Bellecour" },
        { "nothing but regions falls back to the long text",
            R"({"address_components": [{"long_name": "Lyon", "types": ["locality"]}, {"long_name": "France", "short_name": "FR", "types": ["country"]}],
                "formatted_address": "Lyon, France"})",
            false, "Lyon, France", "Lyon, France" },
        { "no formatted text", R"({"address_components": [{"long_name": "Lyon", "types": ["locality"]}]})",
            false, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto address = parsed(c.json);
        // The flag is set before the first read, since a text already worked out would be kept.
        address->setUseAmericanFormatting(c.american);
        EXPECT_EQ(address->formatted(), c.formatted);
        EXPECT_EQ(address->shortFormatted(), c.shortFormatted);
    }
}

// The long text, the short text and the search text are each worked out at first use and kept.
// Only a new parse drops them, so whoever changes a part by its setter still sees the old texts.
TEST_F(RQAddressTest, KeepsItsTextsUntilTheNextParse)
{
    auto address = parsed(kMarketStreet);
    // These three first reads fill the kept texts. They are assertions because the rest of the
    // test means nothing if they fail.
    ASSERT_EQ(address->formatted(), "1455 Market Street, San Francisco");
    ASSERT_EQ(address->shortFormatted(), "1455 Market Street");
    ASSERT_FALSE(address->containsKeyworkSubstring("Mission"));

    // The setters leave the texts worked out before.
    address->setRoute("Mission Street");
    EXPECT_EQ(address->formatted(), "1455 Market Street, San Francisco");
    EXPECT_EQ(address->shortFormatted(), "1455 Market Street");
    EXPECT_FALSE(address->containsKeyworkSubstring("Mission"));

    auto mission = json(R"({"address_components": [{"long_name": "Mission Street", "types": ["route"]}],
        "formatted_address": "1455 Mission Street, San Francisco, CA 94103, USA"})");
    address->updateWithPingResponse(&mission);
    // The answer carried no number, city or country component. "1455", "San Francisco" and the
    // American form come from parts kept since the first parse, joined with the new route.
    EXPECT_EQ(address->formatted(), "1455 Mission Street, San Francisco");
    EXPECT_EQ(address->shortFormatted(), "1455 Mission Street");
    EXPECT_TRUE(address->containsKeyworkSubstring("Mission"));
}

// The keyword is looked for in the parts joined by single spaces, which is why a number, street
// and city in a row can match. An empty keyword finds nothing, although an empty text is formally
// contained in any string.
TEST_F(RQAddressTest, SearchesItsPartsWithoutRegardToCase)
{
    auto address = parsed(kMarketStreet);
    const std::pair<const char*, bool> cases[] = {
        { "market", true },
        { "1455 MARKET STREET San Francisco", true }, // Across parts.
        { "ca", true },
        { "94103", true },
        { "USA", true },
        { "Oakland", false },
        { "", false },
    };
    for (const auto& [keyword, found] : cases) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(address->containsKeyworkSubstring(keyword), found);
    }
}

// Absent parts must not enter the search text as a printed null, nor leave a gap that a keyword of
// two spaces would match.
TEST_F(RQAddressTest, MissingPartsAreNotSearchedAsText)
{
    auto address = parsed(R"({"address_components": [{"long_name": "Main Street", "types": ["route"]}]})");
    EXPECT_TRUE(address->containsKeyworkSubstring("main street"));
    EXPECT_FALSE(address->containsKeyworkSubstring("null"));
    EXPECT_FALSE(address->containsKeyworkSubstring("(null)"));
    EXPECT_FALSE(address->containsKeyworkSubstring("  "));
}

// The ping gets a reduced form: one type per component, the short state and the normalised country
// written as long_name, and no short_name. The neighbourhood has no entry because it is not among
// the parts written.
TEST_F(RQAddressTest, WritesTheComponentFormForThePing)
{
    auto address = parsed(kMarketStreet);
    EXPECT_EQ(address->pingFormattedAddress(), json(R"({
        "formatted_address": "1455 Market Street, San Francisco, CA 94103, USA",
        "address_components": [
            {"long_name": "1455", "types": ["street_number"]},
            {"long_name": "Market Street", "types": ["route"]},
            {"long_name": "San Francisco", "types": ["locality"]},
            {"long_name": "CA", "types": ["administrative_area_level_1"]},
            {"long_name": "USA", "types": ["country"]},
            {"long_name": "94103", "types": ["postal_code"]}
        ]})"));

    // What the ping carries reads back as the same address.
    auto sent = address->pingFormattedAddress();
    // A fresh model proves that the sent form is enough by itself. "CA" arrives as a long name
    // without a short one and is still read as the state through the fallback.
    auto received = std::make_shared<RQAddress>();
    received->updateWithPingResponse(&sent);
    EXPECT_EQ(received->streetNumber(), "1455");
    EXPECT_EQ(received->city(), "San Francisco");
    EXPECT_EQ(received->state(), "CA");
    EXPECT_EQ(received->country(), "USA");
    // The formatted texts agree because the country comes back as "USA", which selects the
    // American form again.
    EXPECT_EQ(received->formatted(), address->formatted());

    // Empty texts count as absent, so this address gives an empty object with neither key. Once a
    // postal code is set, the component list appears with that single entry.
    auto sparse = std::make_shared<RQAddress>();
    sparse->setRoute("");
    sparse->setFormattedCode("");
    EXPECT_EQ(sparse->pingFormattedAddress(), Json::object());
    sparse->setPostalCode("75001");
    EXPECT_EQ(sparse->pingFormattedAddress(),
        json(R"({"address_components": [{"long_name": "75001", "types": ["postal_code"]}]})"));
}

TEST_F(RQAddressTest, ListsTheResultTypesToFilterOut)
{
    EXPECT_EQ(RQAddress::pickupFilterOutGoogleTypes(), std::vector<std::string> { "route" });
    EXPECT_EQ(RQAddress::destinationFilterOutGoogleTypes(),
        (std::vector<std::string> {
            "administrative_area_level_1", "administrative_area_level_2", "country" }));
    // Comparing the addresses shows that each call returns a reference to the same list and does
    // not build a new one.
    EXPECT_EQ(&RQAddress::pickupFilterOutGoogleTypes(), &RQAddress::pickupFilterOutGoogleTypes());
}

// Only seven texts are archived, so the long state, the service's texts and the formatting flag
// are lost on a round trip. The two setters below give such values first, to show that they are
// left out even when set.
TEST_F(RQAddressTest, ArchivesTheStreetCityStateCountryPostalCodeAndFormattedText)
{
    auto address = parsed(kMarketStreet);
    address->setShortFormattedString("Office");
    address->setUseAmericanFormatting(true);

    const Json archive = address->archivedValue();
    EXPECT_EQ(archive, json(R"({"$class": "RQAddress", "streetNumber": "1455", "route": "Market Street",
        "city": "San Francisco", "state": "CA", "country": "USA", "postalCode": "94103",
        "formattedCode": "1455 Market Street, San Francisco, CA 94103, USA"})"));

    // Unarchiving returns the base model type, and the cast confirms that an RQAddress was
    // created.
    auto restored = std::dynamic_pointer_cast<RQAddress>(platform::Model::unarchive(archive));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->route(), "Market Street");
    EXPECT_EQ(restored->formattedCode(), address->formattedCode());
    EXPECT_EQ(restored->longState(), std::nullopt);
    EXPECT_EQ(restored->shortFormattedString(), std::nullopt);
    EXPECT_FALSE(restored->useAmericanFormatting());
    // The flag was not restored, but the archived "USA" is enough to produce the American form.
    EXPECT_EQ(restored->formatted(), "1455 Market Street, San Francisco");

    // The archive reader is stricter than the parser: one value of the wrong type makes the whole
    // result null.
    EXPECT_EQ(platform::Model::unarchive(json(R"({"$class": "RQAddress", "city": 4})")), nullptr);
}

} // namespace
} // namespace tavo::test
