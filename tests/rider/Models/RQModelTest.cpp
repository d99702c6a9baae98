/*
 * Checks how models record changes between the start and end of an update and when they announce
 * them. A small family of sample models stands in for real ones: each opens a level, lets its base
 * class parse, sets its own properties and closes the level with a block that may post a
 * notification. Outside a bulk update a model fires when its outermost level closes; inside one it
 * is held, still recording, until the outermost bulk update ends. The tests read the outcome from
 * a notification log and from blocks that write down the keys they were given. Bulk depth and the
 * notification centre are shared by all models, so every begin needs its end.
 */
#include "rider/Models/RQModel.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQKVOChangeAggregator.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQChangeMap;
using rider::RQModel;

constexpr const char* kIdentityNotification = "sample-identity-prop-changed-notif";
constexpr const char* kRiderNotification = "sample-rider-prop-changed-notif";
constexpr const char* kRiderKey = "sample-rider-prop-changed-key";
constexpr const char* kTripNotification = "sample-trip-prop-changed-notif";
constexpr const char* kTripKey = "sample-trip-prop-changed-key";

// The change map yields its keys in alphabetical order and not in the order they were set, so
// setting firstName and then email is expected as "email firstName" throughout these tests.
std::vector<std::string> keysOf(const RQChangeMap& changes)
{
    std::vector<std::string> keys;
    for (const auto& [key, change] : changes)
        keys.push_back(key);
    return keys;
}

// An outside account of a person: parsed from inside the person's parse, announces itself.
class SampleIdentity final : public platform::ModelBase<SampleIdentity, RQModel> {
public:
    // The description is built on the first call and shared by later ones. The names given here
    // are the ones that appear in change lists and that lookups by key use.
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls
            = classBuilder("SampleIdentity").property("type", &SampleIdentity::m_type).build();
        return *cls;
    }
    // The level is opened before the base class parses and closed after the last setter, because a
    // change made outside it would not be recorded. The response may be null, in which case the
    // field falls back to none.
    void updateWithPingResponse(const Json* response) override
    {
        beginUpdates();
        RQModel::updateWithPingResponse(response);
        setType(rider::validatedString(response, "type", className(), std::nullopt));
        endUpdates(standardChangeBlock(
            kIdentityNotification, "sample-identity-prop-changed-key", NotificationSender::Model));
    }
    void setType(std::optional<std::string> v) { setProperty(m_type, std::move(v)); }

private:
    std::optional<std::string> m_type;
};

// A base class that records and leaves announcing to its subclass.
class SamplePerson : public platform::ModelBase<SamplePerson, RQModel> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("SamplePerson")
                                    .property("firstName", &SamplePerson::m_firstName)
                                    .property("status", &SamplePerson::m_status)
                                    .property("identity", &SamplePerson::m_identity)
                                    .build();
        return *cls;
    }
    // Called from a subclass, this level is an inner one: closing it only queues personBlock, and
    // nothing fires until the subclass closes its own. That is why a base class block runs first.
    void updateWithPingResponse(const Json* response) override
    {
        beginUpdates();
        RQModel::updateWithPingResponse(response);
        // The fallback is an empty text, not none, so the first parse of an answer without this
        // key still counts as a change. The status falls back to its initial 0 and stays silent in
        // the same situation.
        setFirstName(rider::validatedString(response, "firstName", className(), ""));
        setStatus(
            static_cast<std::int32_t>(rider::validatedInt64(response, "status", className(), 0).value_or(0)));
        // A new identity is made for each parse, and an answer without one clears the old. It runs
        // its own update inside the person's open level, so within a bulk update it begins after
        // the person and fires after it.
        std::shared_ptr<SampleIdentity> identity;
        if (const Json* json = rider::validatedDictionary(response, "identity", className())) {
            identity = std::make_shared<SampleIdentity>();
            identity->updateWithPingResponse(json);
        }
        setIdentity(std::move(identity));
        endUpdates(personBlock);
    }
    const std::optional<std::string>& firstName() const { return m_firstName; }
    void setFirstName(std::optional<std::string> v) { setProperty(m_firstName, std::move(v)); }
    void setStatus(std::int32_t v) { setProperty(m_status, v); }
    const std::shared_ptr<SampleIdentity>& identity() const { return m_identity; }
    void setIdentity(std::shared_ptr<SampleIdentity> v) { setProperty(m_identity, std::move(v)); }

    ChangeBlock personBlock; // None by default, as a recording base has.

