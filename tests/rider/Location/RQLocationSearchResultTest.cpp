/*
 * Checks how search answers in JSON become results, places and lists, and how the table model
 * hands out its items. A result is parsed by create(), which gives nothing without a title text,
 * and locationValue() then turns it into a place. The list holder is updated in place from a whole
 * answer. No network is involved, so each test feeds literal JSON or ready-made items.
 */
#include "rider/Location/RQLocationSearchResult.h"
#include "rider/Location/RQLocationSearchResults.h"
#include "rider/Location/RQLocationSearchTableModel.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocation.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQLocationSearchResult;

class RQLocationSearchResultTest : public PlatformTest {};

TEST_F(RQLocationSearchResultTest, ParsesEachFieldWithItsKeyFallbacks)
{
    struct Case {
        const char* name;
        const char* json;
        unsigned type;
        std::optional<std::string> identifier;
        bool validCoordinate;
        std::optional<std::string> longAddress;
        std::optional<std::string> nickname;
        std::optional<std::string> label;
    };
    // Keys are accepted in snake case and camel case, as with service_type and serviceType. The
    // type is 1 for "cache", 2 for "backfill" and 0 for a missing, unknown or non-text value. A
    // numeric id of 42 becomes the text "42", but a numeric label is dropped. A latitude without a
    // longitude gives no valid coordinate.
    const Case cases[] = {
        { "cache place", R"({"title":"Home","service_type":"cache","latitude":37.5,"longitude":-122.25,"id":42})", 1,
            "42", true, {}, {}, {} },
        { "backfill by reference", R"({"title":"Cafe","serviceType":"backfill","reference":"r1","type":"g"})", 2, {},
            false, {}, {}, {} },
        { "latitude only", R"({"title":"X","latitude":1.0})", 0, {}, false, {}, {}, {} },
        { "long address wins", R"({"title":"X","long_address":"L","formatted_address":"F"})", 0, {}, false, "L", {},
            {} },
        { "formatted address last", R"({"title":"X","formattedAddress":"F"})", 0, {}, false, "F", {}, {} },
        { "null nickname, number label", R"({"title":"X","nickname":null,"label":5})", 0, {}, false, {}, {}, {} },
        { "text nickname and label", R"({"title":"X","nickname":"Work","label":"W"})", 0, {}, false, {}, "Work", "W" },
        { "unknown service type", R"({"title":"X","service_type":"airport"})", 0, {}, false, {}, {}, {} },
        { "service type not text", R"({"title":"X","service_type":1})", 0, {}, false, {}, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parsed value is dereferenced unchecked, so each literal in the table has to be valid
        // JSON.
        auto result = RQLocationSearchResult::create(*platform::parseJson(c.json));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->resultType(), c.type);
        EXPECT_EQ(result->identifier(), c.identifier);
        EXPECT_EQ(platform::isValidCoordinate(result->coordinate()), c.validCoordinate);
        EXPECT_EQ(result->longAddress(), c.longAddress);
        EXPECT_EQ(result->nickname(), c.nickname);
        EXPECT_EQ(result->label(), c.label);
    }
}

TEST_F(RQLocationSearchResultTest, NoResultWithoutATitleText)
{
    // Covers a missing title, a null one, a number and an array that merely contains the word. All
    // of them are valid JSON, so the refusal comes from create() and not from the parser.
    for (const char* json : { R"({"subtitle":"x"})", R"({"title":null})", R"({"title":3})", "[\"title\"]" }) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(RQLocationSearchResult::create(*platform::parseJson(json)));
    }
}

