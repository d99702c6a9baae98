/*
 * Checks how JSONAdapter turns JSON into models and back, using a receipt class whose map covers
 * the special cases. Reading takes a property's value from its key path, passes it through a
 * transformer where there is one, and ends in a model or an Error. Writing goes the other way from
 * dictionaryValue(), so what a class adds there reaches the JSON too. The sample receipts have
 * public fields, which lets the tests set and read them directly.
 */
#include "ModelTestSupport.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/model/JSONAdapter.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using platform::JSONAdapter;

// A record read from a service's JSON: renamed keys, a nested path, a value mapping, a key kept
// out of JSON and nested models.
class SampleReceipt : public platform::ModelBase<SampleReceipt, platform::Model> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        // A property without a JSONKeyPath, such as note, is read and written under its own name.
        // A dotted path descends into a nested object, so distance is found inside stats, and
        // nullopt keeps draft out in both directions.
        static const auto cls = classBuilder("SampleReceipt")
                                    .property("tripId", &SampleReceipt::m_tripId)
                                    .property("status", &SampleReceipt::m_status)
                                    .property("distance", &SampleReceipt::m_distance)
                                    .property("rating", &SampleReceipt::m_rating)
                                    .property("note", &SampleReceipt::m_note)
                                    .property("draft", &SampleReceipt::m_draft)
                                    .property("place", &SampleReceipt::m_place)
                                    .property("stops", &SampleReceipt::m_stops)
                                    .JSONKeyPath("tripId", "id")
                                    .JSONKeyPath("distance", "stats.distance")
                                    .JSONKeyPath("rating", "driver_rating")
                                    .JSONKeyPath("draft", std::nullopt)
                                    .JSONTransformer("status", statusJSONTransformer())
                                    .build();
        return *cls;
    }

    // The table serves both directions: "canceled" is read as 1, and 1 is written as "canceled".
    // JSON null is read as -1 and -1 is written back as null. A word outside the table makes the
    // read fail.
    static std::shared_ptr<platform::ValueTransformer> statusJSONTransformer()
    {
        static const auto transformer = platform::ValueTransformer::valueMapping(
            { { "completed", 0 }, { "canceled", 1 }, { nullptr, -1 } });
        return transformer;
    }

    std::optional<std::string> m_tripId;
    // Without a status key this 0 stays, which is the same number as "completed", so a receipt
    // whose status was not set is written out as completed.
    std::int32_t m_status { 0 };
    std::optional<std::string> m_distance;
    std::optional<double> m_rating;
    std::optional<std::string> m_note;
    bool m_draft { false };
    std::shared_ptr<SamplePlace> m_place;
    std::optional<std::vector<std::shared_ptr<SamplePlace>>> m_stops;
};

// Inherits the base's map and changes one entry.
class SampleReceiptDetail final : public platform::ModelBase<SampleReceiptDetail, SampleReceipt> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        // The base declares note; the entry here moves its path to memo, while paths such as id
        // for tripId come down unchanged.
        static const auto cls = classBuilder("SampleReceiptDetail")
                                    .property("fare", &SampleReceiptDetail::m_fare)
                                    .JSONKeyPath("note", "memo")
                                    .build();
        return *cls;
    }

    // A body that also carries an entry of no property, as a request body may.
    platform::PropertyDictionary dictionaryValue() const override
    {
        // The override starts from the base's values, since a dictionary built anew would lose the
        // properties' own entries.
        auto values = SampleReceipt::dictionaryValue();
        values["paymentType"] = "card";
        return values;
    }

    std::optional<std::string> m_fare;
};

class JSONAdapterTest : public PlatformTest { };

TEST_F(JSONAdapterTest, ReadsEveryPropertyFromItsKeyPath)
{
    // The keys draft and tripId are decoys: both bear a property's name, but neither is a path
    // that property is read from. driver_rating is a whole number that has to end up in a double.
    auto json = platform::parseJson(R"({
        "id": "t1", "status": "canceled", "stats": { "distance": "3.2 mi" }, "driver_rating": 5,
        "note": "gate code 12", "draft": true, "tripId": "not this one",
        "place": { "name": "Home", "latitude": 41.9 },
        "stops": [ { "name": "a" }, "not a place", { "name": "b" } ] })")
                    .value();
    auto read = JSONAdapter::modelOfClass<SampleReceipt>(json);
    ASSERT_TRUE(read);
    const auto& receipt = *read;
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->m_tripId, "t1");
    EXPECT_EQ(receipt->m_status, 1);
    EXPECT_EQ(receipt->m_distance, "3.2 mi");
    EXPECT_EQ(receipt->m_rating, 5.0);
    EXPECT_EQ(receipt->m_note, "gate code 12");
    EXPECT_FALSE(receipt->m_draft); // Kept out of JSON.
    ASSERT_NE(receipt->m_place, nullptr);
    EXPECT_TRUE(receipt->m_place->isEqual(*SamplePlace::make("Home", 41.9)));
    ASSERT_TRUE(receipt->m_stops);
    ASSERT_EQ(receipt->m_stops->size(), 2u); // The element that is no dictionary is left out.
    EXPECT_EQ(receipt->m_stops->at(1)->name(), "b");
}