private:
    std::optional<std::string> m_firstName;
    std::int32_t m_status { 0 };
    std::shared_ptr<SampleIdentity> m_identity;
};

class SampleRider final : public platform::ModelBase<SampleRider, SamplePerson> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("SampleRider")
                                    .property("email", &SampleRider::m_email)
                                    .property("balance", &SampleRider::m_balance)
                                    .build();
        return *cls;
    }
    // The email follows the same rule as the first name: none becomes an empty text on the first
    // parse. This is why "email" turns up in change lists of answers that never mention it.
    void updateWithPingResponse(const Json* response) override
    {
        beginUpdates();
        SamplePerson::updateWithPingResponse(response);
        setEmail(rider::validatedString(response, "email", className(), ""));
        endUpdates(standardChangeBlock(kRiderNotification, kRiderKey, NotificationSender::Model));
    }
    void setEmail(std::optional<std::string> v) { setProperty(m_email, std::move(v)); }
    // The balance is not read by the parse, so it changes only through this setter or a dictionary
    // update.
    void setBalance(std::optional<double> v) { setProperty(m_balance, v); }

private:
    std::optional<std::string> m_email;
    std::optional<double> m_balance;
};

// Posts after every parse, even when nothing changed.
class SampleTrip final : public platform::ModelBase<SampleTrip, RQModel> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls
            = classBuilder("SampleTrip").property("fareString", &SampleTrip::m_fareString).build();
        return *cls;
    }
    void updateWithPingResponse(const Json* response) override
    {
        beginUpdates();
        RQModel::updateWithPingResponse(response);
        setFareString(rider::validatedString(response, "fareString", className(), std::nullopt));
        // The block posts without looking at the changes, unlike the standard block, which stays
        // silent when there are none.
        endUpdates([](RQModel& trip, const RQChangeMap& changes) {
            postChangeNotification(trip, kTripNotification, kTripKey, NotificationSender::Model, changes);
        });
    }
    void setFareString(std::optional<std::string> v) { setProperty(m_fareString, std::move(v)); }

private:
    std::optional<std::string> m_fareString;
};

Json parse(const char* text)
{
    return platform::parseJson(text).value();
}

// The model takes a pointer, so the parsed answer is kept in a local that lives until the call
// returns.
void feed(RQModel& model, const char* json)
{
    Json response = parse(json);
    model.updateWithPingResponse(&response);
}

class RQModelTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        log.emplace(
            std::vector<std::string> { kIdentityNotification, kRiderNotification, kTripNotification });
    }

    std::optional<NotificationLog> log; // Made after the fixture resets the notification centre.
    std::vector<std::string> fired; // What the test's own blocks saw, in order.

    // Makes a block that adds one line to fired, such as "outer: email firstName", or just
    // "outer:" when nothing changed. It captures the fixture, so it must have run or been dropped
    // before the test ends.
    RQModel::ChangeBlock noting(std::string label)
    {
        return [this, label](RQModel&, const RQChangeMap& changes) {
            std::string line = label + ":";
            for (const auto& key : keysOf(changes))
                line += " " + key;
            fired.push_back(line);
        };
    }
};

// The recorder exists only from the first begin until the model has fired. An update without
// changes still runs its block, here with an empty list, and afterwards no recorder, block or
// level is left over.
TEST_F(RQModelTest, AnIdleModelHasNoRecorderNoBlocksAndNoLevels)
{
    auto rider = std::make_shared<SampleRider>();
    rider->beginUpdates();
    EXPECT_NE(rider->kvoAggregator(), nullptr);
    EXPECT_EQ(rider->pendingUpdateCount(), 1);
    rider->endUpdates(noting("block"));

    EXPECT_EQ(rider->kvoAggregator(), nullptr);
    EXPECT_EQ(rider->kvoUpdateBlockCount(), 0u);
    EXPECT_EQ(rider->pendingUpdateCount(), 0);
    EXPECT_EQ(fired, std::vector<std::string> { "block:" });
}

