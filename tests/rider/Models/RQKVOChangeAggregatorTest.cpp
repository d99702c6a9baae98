/*
 * Checks an aggregator that watches a model's properties and keeps, for each changed key, the last
 * old and new value. A small sample model offers setters that report in different ways, and the
 * fixture attaches a recorder to a filled instance of it. Tests then write to the model and read
 * changes(). Where earlier writes would get in the way, they attach a fresh recorder at the point
 * from which changes should count.
 */
#include "rider/Models/RQKVOChangeAggregator.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using platform::PropertyValue;
using rider::RQKVOChangeAggregator;

// Carries one property of each kind the comparison has to deal with: optional text, an integer,
// raw JSON and a sub-model.
class SampleProfile final : public platform::ModelBase<SampleProfile, rider::RQModel> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        // Built once, at the first call, and kept for the rest of the process. A field has to be
        // registered here to be found by name, as setValueForKey() and propertyKeys() need.
        static const auto cls = classBuilder("SampleProfile")
                                    .property("name", &SampleProfile::m_name)
                                    .property("count", &SampleProfile::m_count)
                                    .property("rating", &SampleProfile::m_rating)
                                    .property("place", &SampleProfile::m_place)
                                    .build();
        return *cls;
    }

    void setName(std::optional<std::string> v) { setProperty(m_name, std::move(v)); }
    void setCount(std::int64_t v) { setProperty(m_count, v); }
    void setRating(std::optional<Json> v) { setProperty(m_rating, std::move(v)); }
    void setPlace(std::shared_ptr<SamplePlace> v) { setProperty(m_place, std::move(v)); }
    // Stores the rating in its own way, as a setter with side effects may.
    void setRatingAlways(std::optional<Json> v)
    {
        // The member must hold the new value before the report, which gets the old one beside it.
        // There is no comparison here, so equal values are reported too and the recorder has to
        // sort them out.
        auto old = std::exchange(m_rating, std::move(v));
        didChangeProperty(m_rating, old);
    }
    // Assigns the field without telling observers.
    void storeNameWithoutRecording(std::string v) { m_name = std::move(v); }

private:
    std::optional<std::string> m_name;
    std::int64_t m_count { 0 };
    std::optional<Json> m_rating;
    std::shared_ptr<SamplePlace> m_place;
};

class RQKVOChangeAggregatorTest : public PlatformTest {
protected:
    // Must stay declared before recorder, whose initializer uses it. The values are set while
    // nobody observes yet, so the recorder starts out empty.
    std::shared_ptr<SampleProfile> profile = [] {
        auto made = std::make_shared<SampleProfile>();
        made->setName("Ann");
        made->setCount(2);
        made->setRating(Json(4.5));
        made->setPlace(SamplePlace::make("Home", 41.9));
        return made;
    }();
    std::shared_ptr<RQKVOChangeAggregator> recorder
        = RQKVOChangeAggregator::aggregatorForKeyPaths(profile->propertyKeys(), profile);

    // Lists the keys in the order changes() yields them, not the order of the writes: setting name
    // before count still gives count, name.
    std::vector<std::string> changedKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& [key, change] : recorder->changes())
            keys.push_back(key);
        return keys;
    }
};