TEST_F(JSONAdapterTest, LeavesAbsentKeysAloneAndTakesNullAsNone)
{
    struct Case {
        const char* json;
        std::int32_t status;
        std::optional<std::string> note;
        bool hasPlace;
    };
    // An absent key leaves the field's default, so status stays 0, while an explicit null goes
    // through the transformer and gives -1. An empty object is still enough to make a place.
    const Case cases[] = {
        { R"({})", 0, std::nullopt, false },
        { R"({"stats": {}})", 0, std::nullopt, false },
        { R"({"status": null, "note": null})", -1, std::nullopt, false },
        { R"({"place": "home"})", 0, std::nullopt, false }, // No dictionary, no place.
        { R"({"place": {}})", 0, std::nullopt, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto read = JSONAdapter::modelOfClass<SampleReceipt>(platform::parseJson(c.json).value());
        ASSERT_TRUE(read);
        const auto& receipt = *read;
        EXPECT_EQ(receipt->m_status, c.status);
        EXPECT_EQ(receipt->m_note, c.note);
        EXPECT_EQ(receipt->m_place != nullptr, c.hasPlace);
    }
}

TEST_F(JSONAdapterTest, FailsWithAnErrorWhenAValueCannotBeHeld)
{
    struct Case {
        const platform::ModelClass& cls;
        Json json;
        long code;
    };
    // Unlike a place that is no dictionary, which is passed over, a scalar of the wrong type fails
    // the whole read: the number 12 is not turned into text for tripId. RQModel fails because of
    // its class, although the empty object it is given is a dictionary.
    const Case cases[] = {
        { SampleReceipt::staticModelClass(), Json::array(), platform::kModelJSONAdapterErrorNotADictionary },
        { SampleReceipt::staticModelClass(), Json { { "status", "lost" } },
            platform::kModelJSONAdapterErrorInvalidValue },
        { SampleReceipt::staticModelClass(), Json { { "driver_rating", "five" } },
            platform::kModelJSONAdapterErrorInvalidValue },
        { SampleReceipt::staticModelClass(), Json { { "id", 12 } },
            platform::kModelJSONAdapterErrorInvalidValue },
        { rider::RQModel::staticModelClass(), Json::object(), platform::kModelJSONAdapterErrorAbstractClass },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.dump());
        auto read = JSONAdapter::modelOfClass(c.cls, c.json);
        ASSERT_FALSE(read);
        const platform::Error& error = read.error();
        EXPECT_EQ(error.domain, platform::kModelJSONAdapterErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.localizedDescription.empty());
    }
}

TEST_F(JSONAdapterTest, SubclassesInheritTheMapAndMayChangeIt)
{
    // Both memo and note are present, so the result shows that the inherited path no longer counts
    // once a subclass has changed it.
    auto read = JSONAdapter::modelOfClass<SampleReceiptDetail>(
        Json { { "id", "t2" }, { "memo", "from memo" }, { "note", "not this" }, { "fare", "$5" } });
    ASSERT_TRUE(read);
    const auto& detail = *read;
    EXPECT_EQ(detail->m_tripId, "t2");
    EXPECT_EQ(detail->m_note, "from memo");
    EXPECT_EQ(detail->m_fare, "$5");
}

TEST_F(JSONAdapterTest, WritesEveryValueUnderItsKeyPath)
{
    auto receipt = std::make_shared<SampleReceipt>();
    receipt->m_tripId = "t1";
    receipt->m_status = 1;
    receipt->m_distance = "3.2 mi";
    receipt->m_draft = true;
    receipt->m_place = SamplePlace::make("Home", 41.9);
    receipt->m_stops = std::vector<std::shared_ptr<SamplePlace>> { SamplePlace::make("a", 1) };

    // The rating and note were not set and appear as null instead of being left out. The draft
    // flag is missing although it was set to true, and stats is built as an object to hold
    // distance.
    Json expected = {
        { "id", "t1" },
        { "status", "canceled" },
        { "stats", { { "distance", "3.2 mi" } } },
        { "driver_rating", nullptr },
        { "note", nullptr },
        { "place", { { "name", "Home" }, { "latitude", 41.9 } } },
        { "stops", Json::array({ { { "name", "a" }, { "latitude", 1 } } }) },
    };
    EXPECT_EQ(JSONAdapter::JSONDictionaryFromModel(*receipt), expected);
}

TEST_F(JSONAdapterTest, WritesEntriesOfNoPropertyUnderTheirOwnName)
{
    auto detail = std::make_shared<SampleReceiptDetail>();
    detail->m_note = "n";
    Json json = JSONAdapter::JSONDictionaryFromModel(*detail);
    EXPECT_EQ(json["paymentType"], "card");
    EXPECT_EQ(json["memo"], "n");
    // The changed path replaces the inherited one, so the value is not written twice.
    EXPECT_FALSE(json.contains("note"));
    EXPECT_EQ(json["status"], "completed");
}

TEST_F(JSONAdapterTest, ReadsBackWhatItWrote)
{
    auto receipt = std::make_shared<SampleReceipt>();
    receipt->m_tripId = "t1";
    // This is the status that travels as null, so the round trip covers a null with a meaning of
    // its own. The draft flag keeps its default, since a value kept out of JSON could not come
    // back equal.
    receipt->m_status = -1;
    receipt->m_rating = 4.5;
    receipt->m_place = SamplePlace::make("Home", 41.9);
    auto again = JSONAdapter::modelOfClass<SampleReceipt>(JSONAdapter::JSONDictionaryFromModel(*receipt));
    ASSERT_TRUE(again);
    EXPECT_TRUE((*again)->isEqual(*receipt));
}

} // namespace
} // namespace tavo::test