TEST_F(RQModelTest, NestedLevelsOutsideABulkUpdateFireOnceWhenTheOuterCloses)
{
    auto rider = std::make_shared<SampleRider>();
    rider->beginUpdates();
    rider->beginUpdates();
    rider->setFirstName("Ann");
    // Closing the inner level queues its block without running it. When it does run, it sees the
    // email too, although that was set after the inner level had closed: every queued block is
    // given the changes of the whole update.
    rider->endUpdates(noting("inner"));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(rider->pendingUpdateCount(), 1);
    rider->setEmail("ann@example.com");
    rider->endUpdates(noting("outer"));

    EXPECT_EQ(fired, (std::vector<std::string> { "inner: email firstName", "outer: email firstName" }));
}

TEST_F(RQModelTest, ABaseClassBlockRunsBeforeItsSubclassBlock)
{
    auto rider = std::make_shared<SampleRider>();
    rider->personBlock = noting("person");
    // There is no bulk update here, so each feed is a complete update that fires at its end. The
    // second repeats the same values, and setting a property to an equal value records nothing.
    feed(*rider, R"({"firstName": "Ann", "email": "ann@example.com"})");
    feed(*rider, R"({"firstName": "Ann", "email": "ann@example.com"})");

    // The second parse changed nothing: the blocks still run, with no changes, and the standard
    // block posts nothing.
    EXPECT_EQ(fired, (std::vector<std::string> { "person: email firstName", "person:" }));
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].keys, (std::vector<std::string> { "email", "firstName" }));
}

TEST_F(RQModelTest, TheStandardBlockPostsTheNameTheSenderAndTheChangedKeys)
{
    auto rider = std::make_shared<SampleRider>();
    feed(*rider, R"({"firstName": "Ann", "status": 2})");

    ASSERT_EQ(log->entries().size(), 1u);
    const auto& entry = log->entries()[0];
    EXPECT_EQ(entry.name, kRiderNotification);
    EXPECT_EQ(entry.sender, rider);
    EXPECT_EQ(entry.userInfo.size(), 1u); // Exactly one entry: the change key.
    EXPECT_TRUE(entry.userInfo.contains(kRiderKey));
    // Two keys were sent but three are listed, because the missing email went from none to an
    // empty text.
    EXPECT_EQ(entry.keys, (std::vector<std::string> { "email", "firstName", "status" }));
}

TEST_F(RQModelTest, TheStandardBlockCanPostWithoutASender)
{
    auto rider = std::make_shared<SampleRider>();
    // The fixture's log listens only for its own three names, so this one needs a log of its own.
    NotificationLog city({ "sample-city-notif" });
    rider->beginUpdates();
    rider->setEmail("x");
    rider->endUpdates(
        RQModel::standardChangeBlock("sample-city-notif", "k", RQModel::NotificationSender::None));
    ASSERT_EQ(city.entries().size(), 1u);
    EXPECT_EQ(city.entries()[0].sender, nullptr);
}

TEST_F(RQModelTest, AModelThatPostsRegardlessPostsAnEmptyList)
{
    auto trip = std::make_shared<SampleTrip>();
    // A null answer leaves the fare at none, so neither parse changes anything, and both still
    // post.
    trip->updateWithPingResponse(nullptr);
    trip->updateWithPingResponse(nullptr);
    ASSERT_EQ(log->names(), (std::vector<std::string> { kTripNotification, kTripNotification }));
    EXPECT_EQ(log->entries()[1].userInfo, (Json { { kTripKey, Json::array() } }));
}

// Changes are recorded as they happen, not by comparing the first value with the last. Ann to Bob
// to Ann ends where it began and is still reported, so a listener must not take a listed key as
// proof of a new value.
TEST_F(RQModelTest, AValueChangedAndChangedBackIsReportedAsChanged)
{
    auto rider = std::make_shared<SampleRider>();
    rider->setFirstName("Ann");
    rider->beginUpdates();
    rider->setFirstName("Bob");
    rider->setFirstName("Ann");
    rider->endUpdates(noting("block"));
    EXPECT_EQ(fired, std::vector<std::string> { "block: firstName" });
}

// The first update takes its recorder with it when it fires, so the email set in between belongs
// to neither update. The second block must not pick it up.
TEST_F(RQModelTest, NothingIsRecordedOutsideAnUpdate)
{
    auto rider = std::make_shared<SampleRider>();
    rider->beginUpdates();
    rider->endUpdates(noting("first"));
    rider->setEmail("between"); // After firing, before the next update.
    rider->beginUpdates();
    rider->endUpdates(noting("second"));
    EXPECT_EQ(fired, (std::vector<std::string> { "first:", "second:" }));
}

