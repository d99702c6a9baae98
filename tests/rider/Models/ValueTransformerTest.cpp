/*
 * Exercises the transformers that turn JSON into property values and back, by lookup table, by
 * caller-supplied blocks, or by building SamplePlace models. A test gets a transformer from a
 * ValueTransformer factory, passes values through it and compares the outcome with an expected
 * PropertyValue. Input that cannot be converted is expected to give an empty PropertyValue rather
 * than a failure, so good and bad input are mixed. The tests keep no state between them.
 */
#include "ModelTestSupport.h"

#include "platform/foundation/Json.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using platform::PropertyValue;
using platform::ValueTransformer;

class ValueTransformerTest : public PlatformTest { };

TEST_F(ValueTransformerTest, MapsJSONValuesThroughATable)
{
    auto status = ValueTransformer::valueMapping(
        { { "Unknown", 0 }, { "Looking", 1 }, { "OnTrip", 4 }, { nullptr, 0 } });
    struct Case {
        PropertyValue in;
        PropertyValue out;
    };
    // The lookup goes by key only and minds upper and lower case. So "onTrip" misses "OnTrip", and
    // 4 gives none because it stands in the table as a result, not as a key.
    const Case cases[] = {
        { "Looking", 1 },
        { "OnTrip", 4 },
        { PropertyValue(), 0 }, // Absent: looked up under null.
        { nullptr, 0 },
        { "onTrip", PropertyValue() }, // Not in the table: none.
        { 4, PropertyValue() },
        { PropertyValue(SamplePlace::make("x", 1)), PropertyValue() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        EXPECT_EQ(status->transformedValue(c.in), c.out);
    }
}

TEST_F(ValueTransformerTest, MapsValuesBackToTheFirstMatchingJSONValue)
{
    // Two keys lead to 0 here, so going back from 0 is ambiguous and the order of the table
    // decides: "Unknown" comes before null and wins.
    auto status = ValueTransformer::valueMapping({ { "Unknown", 0 }, { "Looking", 1 }, { nullptr, 0 } });
    ASSERT_TRUE(status->allowsReverseTransformation());
    EXPECT_EQ(status->reverseTransformedValue(1), PropertyValue("Looking"));
    EXPECT_EQ(status->reverseTransformedValue(0), PropertyValue("Unknown"));
    EXPECT_EQ(status->reverseTransformedValue(1.0), PropertyValue("Looking")); // Numbers by value.
    EXPECT_EQ(status->reverseTransformedValue(9), PropertyValue());

    // With null listed first, 0 goes back to null, which equals an empty PropertyValue. A caller
    // therefore cannot tell this match from a value the table lacks, such as 9 above.
    auto legStatus = ValueTransformer::valueMapping({ { nullptr, 0 }, { "EnRoute", 1 } });
    EXPECT_EQ(legStatus->reverseTransformedValue(0), PropertyValue()); // Null, that is none.
}

TEST_F(ValueTransformerTest, RunsBlocksOneWayOrBoth)
{
    auto twice = [](const PropertyValue& v) -> PropertyValue {
        const Json* json = v.json();
        return json && json->is_number() ? PropertyValue(json->get<int>() * 2) : PropertyValue();
    };
    // Reads v.json() without checking it, unlike the block above, so it may only be given a value
    // that holds a JSON number.
    auto half = [](const PropertyValue& v) -> PropertyValue { return v.json()->get<int>() / 2; };

    auto oneWay = ValueTransformer::withForwardBlock(twice);
    EXPECT_EQ(oneWay->transformedValue(3), PropertyValue(6));
    EXPECT_FALSE(oneWay->allowsReverseTransformation());
    // Without a reverse block the answer is empty, neither 3 nor the unchanged 6.
    EXPECT_EQ(oneWay->reverseTransformedValue(6), PropertyValue());

    auto bothWays = ValueTransformer::reversible(twice, half);
    EXPECT_TRUE(bothWays->allowsReverseTransformation());
    EXPECT_EQ(bothWays->reverseTransformedValue(6), PropertyValue(3));
}

TEST_F(ValueTransformerTest, TurnsADictionaryIntoAModelAndBack)
{
    auto transformer = ValueTransformer::dictionaryToModel(SamplePlace::staticModelClass());
    PropertyValue place = transformer->transformedValue(Json { { "name", "Home" }, { "latitude", 41.9 } });
    // Stops the test here if no model came out, as the next line dereferences the pointer.
    ASSERT_NE(place.model(), nullptr);
    EXPECT_TRUE((*place.model())->isEqual(*SamplePlace::make("Home", 41.9)));
    EXPECT_EQ(transformer->reverseTransformedValue(place),
        PropertyValue(Json { { "name", "Home" }, { "latitude", 41.9 } }));

    // The last entry is a dictionary with a known key, yet one value of the wrong type makes the
    // whole conversion give none instead of a model with a gap.
    const Json unreadable[] = { nullptr, "Home", Json::array(), Json { { "latitude", "north" } } };
    for (const auto& json : unreadable) {
        SCOPED_TRACE(json.dump());
        EXPECT_TRUE(transformer->transformedValue(json).isNone());
    }
}

TEST_F(ValueTransformerTest, TurnsAnArrayIntoModelsLeavingOutWhatCannotBeRead)
{
    auto transformer = ValueTransformer::arrayToModels(SamplePlace::staticModelClass());
    // Of the four elements, 7 is no dictionary and "north" is no latitude. The two others close
    // up, so "b" moves from index 3 to index 1.
    auto json = platform::parseJson(R"([{"name": "a"}, 7, {"latitude": "north"}, {"name": "b"}])").value();
    PropertyValue places = transformer->transformedValue(json);
    ASSERT_NE(places.modelList(), nullptr);
    ASSERT_EQ(places.modelList()->size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<SamplePlace>(places.modelList()->at(1))->name(), "b");
    // Going back writes the latitude that was never set as an explicit null, so the result is not
    // the same text as the input.
    EXPECT_EQ(transformer->reverseTransformedValue(places),
        PropertyValue(
            platform::parseJson(R"([{"name": "a", "latitude": null}, {"name": "b", "latitude": null}])")
                .value()));
    // A dictionary in place of the array gives none, not an empty list.
    EXPECT_TRUE(transformer->transformedValue(Json::object()).isNone());
}

TEST_F(ValueTransformerTest, TurnsADictionaryOfDictionariesIntoModelsByKey)
{
    auto transformer = ValueTransformer::dictionaryToModels(SamplePlace::staticModelClass());
    // The entry under "8" is text and is dropped, while "3" keeps its key in the resulting map.
    PropertyValue places
        = transformer->transformedValue(Json { { "3", { { "name", "c" } } }, { "8", "no" } });
    ASSERT_NE(places.modelMap(), nullptr);
    ASSERT_EQ(places.modelMap()->size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<SamplePlace>(places.modelMap()->at("3"))->name(), "c");
}

} // namespace
} // namespace tavo::test