TEST_F(RQKVOChangeAggregatorTest, RecordsNothingForAValueEqualToTheOldOne)
{
    struct Case {
        const char* what;
        std::function<void(SampleProfile&)> set;
    };
    // In the third case 2.0 becomes the integer 2, which equals the stored count. The sub-model is
    // a different object with equal properties, so comparing pointers would wrongly record it.
    const Case cases[] = {
        { "the same text", [](SampleProfile& p) { p.setName(std::string("Ann")); } },
        { "the same number", [](SampleProfile& p) { p.setCount(2); } },
        { "the same number by name, as another kind",
            [](SampleProfile& p) { p.setValueForKey("count", 2.0); } },
        { "a new sub-model equal in every property",
            [](SampleProfile& p) { p.setPlace(SamplePlace::make("Home", 41.9)); } },
        { "the same JSON value through a setter that always reports",
            [](SampleProfile& p) { p.setRatingAlways(Json(4.5)); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts empty for each case, so a change recorded in one could not fail the next.
        auto fresh = RQKVOChangeAggregator::aggregatorForKeyPaths(profile->propertyKeys(), profile);
        c.set(*profile);
        EXPECT_TRUE(fresh->changes().empty());
    }
}

TEST_F(RQKVOChangeAggregatorTest, RecordsTheLastChangeOfEachProperty)
{
    profile->setName("Bob");
    profile->setCount(3);
    profile->setName("Ann"); // Changed back: still a change, from Bob to Ann.

    EXPECT_EQ(changedKeys(), (std::vector<std::string> { "count", "name" }));
    // Only the latest step is kept: after Ann, Bob, Ann the old value is Bob, not the Ann from the
    // start.
    const auto& name = recorder->changes().at("name");
    EXPECT_EQ(name.oldValue, PropertyValue("Bob"));
    EXPECT_EQ(name.newValue, PropertyValue("Ann"));
}

TEST_F(RQKVOChangeAggregatorTest, RecordsNoneAsNull)
{
    profile->setName(std::nullopt);
    const auto& name = recorder->changes().at("name");
    EXPECT_EQ(name.newValue, PropertyValue(nullptr));
    EXPECT_TRUE(name.newValue.isNone());
}

TEST_F(RQKVOChangeAggregatorTest, RecordsNoneReplacedByNoneAsNoChange)
{
    // Done before the fresh recorder is attached, so the step from 4.5 to none is not among its
    // changes.
    profile->setRating(std::nullopt);
    auto fresh = RQKVOChangeAggregator::aggregatorForKeyPaths(profile->propertyKeys(), profile);
    profile->setRatingAlways(std::nullopt);
    profile->setRatingAlways(Json(nullptr)); // JSON null is reported as none is: no change either.
    EXPECT_TRUE(fresh->changes().empty());
}

TEST_F(RQKVOChangeAggregatorTest, RecordsOnlyTheNamesItWatches)
{
    auto nameOnly = RQKVOChangeAggregator::aggregatorForKeyPaths({ "name" }, profile);
    // A real change, from 2 to 9, but of a key outside the list, so only the name is counted.
    profile->setCount(9);
    profile->setName("Cy");
    EXPECT_EQ(nameOnly->changes().size(), 1u);
    EXPECT_EQ(nameOnly->observedKeyPaths(), std::vector<std::string> { "name" });
    EXPECT_EQ(nameOnly->observedObject(), profile);
}

TEST_F(RQKVOChangeAggregatorTest, DoesNotRecordRawWrites)
{
    profile->storeNameWithoutRecording("Raw");
    EXPECT_TRUE(recorder->changes().empty());
}

TEST_F(RQKVOChangeAggregatorTest, StopsObservingWhenDestroyed)
{
    // A second observer beside the fixture's recorder; the model is free of observers only once
    // both are gone.
    auto counting = RQKVOChangeAggregator::aggregatorForKeyPaths(profile->propertyKeys(), profile);
    counting.reset();
    recorder.reset();
    EXPECT_FALSE(profile->hasPropertyObservers());
    profile->setName("After"); // Nobody to tell, nothing to crash on.
}

TEST_F(RQKVOChangeAggregatorTest, OutlivesItsModelSafely)
{
    // The recorder does not keep its model alive: giving up the fixture's pointer destroys the
    // model, and observedObject() turns null. Destroying the recorder afterwards must cope with a
    // model that no longer exists.
    profile.reset();
    EXPECT_EQ(recorder->observedObject(), nullptr);
    recorder.reset();
}

} // namespace
} // namespace tavo::test