TEST_F(RQModelTest, InsideABulkUpdateNotificationsWaitForTheOutermostEnd)
{
    auto rider = std::make_shared<SampleRider>();
    auto trip = std::make_shared<SampleTrip>();
    RQModel::beginBulkUpdates();
    // Two levels are open, so the first end only brings the depth from 2 to 1. The trip parsed
    // after it is held just like the rider parsed before it.
    RQModel::beginBulkUpdates();
    feed(*rider, R"({"firstName": "Ann"})");
    RQModel::endBulkUpdates();
    EXPECT_TRUE(log->entries().empty());
    feed(*trip, R"({"fareString": "$5"})");
    EXPECT_TRUE(log->entries().empty());
    // The count of open levels and the recorder answer different questions: no level is open any
    // more, yet the recorder remains because the model is still waiting to fire.
    EXPECT_EQ(rider->pendingUpdateCount(), 0); // Closed, but held.
    EXPECT_NE(rider->kvoAggregator(), nullptr);

    RQModel::endBulkUpdates();

    EXPECT_EQ(log->names(), (std::vector<std::string> { kRiderNotification, kTripNotification }));
    EXPECT_EQ(rider->kvoAggregator(), nullptr);
    EXPECT_EQ(RQModel::bulkUpdateDepth(), 0);
}

// A model's place in the queue is fixed by its first begin. The trip's second parse neither moves
// it behind the rider nor adds it again; it adds a second block, so the trip posts twice in a row
// before the rider posts once.
TEST_F(RQModelTest, ModelsFireInTheOrderTheyFirstBeganInTheBulkUpdate)
{
    auto rider = std::make_shared<SampleRider>();
    auto trip = std::make_shared<SampleTrip>();
    RQModel::beginBulkUpdates();
    trip->updateWithPingResponse(nullptr);
    feed(*rider, R"({"firstName": "Ann"})");
    trip->updateWithPingResponse(nullptr);
    RQModel::endBulkUpdates();
    EXPECT_EQ(log->names(),
        (std::vector<std::string> { kTripNotification, kTripNotification, kRiderNotification }));
}

// Both updates share one recorder, as the model has not fired between them. The first block
// therefore also reports the email, which was set only in the second update.
TEST_F(RQModelTest, AModelUpdatedTwiceInABulkUpdateRunsEachBlockWithTheUnionOfChanges)
{
    auto rider = std::make_shared<SampleRider>();
    RQModel::beginBulkUpdates();
    rider->beginUpdates();
    rider->setFirstName("Ann");
    rider->endUpdates(noting("first"));
    rider->beginUpdates();
    rider->setEmail("ann@example.com");
    rider->endUpdates(noting("second"));
    EXPECT_TRUE(fired.empty());
    RQModel::endBulkUpdates();
    EXPECT_EQ(fired, (std::vector<std::string> { "first: email firstName", "second: email firstName" }));
}

TEST_F(RQModelTest, AHeldModelRecordsChangesUntilTheBulkUpdateEnds)
{
    auto rider = std::make_shared<SampleRider>();
    RQModel::beginBulkUpdates();
    rider->beginUpdates();
    rider->setFirstName("Ann");
    rider->endUpdates(noting("block"));
    rider->setBalance(12.5); // Its last level has closed, but it is held.
    RQModel::endBulkUpdates();
    // The bulk update has ended and the model has fired, so it is idle again. The balance was
    // recorded only because the rider was still held when it was set.
    rider->setEmail("after"); // Fired: nothing records this.
    EXPECT_EQ(fired, std::vector<std::string> { "block: balance firstName" });
}

TEST_F(RQModelTest, ASubModelParsedInsideItsHolderFiresAfterTheHolder)
{
    auto rider = std::make_shared<SampleRider>();
    RQModel::beginBulkUpdates();
    // The identity closes its update before the rider does, but the rider began first. Inside a
    // bulk update the order of beginning decides, so the rider is announced first.
    feed(*rider, R"({"identity": {"type": "concur"}})");
    RQModel::endBulkUpdates();
    ASSERT_EQ(log->names(), (std::vector<std::string> { kRiderNotification, kIdentityNotification }));
    EXPECT_EQ(log->entries()[1].sender, rider->identity()); // Held by the bulk update until it fired.
}

