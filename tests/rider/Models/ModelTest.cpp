/*
 * Exercises the model layer: class tables that map string keys to members, and the setters,
 * comparison, copying, merging, archiving and observation built on those tables. A table is built
 * once, on the first call of staticModelClass(), and a setter looks its member up there to learn
 * which key to report. Observers register on a model and hold a token whose lifetime is the length
 * of the observation. Most of the sample models come from the support header, while the classes
 * here add cases such as an undeclared member and a computed key. Models are used on the main
 * thread, and one test checks that other threads are refused.
 */
#include "ModelTestSupport.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClass.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyObserver.h"
#include "platform/model/PropertyValue.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tavo::test {
namespace {

using platform::Json;
using platform::PropertyValue;

class ModelTest : public PlatformTest { };

// Hears every change, as the change recorder does.
class ChangeLog final : public platform::PropertyObserver {
public:
    explicit ChangeLog(platform::Model& model)
        : m_observation(model.addPropertyObserver(*this))
    {
    }
    // Appends to both lists in step, so keys[i] and changes[i] describe the same change.
    void observeValueForKey(platform::Model&, std::string_view key, platform::PropertyChange change) override
    {
        keys.emplace_back(key);
        changes.push_back(std::move(change));
    }
    std::vector<std::string> keys;
    std::vector<platform::PropertyChange> changes;

private:
    // Declared after the two lists on purpose: it is initialised last and destroyed first, so no
    // change can arrive while the lists do not exist.
    platform::PropertyObservation m_observation;
};

// Counts the changes it hears.
struct CallCounter final : platform::PropertyObserver {
    void observeValueForKey(platform::Model&, std::string_view, platform::PropertyChange) override
    {
        ++calls;
    }
    int calls { 0 };
};

// A key that differs from its member's name, beside the base class's keys.
class SampleAccount final : public platform::ModelBase<SampleAccount, SamplePlace> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        // The static local is built on the first call and kept, so later calls return the same
        // object and classes can be compared by address. Just the class's own keys are listed,
        // since "name" and "latitude" come from SamplePlace's table.
        static const auto cls = classBuilder("SampleAccount")
                                    .property("admin", &SampleAccount::m_isAdmin)
                                    .property("balance", &SampleAccount::m_balance)
                                    .build();
        return *cls;
    }
    void setAdmin(bool v) { setProperty(m_isAdmin, v); }
    void setBalance(std::optional<double> v) { setProperty(m_balance, v); }
    // A member the table leaves out, set as if it were a property: the class's own mistake.
    void setScratch(int v) { setProperty(m_scratch, v); }

private:
    bool m_isAdmin { false };
    int m_scratch { 0 };
    std::optional<double> m_balance;
};

TEST_F(ModelTest, ListsPropertyKeysOnceWithTheBaseClassFirst)
{
    // "nickname" is the subclass's own key and follows the two inherited ones. Other tests depend
    // on this order when they compare lists of keys.
    EXPECT_EQ(SampleNamedPlace::staticModelClass().propertyKeys(),
        (std::vector<std::string> { "name", "latitude", "nickname" }));
    EXPECT_EQ(&SampleNamedPlace::staticModelClass(), &SampleNamedPlace::staticModelClass());
    EXPECT_EQ(rider::RQModel::staticModelClass().propertyKeys(), std::vector<std::string> {});
    EXPECT_TRUE(SampleNamedPlace::staticModelClass().isSubclassOf(SamplePlace::staticModelClass()));
    EXPECT_FALSE(SamplePlace::staticModelClass().isSubclassOf(SampleNamedPlace::staticModelClass()));
}

TEST_F(ModelTest, RefusesAClassThatDeclaresAKeyTwice)
{
    // The clash is with an inherited key: SamplePlace already declares "name", and Twice binds it
    // to a second member. The table is built inside a lambda so that EXPECT_THROW can catch the
    // refusal.
    struct Twice final : public SamplePlace {
        std::optional<std::string> other;
    };
    auto declare = [] {
        platform::ModelClassBuilder<Twice, SamplePlace>("Twice").property("name", &Twice::other).build();
    };
    EXPECT_THROW(declare(), std::logic_error);
}

struct SetByNameCase {
    const char* key;
    Json value;
    Json expectedBack; // What valueForKey gives afterwards.
};