TEST_F(RQLocationSearchResultTest, BecomesAPlaceWithItsTypeNamesAndAddress)
{
    auto cache = RQLocationSearchResult::create(*platform::parseJson(
        R"({"title":"Home","subtitle":"S","service_type":"cache","latitude":37.5,"longitude":-122.25,"id":42,
            "nickname":"Home","short_address":"1 Main St","long_address":"1 Main St, Springfield","relevance":"0.9"})"));
    // The short and long address end up in one address object, as its short and its formatted
    // text, while the title, subtitle and nickname stay on the place.
    auto place = cache->locationValue();
    EXPECT_EQ(place->type(), "cache");
    EXPECT_EQ(place->latitude(), 37.5);
    EXPECT_EQ(place->longitude(), -122.25);
    EXPECT_EQ(place->identifier(), "42");
    EXPECT_EQ(place->nickname(), "Home");
    EXPECT_EQ(place->title(), "Home");
    EXPECT_EQ(place->subtitle(), "S");
    EXPECT_EQ(place->relevance(), "0.9");
    ASSERT_TRUE(place->address());
    EXPECT_EQ(place->address()->shortFormatted(), "1 Main St");
    EXPECT_EQ(place->address()->formattedCode(), "1 Main St, Springfield");

    auto backfill = RQLocationSearchResult::create(
        *platform::parseJson(R"({"title":"Cafe","serviceType":"backfill","reference":"r1","type":"g"})"));
    // A backfill result without coordinates still becomes a place. Its reference and reference
    // type are carried over, which a later details lookup needs.
    auto pending = backfill->locationValue();
    EXPECT_EQ(pending->type(), "backfill");
    EXPECT_EQ(pending->reference(), "r1");
    EXPECT_EQ(pending->referenceType(), "g");
    // Latitude and longitude hold values even here, but together they form an invalid coordinate,
    // so having a value does not prove a usable position.
    EXPECT_FALSE(platform::isValidCoordinate({ *pending->latitude(), *pending->longitude() }));

    auto other = RQLocationSearchResult::create(*platform::parseJson(R"({"title":"X"})"));
    // A result of type 0 has no type name, and the place made from it has no type either.
    EXPECT_EQ(other->resultTypeString(), std::nullopt);
    EXPECT_EQ(other->locationValue()->type(), std::nullopt);
}

TEST_F(RQLocationSearchResultTest, SearchAnswerListsAreNoneWhenEmptyAndSkipNonObjects)
{
    auto results = std::make_shared<rider::RQLocationSearchResults>();
    // Set beforehand because the answer below has no "addresses" key, which shows that an update
    // leaves a list alone when its key is absent.
    results->setAddresses(rider::RQLocationSearchResults::Places { std::make_shared<rider::RQLocation>() });
    // One answer covers an empty list, a list mixing an object with a text, and a value that is no
    // list at all.
    Json answer = *platform::parseJson(
        R"({"recent":[],"nearby":[{"latitude":1.5,"longitude":2.5,"nickname":"Gym"},"text"],"places":"wrong"})");
    results->updateWithPingResponse(&answer);
    EXPECT_FALSE(results->recentResults());
    ASSERT_TRUE(results->nearbyResults());
    // The object is kept and the text beside it skipped, so one bad entry does not cost the whole
    // list.
    ASSERT_EQ(results->nearbyResults()->size(), 1u);
    EXPECT_EQ(results->nearbyResults()->front()->nickname(), "Gym");
    EXPECT_FALSE(results->places());
    ASSERT_TRUE(results->addresses());
    EXPECT_EQ(results->addresses()->size(), 1u);
}

TEST_F(RQLocationSearchResultTest, TableModelReadsItemsByPathAndRefusesOutOfRange)
{
    using rider::RQLocationSearchTableSection;
    // Items are given as std::string on purpose: std::any_cast needs the exact stored type, and a
    // bare literal would be stored as a character pointer.
    auto model = rider::RQLocationSearchTableModel::modelWithSections(
        { RQLocationSearchTableSection::sectionWithTitle("A", { std::string("a0") }),
            RQLocationSearchTableSection::sectionWithTitle("B", { std::string("b0"), std::string("b1") }) });
    EXPECT_EQ(model->numberOfSections(), 2u);
    EXPECT_EQ(model->sectionAtIndex(1)->numberOfItems(), 2u);
    // A path names the section first and then the item, so { 1, 1 } is the second item of "B".
    EXPECT_EQ(std::any_cast<std::string>(model->itemAtIndexPath({ 1, 1 })), "b1");
    // Section "A" holds just "a0", so item 1 is one past its end. With the two numbers read the
    // other way round this would find "b0" and not throw.
    EXPECT_THROW(model->itemAtIndexPath({ 0, 1 }), std::out_of_range);
    // Two sections make 1 the last valid index, so 2 is the first one refused.
    EXPECT_THROW(model->sectionAtIndex(2), std::out_of_range);
}

} // namespace
} // namespace tavo::test