// Covers updates made from within a notification, while the outermost bulk update is working
// through its queue. Such an update does not wait for the queue to reach the model; it fires as
// soon as it closes.
TEST_F(RQModelTest, AModelAnObserverUpdatesWhileModelsFireFiresAtItsOwnEnd)
{
    auto rider = std::make_shared<SampleRider>();
    auto trip = std::make_shared<SampleTrip>();
    auto other = std::make_shared<SampleRider>();
    std::vector<std::string> order;
    // Registered for this one rider as sender. The other rider posts under the same name from
    // inside the observer, and without the sender filter that post would call the observer again.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kRiderNotification, rider, [&](const platform::Notification&) {
            // An observer that updates models: one already held in this bulk update, one not.
            feed(*trip, R"({"fareString": "$7"})");
            feed(*other, R"({"email": "o@example.com"})");
            order.push_back("observer done");
        });

    // The rider begins first, so its notification goes out while the trip is still waiting with
    // one block. The observer's parse gives the trip a second block and fires it at once, which
    // makes two posts. The trip must then be skipped when its turn comes, or there would be more.
    RQModel::beginBulkUpdates();
    feed(*rider, R"({"firstName": "Ann"})");
    feed(*trip, R"({"fareString": "$5"})");
    RQModel::endBulkUpdates();

    // The trip fired inside the observer, at the end of its update there (both its blocks ran);
    // the other rider fired there too; nothing was left to fire afterwards.
    EXPECT_EQ(log->names(),
        (std::vector<std::string> {
            kRiderNotification, kTripNotification, kTripNotification, kRiderNotification }));
    EXPECT_EQ(log->entries()[0].sender, rider);
    EXPECT_EQ(log->entries()[1].keys, std::vector<std::string> { "fareString" });
    EXPECT_EQ(log->entries()[3].sender, other);
    EXPECT_EQ(order, std::vector<std::string> { "observer done" });
    EXPECT_EQ(trip->kvoAggregator(), nullptr);
    EXPECT_EQ(other->kvoAggregator(), nullptr);
}

// The whole life of one ping answer: every model parses inside one bulk update, and each changed
// model announces itself only after the last one has been parsed, in the order they began.
TEST_F(RQModelTest, APingAnswerAnnouncesEveryChangedModelOnceAllAreParsed)
{
    // The hooks go in before the shared city is fetched. The cast below checks nothing, so the
    // shared instance really has to be a SampleCity by then.
    SampleCity::installHooks();
    auto city = std::static_pointer_cast<SampleCity>(rider::RQCity::sharedInstance());
    auto rider = std::make_shared<SampleRider>();
    auto trip = std::make_shared<SampleTrip>();
    NotificationLog all({ rider::kCityPropChangedNotification, kRiderNotification, kIdentityNotification,
        kTripNotification });
    std::vector<std::string> seenByScreens;
    // The state is judged inside the callback, at the moment of the notification, and kept as text
    // for a later check. Looking at the models only after the ping would show them all parsed
    // whatever the order had been.
    auto screen = platform::NotificationCenter::defaultCenter().addObserver(
        "", nullptr, [&](const platform::Notification& n) {
            // Whatever a screen hears, every model of the answer is already parsed.
            bool allParsed = city->cityName() == "chicago" && rider->firstName() == "Ann"
                && trip->valueForKey("fareString") == platform::PropertyValue("$5");
            seenByScreens.push_back(n.name() + (allParsed ? " after all" : " too early"));
        });
    // The pointers handed to the models lead into ping, which stays alive until the bulk update
    // has ended. The order of the three calls sets the order of the announcements, with the
    // identity coming right after the rider because it begins inside the rider's parse.
    auto feedPing = [&](const char* text) {
        Json ping = parse(text);
        RQModel::beginBulkUpdates();
        city->updateWithPingResponse(platform::jsonFind(ping, "city"));
        rider->updateWithPingResponse(platform::jsonFind(ping, "client"));
        trip->updateWithPingResponse(platform::jsonFind(ping, "trip"));
        RQModel::endBulkUpdates();
    };

    feedPing(R"({
        "city": { "cityName": "chicago", "vehicleViews": { "8": { "description": "Car" } } },
        "client": { "firstName": "Ann", "identity": { "type": "concur" } },
        "trip": { "fareString": "$5" } })");

    EXPECT_EQ(all.names(),
        (std::vector<std::string> { rider::kCityPropChangedNotification, kRiderNotification,
            kIdentityNotification, kTripNotification }));
    // The answer has no defaultVehicleViewID, yet it is listed: the city changes it as part of the
    // same parse, and it arrives in the same notification.
    EXPECT_EQ(all.entries()[0].keys,
        (std::vector<std::string> { "cityName", "defaultVehicleViewID", "vehicleViews" }));
    // The status is not listed, because the missing key falls back to the 0 it already had.
    EXPECT_EQ(all.entries()[1].keys, (std::vector<std::string> { "email", "firstName", "identity" }));
    EXPECT_EQ(all.entries()[2].keys, std::vector<std::string> { "type" });
    EXPECT_EQ(all.entries()[3].keys, std::vector<std::string> { "fareString" });
    for (const auto& seen : seenByScreens)
        EXPECT_TRUE(seen.ends_with(" after all")) << seen;

    // The same answer again: the rider's identity is a new object equal to the old one, so the
    // rider and the city stay silent; the new identity announces its own first values, and the
    // trip, which posts on every parse, is heard with no changes.
    all.clear();
    feedPing(R"({
        "city": { "cityName": "chicago", "vehicleViews": { "8": { "description": "Car" } } },
        "client": { "firstName": "Ann", "identity": { "type": "concur" } },
        "trip": { "fareString": "$5" } })");
    // The size and order are asserted before the entries are read, since a missing notification
    // would make the index below run past the end.
    ASSERT_EQ(all.names(), (std::vector<std::string> { kIdentityNotification, kTripNotification }));
    EXPECT_TRUE(all.entries()[1].keys.empty());
}