TEST_F(ModelTest, SetsEveryKindOfPropertyByName)
{
    // Numbers convert between kinds: 2.9 is cut to 2 rather than rounded, true counts as 1, and 1
    // becomes true for a flag. The 13-digit count would not fit in 32 bits. Null clears the
    // optional properties, and an empty text in "mixed" stays an empty text instead of turning
    // into none.
    const SetByNameCase cases[] = {
        { "text", "hello", "hello" },
        { "text", nullptr, nullptr },
        { "count", 1596240000000, 1596240000000 },
        { "count", 2.9, 2 },
        { "count", true, 1 },
        { "ratio", 1.25, 1.25 },
        { "flag", 1, true },
        { "flag", 0, false },
        { "status", 3, 3 },
        { "confirmed", false, false },
        { "confirmed", nullptr, nullptr },
        { "mixed", "", "" },
        { "mixed", 7, 7 },
        { "when", 1445444940.5, 1445444940.5 },
        { "tags", Json::array({ "route", "locality" }), Json::array({ "route", "locality" }) },
        { "tags", nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        // A fresh record for each case, so a value left by an earlier one cannot make a later one
        // pass.
        auto record = std::make_shared<SampleRecord>();
        record->setValueForKey(c.key, c.value);
        EXPECT_EQ(record->valueForKey(c.key), PropertyValue(c.expectedBack));
    }
}

TEST_F(ModelTest, RefusesUnknownKeysAndValuesThePropertyCannotHold)
{
    // The third field is not read in this test; nullptr just fills it. The last case shows that a
    // JSON object is not turned into a model by a plain set: "place" needs a model pointer.
    const SetByNameCase cases[] = {
        { "nothing", "x", nullptr },
        { "text", 12, nullptr }, // A number is never taken as a text.
        { "count", "12", nullptr }, // Nor a text as a number.
        { "count", nullptr, nullptr }, // A plain number has no none.
        { "flag", "yes", nullptr },
        { "tags", "route", nullptr },
        { "tags", Json::array({ 1 }), nullptr },
        { "place", Json::object(), nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        auto record = std::make_shared<SampleRecord>();
        EXPECT_THROW(record->setValueForKey(c.key, c.value), std::invalid_argument);
    }
    // Reading an unknown key throws as well, so a misspelt key cannot pass for an empty value.
    EXPECT_THROW(std::make_shared<SampleRecord>()->valueForKey("nothing"), std::invalid_argument);
}

TEST_F(ModelTest, SetsModelsByNameOnlyOfTheDeclaredClass)
{
    auto record = std::make_shared<SampleRecord>();
    auto named = std::make_shared<SampleNamedPlace>();
    // The property is declared as SamplePlace, and a subclass is accepted. The SampleRecord below
    // is a model too, but of an unrelated class, and is refused.
    record->setValueForKey("place", PropertyValue(named));
    EXPECT_EQ(record->place(), named);

    EXPECT_THROW(record->setValueForKey("place", PropertyValue(std::make_shared<SampleRecord>())),
        std::invalid_argument);
    record->setValueForKey("places", platform::ModelList { named, SamplePlace::make("b", 2) });
    ASSERT_TRUE(record->places());
    EXPECT_EQ(record->places()->size(), 2u);
    // An empty value resets a model property to a null pointer, in contrast to a plain number,
    // which refuses null.
    record->setValueForKey("place", PropertyValue());
    EXPECT_EQ(record->place(), nullptr);
}

TEST_F(ModelTest, ComparesModelsByClassAndEveryValue)
{
    auto a = SamplePlace::make("Home", 41.9);
    auto b = SamplePlace::make("Home", 41.9);
    // Two separate objects with the same values are equal, and equal models must share a hash or
    // they could not serve as keys in a hashed container.
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());

    b->setLatitude(std::nullopt);
    EXPECT_FALSE(a->isEqual(*b));
    a->setLatitude(std::nullopt);
    EXPECT_TRUE(a->isEqual(*b)); // None equals none.

    // At this point a has the name "Home" and no latitude, and so does the new model, whose
    // nickname is none. The values agree, so the class alone decides the result, in both
    // directions.
    auto named = std::make_shared<SampleNamedPlace>();
    named->setName("Home");
    EXPECT_FALSE(a->isEqual(*named)); // Exactly the same class, not a subclass.
    EXPECT_FALSE(named->isEqual(*a));
}

TEST_F(ModelTest, ComparesNestedModelsListsAndDictionariesByValue)
{
    // Builds a whole new set of nested models on each call. No pointer is shared between a and b,
    // so they can be equal through their contents alone.
    auto make = [] {
        auto record = std::make_shared<SampleRecord>();
        record->setPlace(SamplePlace::make("Home", 1));
        record->setPlaces(SampleRecord::Places { SamplePlace::make("a", 1), SamplePlace::make("b", 2) });
        record->setPlacesById(SampleRecord::PlacesById { { "8", SamplePlace::make("c", 3) } });
        record->setMixed(Json { { "n", 1 } });
        return record;
    };
    auto a = make();
    auto b = make();
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());

    b->setMixed(Json { { "n", 1.0 } }); // Numbers compare by value.
    EXPECT_TRUE(a->isEqual(*b));
    // The hash has to follow the same rule as equality: 1 and 1.0 are equal, so they must hash
    // alike.
    EXPECT_EQ(a->hash(), b->hash());

    // Changes a place deep inside b without calling any setter of b. Equality must therefore look
    // into the dictionary's models each time, as a result remembered from the check above would be
    // stale.
    b->placesById()->at("8")->setName("d");
    EXPECT_FALSE(a->isEqual(*b));
}

