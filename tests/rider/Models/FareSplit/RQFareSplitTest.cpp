/*
 * Drives the shared fare split with JSON answers and checks what it then reports: its
 * participants, the seats they take, who is self or initiator, and the notifications it posts.
 * Answers go into one shared instance, so within a test the result of one answer is the starting
 * state of the next. The seat maximum comes by another path, from the application's trip through a
 * hook and from the shared city's products.
 */
#include "rider/Models/FareSplit/RQFareSplit.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQTrip.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQFareSplit;
using rider::RQFareSplitRider;

// The application's trip, of which the split reads only the product id.
class SplitTrip final : public platform::ModelBase<SplitTrip, rider::RQTrip> {
public:
    SplitTrip() = default;
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("SplitTrip").build();
        return *cls;
    }
};

class RQFareSplitTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        // The hook looks the trip up when it is called, so a product id that a test later sets on
        // the shared SplitTrip is the one the split reads.
        rider::RQApplicationHooks::shared().sharedTrip = [] { return platform::SharedInstances::get<SplitTrip>(); };
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            rider::kFareSplitPropChangedNotification, nullptr, [this](const platform::Notification& n) {
                EXPECT_EQ(n.sender(), RQFareSplit::sharedInstance());
                changedKeys.push_back(n.userInfo().at(rider::kFareSplitPropChangedKey));
            });
    }

    // The split gets a pointer to a local value, valid for the length of the call. The JSON may
    // have any shape, including null or an array.
    static void feed(const std::string& text)
    {
        const Json answer = Json::parse(text);
        RQFareSplit::sharedInstance()->updateWithPingResponse(&answer);
    }

    // A trip on product 5 of a city where product 5 takes `maxFareSplits` splitters.
    static void tripOnProductAllowing(const char* maxFareSplits)
    {
        // The limit is pasted in as raw JSON, so a caller can give a number, null or, with its own
        // quotes, a string: an argument of 3 becomes the number 3.
        const Json city = Json::parse(std::string(R"({"vehicleViews": {"5": {"id": 5, "maxFareSplits": )")
            + maxFareSplits + "}}}");
        rider::RQSharedCityRider()->updateWithPingResponse(&city);
        platform::SharedInstances::get<SplitTrip>()->setVehicleViewId(Json(5));
    }

    // Builds an answer with one participant for each status, in the order given. Accepted and
    // Pending give {"clients": [{"status": "Accepted"},{"status": "Pending"}]}, and no statuses
    // give an empty list.
    static std::string participants(const std::vector<const char*>& statuses)
    {
        std::string list;
        for (const char* status : statuses)
            list += std::string(list.empty() ? "" : ",") + R"({"status": ")" + status + R"("})";
        return R"({"clients": [)" + list + "]}";
    }

    // One entry for each notification, in order of arrival; an entry is itself the array of keys
    // that changed, such as ["clients"].
    std::vector<Json> changedKeys;

private:
    platform::ObserverToken m_token;
};

TEST_F(RQFareSplitTest, ReadsEveryParticipantInOrder)
{
    feed(R"({"clients": [
        {"id": 12, "uuid": "u-1", "firstName": "Ana", "mobileDigits": "5551234", "mobileCountryIso2": "US",
         "pictureUrl": "https://pictures/ana", "name": "Ana", "fullName": "Ana Silva", "feeString": "$1.00",
         "isInitiator": true, "isSelf": false, "status": "Accepted"},
        {"name": "Bo", "isSelf": true, "status": "Pending"}]})");
    const auto& clients = RQFareSplit::sharedInstance()->clients();
    ASSERT_TRUE(clients);
    ASSERT_EQ(clients->size(), 2u);
    const auto& ana = *(*clients)[0];
    EXPECT_EQ(ana.legacyIdentifier(), "12");
    EXPECT_EQ(ana.uuid(), "u-1");
    EXPECT_EQ(ana.mobileDigits(), "5551234");
    EXPECT_EQ(ana.mobileCountryISO2(), "US");
    EXPECT_EQ(ana.pictureURL(), "https://pictures/ana");
    EXPECT_EQ(ana.name(), "Ana");
    EXPECT_EQ(ana.fullName(), "Ana Silva");
    EXPECT_EQ(ana.inviteeFeeString(), "$1.00");
    EXPECT_TRUE(ana.isInitiator());
    EXPECT_FALSE(ana.isSelf());
    EXPECT_EQ(ana.fareSplitStatus(), rider::kRQFareSplitStatusAccepted);
    // The person's own status has no mapping of its own: the word is the fare split's.
    EXPECT_EQ(ana.status(), 0);
    EXPECT_EQ((*clients)[1]->name(), "Bo");
    EXPECT_EQ((*clients)[1]->fareSplitStatus(), rider::kRQFareSplitStatusPending);
}