// Texts and numbers are stored under the property of the same name. Arrays, dictionaries and nulls
// are passed over and not treated as a request to clear, so of six keys three are recorded, and
// email and identity stay unset.
TEST_F(RQModelTest, UpdateWithDictionarySetsTextsAndNumbersByNameAndRecordsThem)
{
    auto rider = std::make_shared<SampleRider>();
    rider->beginUpdates();
    rider->updateWithDictionary(parse(R"({
        "firstName": "Ann", "status": 3, "balance": 12.5,
        "email": ["not", "a", "text"], "identity": {"type": "x"}, "firstNameAgain": null })"));
    // Read before the update ends, because the recorder is gone once the model has fired.
    EXPECT_EQ(rider->kvoAggregator()->changes().size(), 3u);
    rider->endUpdates(noting("block"));

    EXPECT_EQ(fired, std::vector<std::string> { "block: balance firstName status" });
    EXPECT_EQ(rider->firstName(), "Ann");
    EXPECT_EQ(rider->valueForKey("email"), platform::PropertyValue());
    EXPECT_EQ(rider->identity(), nullptr);
}

// An unknown name is an error only when it comes with a value that would be stored. The text
// "Annie" for nickname throws, while null under the same name and an array under another are
// passed over without complaint.
TEST_F(RQModelTest, UpdateWithDictionaryRefusesAKeyOfNoProperty)
{
    auto rider = std::make_shared<SampleRider>();
    EXPECT_THROW(rider->updateWithDictionary(parse(R"({"nickname": "Annie"})")), std::invalid_argument);
    EXPECT_NO_THROW(rider->updateWithDictionary(parse(R"({"nickname": null, "tags": []})")));
}

// An end without a begin throws for a model's levels as well as for bulk updates, so a lost begin
// shows up at the faulty call and not as a count below zero.
TEST_F(RQModelTest, UnbalancedEndsAreProgrammerErrors)
{
    auto rider = std::make_shared<SampleRider>();
    EXPECT_THROW(rider->endUpdates(), std::logic_error);
    EXPECT_THROW(RQModel::endBulkUpdates(), std::logic_error);
}

TEST_F(RQModelTest, UpdatesBelongToTheMainThread)
{
    auto rider = std::make_shared<SampleRider>();
    bool threw = false;
    // The exception is caught inside the worker, because one that escapes a thread's function ends
    // the whole process. The flag is read only after join, which makes the plain bool safe to
    // share.
    std::thread worker([&] {
        try {
            rider->beginUpdates();
        } catch (const std::logic_error&) {
            threw = true;
        }
    });
    worker.join();
    EXPECT_TRUE(threw);
    // The refused call must leave no trace: a recorder left behind would make the rider look as if
    // an update were open.
    EXPECT_EQ(rider->kvoAggregator(), nullptr);
}

} // namespace
} // namespace tavo::test