TEST_F(ModelTest, CopiesIntoANewModelOfTheSameClass)
{
    auto place = std::make_shared<SampleNamedPlace>();
    place->setName("Home");
    place->setNickname("Mum's");
    auto copy = place->copy();
    ASSERT_NE(copy, place);
    // copy() is called through a subclass object and must give that subclass, with its nickname,
    // and not a plain SamplePlace.
    EXPECT_EQ(&copy->modelClass(), &SampleNamedPlace::staticModelClass());
    EXPECT_TRUE(copy->isEqual(*place));

    auto record = std::make_shared<SampleRecord>();
    record->setPlace(place);
    auto recordCopy = std::static_pointer_cast<SampleRecord>(record->copy());
    // The copy is shallow: both records point to one place, so renaming it through either would
    // show in both.
    EXPECT_EQ(recordCopy->place(), place); // Sub-models are shared.
}

TEST_F(ModelTest, GivesADictionaryOfValuesAndMakesModelsFromOne)
{
    auto place = SamplePlace::make("Home", 41.9);
    place->setName(std::nullopt);
    auto values = place->dictionaryValue();
    // A property without a value keeps its key, with null. That lets the dictionary describe the
    // model completely, and making a model from it sets the name back to none. An archive differs
    // here, as it leaves such keys out.
    EXPECT_EQ(values, (platform::PropertyDictionary { { "name", nullptr }, { "latitude", 41.9 } }));

    auto made = platform::Model::modelWithDictionary(SamplePlace::staticModelClass(), values);
    EXPECT_TRUE(made->isEqual(*place));

    const platform::PropertyDictionary unknownKey { { "height", 3 } };
    EXPECT_THROW(platform::Model::modelWithDictionary(SamplePlace::staticModelClass(), unknownKey),
        std::invalid_argument);
    // The two refusals differ in kind: an unknown key is a bad argument, while asking for a model
    // of the base class is a mistake in the calling code, even with an empty dictionary.
    EXPECT_THROW(
        platform::Model::modelWithDictionary(rider::RQModel::staticModelClass(), {}), std::logic_error);
}

TEST_F(ModelTest, MergesTheValuesOfTheKeysBothClassesHave)
{
    auto target = SamplePlace::make("Old", 1);
    auto source = std::make_shared<SampleNamedPlace>();
    source->setName("New");
    source->setNickname("ignored: the target has no nickname");
    ChangeLog log(*target);

    // The source's missing latitude is merged like any other value: the target starts with 1 and
    // ends with none. "nickname" is skipped without an error because the target's class does not
    // declare it.
    target->mergeValuesForKeysFromModel(*source);

    EXPECT_EQ(target->name(), "New");
    EXPECT_EQ(target->latitude(), std::nullopt);
    EXPECT_EQ(log.keys, (std::vector<std::string> { "name", "latitude" })); // Through the setters.
}