TEST_F(RQFareSplitTest, MissingNullOrMistypedParticipantKeysGiveTheirDefaults)
{
    // The keys are left out, then null, then of the wrong type. The text "true" does not count as
    // a flag, whereas FindsSelfAndInitiator shows that the number 1 does.
    for (const char* participant : {
             "{}",
             R"({"name": null, "fullName": null, "feeString": null, "isInitiator": null, "isSelf": null, "status": null})",
             R"({"name": 1, "fullName": [], "feeString": {}, "isInitiator": "yes", "isSelf": "true", "status": 1})",
         }) {
        SCOPED_TRACE(participant);
        auto rider = std::make_shared<RQFareSplitRider>();
        const Json json = Json::parse(participant);
        rider->updateWithPingResponse(&json);
        EXPECT_EQ(rider->name(), std::nullopt);
        EXPECT_EQ(rider->fullName(), std::nullopt);
        EXPECT_EQ(rider->inviteeFeeString(), std::nullopt);
        EXPECT_FALSE(rider->isInitiator());
        EXPECT_FALSE(rider->isSelf());
        EXPECT_EQ(rider->fareSplitStatus(), std::nullopt);
        EXPECT_FALSE(rider->clientIsUsingFareSplitSeat());
    }
}

TEST_F(RQFareSplitTest, StatusWordsMapToNumbersAndSeats)
{
    struct Case {
        const char* word;
        std::optional<std::int64_t> status;
        bool seat;
    };
    // The match is by exact case, so "accepted" is as unknown as "Flying", and an unknown word
    // gives neither a number nor a seat. A NoAccount participant still holds a seat, while
    // canceled, declined and failed ones do not.
    const Case cases[] = {
        { "Accepted", 1, true },
        { "Pending", 2, true },
        { "Canceled", 3, false },
        { "Declined", 4, false },
        { "NoAccount", 5, true },
        { "InvalidNumber", 6, false },
        { "InviteFailed", 7, false },
        { "accepted", std::nullopt, false },
        { "Flying", std::nullopt, false },
        { "", std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        feed(participants({ c.word }));
        const auto& participant = RQFareSplit::sharedInstance()->clients()->front();
        EXPECT_EQ(participant->fareSplitStatus(), c.status);
        EXPECT_EQ(participant->clientIsUsingFareSplitSeat(), c.seat);
    }
}

TEST_F(RQFareSplitTest, AbsentEmptyOrMistypedSplitHasNoParticipants)
{
    // Even a list that is present gives no participants when it is empty or when none of its
    // elements is an object; the result is no list at all, not an empty one.
    for (const char* answer : { "null", "{}", R"({"clients": []})", R"({"clients": null})",
             R"({"clients": {"status": "Accepted"}})", R"({"clients": [1, "Ana", null, []]})", "[]", "\"split\"" }) {
        SCOPED_TRACE(answer);
        // Start from a real split in each pass, so that the missing list shows that the answer
        // removed it and not that there was none to begin with.
        feed(participants({ "Accepted" }));
        feed(answer);
        auto split = RQFareSplit::sharedInstance();
        EXPECT_EQ(split->clients(), std::nullopt);
        EXPECT_FALSE(split->fareSplitIsOccurring());
        EXPECT_EQ(split->fareSplitClientSelf(), nullptr);
    }
    RQFareSplit::sharedInstance()->updateWithPingResponse(nullptr);
    EXPECT_EQ(RQFareSplit::sharedInstance()->clients(), std::nullopt);
}

TEST_F(RQFareSplitTest, AnnouncesOnlyRealChanges)
{
    feed("{}");
    EXPECT_TRUE(changedKeys.empty()) << "no split before, none now";

    feed(participants({ "Pending" }));
    ASSERT_EQ(changedKeys.size(), 1u);
    EXPECT_EQ(changedKeys[0], Json::array({ "clients" }));

    feed(participants({ "Pending" }));
    EXPECT_EQ(changedKeys.size(), 1u) << "the same split again";

    feed(participants({ "Accepted" }));
    EXPECT_EQ(changedKeys.size(), 2u) << "one participant's status changed";

    // The status stays Accepted, so the name alone accounts for the third announcement.
    feed(R"({"clients": [{"status": "Accepted", "name": "Ana"}]})");
    EXPECT_EQ(changedKeys.size(), 3u) << "one participant's name changed";

    feed("{}");
    EXPECT_EQ(changedKeys.size(), 4u) << "the split ended";
}

TEST_F(RQFareSplitTest, AnnouncesOnceAtTheEndOfTheBulkUpdate)
{
    // The split changes inside the bulk update, but its announcement waits for the matching
    // endBulkUpdates().
    rider::RQModel::beginBulkUpdates();
    feed(participants({ "Pending" }));
    EXPECT_TRUE(changedKeys.empty());
    rider::RQModel::endBulkUpdates();
    EXPECT_EQ(changedKeys.size(), 1u);
}

TEST_F(RQFareSplitTest, ClearingEndsTheSplitAndAnnouncesIt)
{
    feed(participants({ "Accepted", "Pending" }));
    // Drop the entry that the feed itself caused, so that the count of 1 below belongs to clear().
    changedKeys.clear();
    RQFareSplit::sharedInstance()->clear();
    EXPECT_FALSE(RQFareSplit::sharedInstance()->fareSplitIsOccurring());
    EXPECT_EQ(changedKeys.size(), 1u);
}

TEST_F(RQFareSplitTest, FullWhenTheSeatsReachTheProductsMaximum)
{
    tripOnProductAllowing("3");
    EXPECT_EQ(RQFareSplit::sharedInstance()->maxFareSplitClientsForTrip(), 3u);

    struct Case {
        std::vector<const char*> statuses;
        bool full;
    };
    // With a maximum of 3, Accepted, Pending and Declined take 2 seats and leave room; adding
    // NoAccount makes 3, which is full. One Accepted among four that hold no seat counts as 1, and
    // four Accepted go past the maximum and still read as full.
    const Case cases[] = {
        { {}, false },
        { { "Accepted", "Pending", "Declined" }, false },
        { { "Accepted", "Pending", "Declined", "NoAccount" }, true },
        { { "Accepted", "Canceled", "InvalidNumber", "InviteFailed", "Flying" }, false },
        { { "Accepted", "Accepted", "Accepted", "Accepted" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(participants(c.statuses));
        feed(participants(c.statuses));
        EXPECT_EQ(RQFareSplit::sharedInstance()->fareSplitIsFull(), c.full);
    }
}

// A maximum of zero is already reached by zero seats, so the split reads as full even though it
// has no participants.
TEST_F(RQFareSplitTest, WithoutAKnownProductTheMaximumIsZeroAndTheSplitFull)
{
    auto split = RQFareSplit::sharedInstance();
    rider::RQApplicationHooks::shared().sharedTrip = nullptr;
    EXPECT_EQ(split->maxFareSplitClientsForTrip(), 0u) << "no trip";
    EXPECT_TRUE(split->fareSplitIsFull());

    rider::RQApplicationHooks::shared().sharedTrip = [] { return platform::SharedInstances::get<SplitTrip>(); };
    // This has to come before tripOnProductAllowing(), which puts product 5 on the same shared
    // trip.
    EXPECT_EQ(split->maxFareSplitClientsForTrip(), 0u) << "a trip without a product";

    tripOnProductAllowing("3");
    // The city lists product 5 alone, so moving the trip to 8 makes the lookup miss.
    platform::SharedInstances::get<SplitTrip>()->setVehicleViewId(Json(8));
    EXPECT_EQ(split->maxFareSplitClientsForTrip(), 0u) << "a product the city does not have";
    EXPECT_TRUE(split->fareSplitIsFull());

    // Each pass sets the trip back to product 5, so the zero comes from the limit itself and not
    // from the unknown product 8. A negative limit gives 0 as well.
    for (const char* limit : { "null", "\"3\"", "-2" }) {
        SCOPED_TRACE(limit);
        tripOnProductAllowing(limit);
        EXPECT_EQ(split->maxFareSplitClientsForTrip(), 0u);
    }
}

TEST_F(RQFareSplitTest, FindsSelfAndInitiator)
{
    struct Case {
        const char* clients;
        std::optional<std::string> self;
        std::optional<std::string> initiator;
        bool selfIsInitiator;
    };
    // Where two participants are marked self, the first one is returned: A in the third case. The
    // initiator there is B, who is also marked self, and that is enough for selfIsInitiator to be
    // true. The last case gives the flags as numbers, 1 for true and 0 for false.
    const Case cases[] = {
        { R"([{"name": "A", "isSelf": true}, {"name": "B", "isInitiator": true}])", "A", "B", false },
        { R"([{"name": "A", "isSelf": true, "isInitiator": true}])", "A", "A", true },
        { R"([{"name": "A", "isSelf": true}, {"name": "B", "isSelf": true, "isInitiator": true}])", "A", "B", true },
        { R"([{"name": "A"}, {"name": "B"}])", std::nullopt, std::nullopt, false },
        { R"([{"name": "A", "isSelf": 1, "isInitiator": 0}])", "A", std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clients);
        feed(std::string(R"({"clients": )") + c.clients + "}");
        auto split = RQFareSplit::sharedInstance();
        auto self = split->fareSplitClientSelf();
        auto initiator = split->fareSplitClientInitiator();
        EXPECT_EQ(self ? self->name() : std::nullopt, c.self);
        EXPECT_EQ(initiator ? initiator->name() : std::nullopt, c.initiator);
        EXPECT_EQ(split->selfIsFareSplitInitiator(), c.selfIsInitiator);
    }
}

} // namespace
} // namespace tavo::test
