/*
 * Checks how a reverse geocoding answer is read into an RQReverseGeocode and the RQAddress it
 * holds. The "type" decides where the address comes from: "geocodmanual" takes the ready texts
 * "short" and "long", while the "google" answer is read from its components and
 * "formatted_address". The remaining tests feed missing, null and mistyped keys and count the type
 * reports they cause.
 */
#include "rider/Models/RQReverseGeocode.h"

#include "PlaceTestSupport.h"
#include "rider/Models/RQAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavo::test {
namespace {

using rider::RQReverseGeocode;
using Text = std::optional<std::string>;

class RQReverseGeocodeTest : public PlaceTest {
protected:
    static std::shared_ptr<RQReverseGeocode> parsed(const char* text)
    {
        return parsedAs<RQReverseGeocode>(text);
    }
};

TEST_F(RQReverseGeocodeTest, ReadsThePlaceAndWhetherThePinSnapsToIt)
{
    // snapToLocation is the number 1 here and still reads as true. "short" is present to show that
    // this type leaves it alone.
    auto geocode = parsed(R"({"id": "g-1", "latitude": 37.8087, "longitude": -122.4098, "snapToLocation": 1,
        "type": "google", "nickname": "Pier 39", "formatted_address": "Pier 39, San Francisco",
        "address_components": [{"long_name": "San Francisco", "types": ["locality"]}], "short": "ignored"})");

    EXPECT_EQ(geocode->identifier(), "g-1");
    EXPECT_EQ(geocode->latitude(), 37.8087);
    EXPECT_EQ(geocode->longitude(), -122.4098);
    EXPECT_TRUE(geocode->snapToLocation());
    EXPECT_EQ(geocode->type(), "google");
    EXPECT_EQ(geocode->nickname(), "Pier 39");
    ASSERT_NE(geocode->address(), nullptr);
    EXPECT_EQ(geocode->address()->city(), "San Francisco");
    EXPECT_EQ(geocode->address()->formattedCode(), "Pier 39, San Francisco");
    EXPECT_EQ(geocode->address()->shortGeocodFormatted(), std::nullopt);
}

TEST_F(RQReverseGeocodeTest, AManualGeocodeCarriesOnlyTheServicesTexts)
{
    // Both kinds of address data are in the answer, so the two nones at the end prove that the
    // components and "formatted_address" were skipped, not absent.
    auto geocode
        = parsed(R"({"type": "geocodmanual", "short": "Pier 39", "long": "Pier 39, San Francisco, CA",
        "formatted_address": "ignored", "address_components": [{"long_name": "San Francisco", "types": ["locality"]}]})");

    ASSERT_NE(geocode->address(), nullptr);
    EXPECT_EQ(geocode->address()->shortFormatted(), "Pier 39");
    EXPECT_EQ(geocode->address()->formatted(), "Pier 39, San Francisco, CA");
    EXPECT_EQ(geocode->address()->formattedCode(), std::nullopt);
    EXPECT_EQ(geocode->address()->city(), std::nullopt);
}

TEST_F(RQReverseGeocodeTest, MissingAndMistypedKeysGiveTheirFallbacks)
{
    struct Case {
        const char* json;
        Text identifier;
        std::optional<double> latitude;
        bool snap;
        std::size_t reports;
    };
    // Missing and null keys fall back without a report. The number 42 is accepted as an identifier
    // and becomes "42", but the latitude "1" is not turned into a number. The last case has three
    // wrong types, one per key, and so three reports.
    const Case cases[] = {
        { "{}", std::nullopt, std::nullopt, false, 0 },
        { R"({"id": null, "latitude": null, "snapToLocation": null})", std::nullopt, std::nullopt, false, 0 },
        { R"({"id": 42, "latitude": 1, "snapToLocation": true})", "42", 1.0, true, 0 },
        { R"({"id": ["g"], "latitude": "1", "snapToLocation": "yes"})", std::nullopt, std::nullopt, false,
            3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto geocode = parsed(c.json);
        EXPECT_EQ(geocode->identifier(), c.identifier);
        EXPECT_EQ(geocode->latitude(), c.latitude);
        EXPECT_EQ(geocode->snapToLocation(), c.snap);
        // The address object exists even for an empty answer, so callers of this model find an
        // address without data and not a null one.
        EXPECT_NE(geocode->address(), nullptr);
        EXPECT_EQ(takeReports().size(), c.reports);
    }
}

} // namespace
} // namespace tavo::test