TEST_F(ModelTest, ArchivesAndUnarchivesEveryKindOfValue)
{
    auto record = std::make_shared<SampleRecord>();
    record->setText("text");
    record->setCount(1596240000000);
    record->setFlag(true);
    record->setStatus(2);
    // False is a value of its own for an optional flag and has to come back as false, not as none.
    record->setValueForKey("confirmed", false);
    record->setMixed(Json::array({ 1, "two" }));
    record->setWhen(SampleRecord::Date(std::chrono::seconds(1445444940)));
    record->setTags(std::vector<std::string> { "a" });
    auto named = std::make_shared<SampleNamedPlace>();
    named->setNickname("Work");
    record->setPlace(named);
    record->setPlaces(SampleRecord::Places { SamplePlace::make("a", 1) });
    record->setPlacesById(SampleRecord::PlacesById { { "1", SamplePlace::make("b", 2) } });

    Json archive = record->archivedValue();
    EXPECT_EQ(archive["$class"], "SampleRecord");
    EXPECT_EQ(archive["place"]["$class"], "SampleNamedPlace");
    // The archive goes through text and a parser before it is read, so what is compared is what a
    // stored archive would give, not the JSON object still in memory.
    auto restored = platform::Model::unarchive(platform::parseJson(platform::jsonCompact(archive)).value());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isEqual(*record));
    // The subclass a property holds survives.
    EXPECT_NE(std::dynamic_pointer_cast<SampleNamedPlace>(
                  std::static_pointer_cast<SampleRecord>(restored)->place()),
        nullptr);
}

TEST_F(ModelTest, LeavesNoneOutOfTheArchive)
{
    auto place = std::make_shared<SamplePlace>();
    place->setLatitude(3);
    EXPECT_EQ(place->archivedValue(), (Json { { "$class", "SamplePlace" }, { "latitude", 3 } }));
}

TEST_F(ModelTest, RefusesArchivesItCannotRead)
{
    // Without these two calls the last two cases could be refused for an unknown class name, and
    // their real point, a bad value inside a known class, would go untested.
    SamplePlace::staticModelClass(); // Classes are known by name once built.
    SampleRecord::staticModelClass();
    // In turn: not an object, a class nobody built, a text where a number belongs, and a nested
    // model of the wrong class. One bad part refuses the whole archive; no half-filled model is
    // returned.
    const Json cases[] = {
        Json::array(),
        Json { { "$class", "NoSuchClass" } },
        Json { { "$class", "SamplePlace" }, { "latitude", "north" } },
        Json { { "$class", "SampleRecord" }, { "place", { { "$class", "SampleRecord" } } } },
    };
    for (const auto& archive : cases) {
        SCOPED_TRACE(archive.dump());
        EXPECT_EQ(platform::Model::unarchive(archive), nullptr);
    }
    // Without a known class name, the class the caller expects is used.
    auto place = platform::Model::unarchive(Json { { "name", "x" } }, &SamplePlace::staticModelClass());
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(std::static_pointer_cast<SamplePlace>(place)->name(), "x");
}

TEST_F(ModelTest, ObserversHearRealChangesThroughSettersOnly)
{
    auto record = std::make_shared<SampleRecord>();
    ChangeLog log(*record);

    // Of the six writes that follow, three are heard: the first text, the count and the first
    // place. The setter compares by value before it reports.
    record->setText("a");
    record->setText("a"); // Equal: not heard.
    record->setValueForKey("count", 5); // By name, through the setter.
    record->storeTextWithoutRecording("raw"); // The raw path.
    record->setPlace(SamplePlace::make("x", 1));
    auto equalPlace = SamplePlace::make("x", 1);
    record->setPlace(equalPlace); // A new but equal model: stored, not heard.

    EXPECT_EQ(log.keys, (std::vector<std::string> { "text", "count", "place" }));
    EXPECT_EQ(log.changes[0].oldValue, PropertyValue()); // None is reported as null.
    EXPECT_EQ(log.changes[0].newValue, PropertyValue("a"));
    EXPECT_EQ(log.changes[1].oldValue, PropertyValue(0));
    EXPECT_EQ(record->text(), "raw");
    // The pointer check matters because the two places are equal by value. It shows that the
    // second object did replace the first, although observers heard nothing.
    EXPECT_EQ(record->place(), equalPlace);
}

TEST_F(ModelTest, SettersReportTheKeyTheTableGivesTheirMember)
{
    // Two models: the members' places are found from the first and hold for every other.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto account = std::make_shared<SampleAccount>();
        ChangeLog log(*account);

        // Own and inherited setters take turns here, so a lookup that searched one table alone, or
        // mixed up the two, would report a wrong key or fail.
        account->setBalance(2.5);
        account->setName("a"); // The base class's setter and table.
        account->setAdmin(true);
        account->setLatitude(1);

        EXPECT_EQ(log.keys, (std::vector<std::string> { "balance", "name", "admin", "latitude" }));
        EXPECT_EQ(account->modelClass().name(), "SampleAccount");
    }
}

TEST_F(ModelTest, RefusesASetterOfAMemberItsTableDoesNotDeclare)
{
    auto account = std::make_shared<SampleAccount>();
    ChangeLog log(*account);
    try {
        // FAIL() is reached if the setter returns normally. The error must name the class, so that
        // whoever forgot the table entry can find it, and observers must not have been called by
        // then.
        account->setScratch(1);
        FAIL() << "the setter reported a change under no key";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("SampleAccount"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(log.keys.empty());
}

TEST_F(ModelTest, ObservationEndsWithItsToken)
{
    auto place = std::make_shared<SamplePlace>();
    CallCounter dropped;
    CallCounter counter;
    // Declared for the whole test as a control: it hears "a", "b", "c" and "d", which proves that
    // the setters kept reporting after the other observers had gone.
    ChangeLog kept(*place);
    {
        auto observation = place->addPropertyObserver(dropped);
        place->setName("a");
    }
    place->setName("b");
    EXPECT_EQ(dropped.calls, 1);

    // A moved token keeps observing; the one it came from removes nothing.
    auto first = place->addPropertyObserver(counter);
    platform::PropertyObservation moved = std::move(first);
    // Resetting a moved-from token must do nothing. If it still removed the observer, the change
    // to "c" would not be counted.
    first.reset();
    place->setName("c");
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(moved.isActive());
    EXPECT_FALSE(first.isActive());
    moved.reset();
    place->setName("d");
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(kept.keys.size(), 4u);
}

TEST_F(ModelTest, AnObservationMayOutliveItsModel)
{
    CallCounter counter;
    auto place = std::make_shared<SamplePlace>();
    auto observation = place->addPropertyObserver(counter);
    EXPECT_TRUE(observation.isActive());
    // Drops the sole owner, so the model is destroyed while its token still exists. The token must
    // not keep the model alive, and has to notice that it is gone before it tries to remove
    // anything.
    place.reset();
    EXPECT_FALSE(observation.isActive());
    observation.reset(); // Nothing left to remove.
}

TEST_F(ModelTest, RefusesSettersAndObservationOffTheMainThread)
{
    CallCounter counter;
    auto place = std::make_shared<SamplePlace>();
    // Three ways into a model, each to be run on a worker thread. The token in the last one is
    // local, so it would end with the call if it were ever granted.
    const std::pair<const char*, std::function<void()>> entries[] = {
        { "setter", [&] { place->setName("worker"); } },
        { "set by name", [&] { place->setValueForKey("name", "worker"); } },
        { "observation", [&] { auto observation = place->addPropertyObserver(counter); } },
    };
    for (const auto& [what, call] : entries) {
        SCOPED_TRACE(what);
        bool refused = false;
        // The exception has to be caught inside the worker, because one that leaves a thread's
        // function ends the process. "refused" needs no lock, as it is read after join().
        std::thread worker([&] {
            try {
                call();
            } catch (const std::logic_error&) {
                refused = true;
            }
        });
        worker.join();
        EXPECT_TRUE(refused);
    }
    // A refusal must come before any effect: no name was stored and no observer was registered.
    EXPECT_EQ(place->name(), std::nullopt);
    EXPECT_FALSE(place->hasPropertyObservers());
}

TEST_F(ModelTest, AnObserverMayStopObservingWhileBeingCalled)
{
    // Ends its own observation from within the callback, while the model is still going through
    // its observers. The model has to allow its list to shrink during that walk.
    struct Once final : platform::PropertyObserver {
        void observeValueForKey(platform::Model&, std::string_view, platform::PropertyChange) override
        {
            ++calls;
            observation.reset();
        }
        int calls { 0 };
        platform::PropertyObservation observation;
    };
    auto place = std::make_shared<SamplePlace>();
    Once once;
    ChangeLog log(*place);
    // The token is stored in the observer itself, so it is assigned after construction. The
    // callback can reset it from the first change on, as no setter runs before this line.
    once.observation = place->addPropertyObserver(once);

    place->setName("a");
    place->setName("b");

    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(log.keys.size(), 2u);
}

// A label computed from the name, falling back to the latitude, and heard as "label".
class SampleLabelledPlace final : public platform::ModelBase<SampleLabelledPlace, SamplePlace> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        // The dependent key names the properties it is computed from and the getter that computes
        // it. A change to either property makes the label be compared before and after.
        static const auto cls
            = classBuilder("SampleLabelledPlace")
                  .property("note", &SampleLabelledPlace::m_note)
                  .dependentKey("label", { "name", "latitude" }, &SampleLabelledPlace::label)
                  .build();
        return *cls;
    }
    std::string label() const
    {
        // A name wins whenever there is one, even an empty one. Otherwise the latitude is cut to a
        // whole number, so 3.7 gives "3", and with neither the label is "".
        if (name())
            return *name();
        return latitude() ? std::to_string(static_cast<int>(*latitude())) : "";
    }
    void setNote(std::optional<std::string> v) { setProperty(m_note, std::move(v)); }

private:
    std::optional<std::string> m_note;
};

// Hears the dependent keys only.
class DependentLog final : public platform::PropertyObserver {
public:
    explicit DependentLog(platform::Model& model)
        : m_observation(model.addPropertyObserver(*this))
    {
    }
    void observeValueForKey(platform::Model&, std::string_view key, platform::PropertyChange) override
    {
        order.emplace_back(key);
    }
    void observeValueForDependentKey(
        platform::Model&, std::string_view key, platform::PropertyChange change) override
    {
        // The prefix tells the two kinds of call apart in a single list, which keeps their
        // relative order and so lets the test check that the property comes first.
        order.push_back("dependent " + std::string(key));
        changes.push_back(std::move(change));
    }
    std::vector<std::string> order;
    std::vector<platform::PropertyChange> changes;

private:
    platform::PropertyObservation m_observation;
};

TEST_F(ModelTest, ADependentKeyIsHeardAfterThePropertyThatChangedIt)
{
    auto place = std::make_shared<SampleLabelledPlace>();
    DependentLog log(*place);
    ChangeLog recorder(*place);

    place->setLatitude(3); // "" -> "3"
    place->setValueForKey("name", "Home"); // "3" -> "Home", by name
    // Latitude is one of the label's inputs, but the name still wins, so the label is "Home"
    // before and after. Naming a property as an input is not enough to be heard; the computed
    // value must differ.
    place->setLatitude(4); // The label stays "Home": not heard.
    place->setNote("n"); // Affects no dependent key.

    EXPECT_EQ(log.order,
        (std::vector<std::string> {
            "latitude", "dependent label", "name", "dependent label", "latitude", "note" }));
    ASSERT_EQ(log.changes.size(), 2u);
    EXPECT_EQ(log.changes[0].oldValue, PropertyValue(""));
    EXPECT_EQ(log.changes[0].newValue, PropertyValue("3"));
    EXPECT_EQ(log.changes[1].oldValue, PropertyValue("3"));
    EXPECT_EQ(log.changes[1].newValue, PropertyValue("Home"));
    // Observers that record properties never hear the dependent key.
    EXPECT_EQ(recorder.keys, (std::vector<std::string> { "latitude", "name", "latitude", "note" }));
}

TEST_F(ModelTest, RefusesADependentKeyOnAMissingPropertyOrNamedLikeOne)
{
    struct Labelled final : public SamplePlace {
        std::string label() const { return ""; }
    };
    // Each lambda breaks one rule. The first has a free key but an input that does not exist. The
    // second has a valid input, "latitude", but its key is already the inherited property "name".
    auto onMissing = [] {
        platform::ModelClassBuilder<Labelled, SamplePlace>("LabelledOnMissing")
            .dependentKey("label", { "nowhere" }, &Labelled::label)
            .build();
    };
    auto likeAProperty = [] {
        platform::ModelClassBuilder<Labelled, SamplePlace>("LabelledLikeAProperty")
            .dependentKey("name", { "latitude" }, &Labelled::label)
            .build();
    };
    EXPECT_THROW(onMissing(), std::logic_error);
    EXPECT_THROW(likeAProperty(), std::logic_error);
}

} // namespace
} // namespace tavo::test
