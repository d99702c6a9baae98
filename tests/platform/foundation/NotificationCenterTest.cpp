/*
 * Pins down the contract of the default notification center: who receives a post, when, and for
 * how long. An observer is registered with a name, an optional sender and a block, and lives as
 * long as the token that addObserver returns, so the tests hold on to tokens even where they never
 * use them again. Posting calls the matching blocks directly and only from the main thread, while
 * adding is allowed from other threads too. Several tests change the set of observers in the
 * middle of a delivery.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"

#include <stdexcept>
#include <string>
#include <thread>

using namespace tavo::test;
using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

namespace {
// Carries no data, because senders and user objects are compared by identity alone.
struct Sender final : platform::Object {};
} // namespace

class NotificationCenterTest : public PlatformTest {
protected:
    NotificationCenter& center() { return NotificationCenter::defaultCenter(); }
};

TEST_F(NotificationCenterTest, DeliversNameSenderAndUserInfoSynchronously)
{
    auto sender = std::make_shared<Sender>();
    std::vector<std::string> seen;
    auto token = center().addObserver("rider-prop-changed-notif", nullptr, [&](const Notification& n) {
        EXPECT_EQ(n.sender(), sender);
        seen.push_back(n.userInfo()["rider-prop-changed-key"][0].get<std::string>());
    });
    // The value under the key is a list holding one text, hence the [0] in the observer.
    center().post("rider-prop-changed-notif", sender, platform::Json { { "rider-prop-changed-key", { "status" } } });
    center().post("other-notif", sender);
    // No turn of the run loop lies between the posts and this check, so the block must have run
    // inside post.
    EXPECT_EQ(seen, (std::vector<std::string> { "status" }));
}

TEST_F(NotificationCenterTest, NotificationWithoutUserInfoHasNull)
{
    bool nullInfo = false;
    auto token = center().addObserver("n", nullptr, [&](const Notification& n) { nullInfo = n.userInfo().is_null(); });
    center().post("n");
    EXPECT_TRUE(nullInfo);
}

TEST_F(NotificationCenterTest, SenderFilterMatchesOnlyThatSender)
{
    auto a = std::make_shared<Sender>();
    auto b = std::make_shared<Sender>();
    int fromA = 0, fromAny = 0, everything = 0;
    auto t1 = center().addObserver("n", a, [&](const Notification&) { ++fromA; });
    auto t2 = center().addObserver("n", nullptr, [&](const Notification&) { ++fromAny; });
    // An empty name matches posts of every name, just as a null sender matches every sender.
    auto t3 = center().addObserver("", nullptr, [&](const Notification&) { ++everything; });
    center().post("n", a);
    center().post("n", b);
    center().post("n");
    center().post("m", a);
    // Of the four posts, only the first has both name "n" and sender a. Three are named "n", one
    // of them without a sender, and the observer without a name hears all four.
    EXPECT_EQ(fromA, 1);
    EXPECT_EQ(fromAny, 3);
    EXPECT_EQ(everything, 4);
}

TEST_F(NotificationCenterTest, ObserverOfADestroyedSenderHearsNothing)
{
    auto a = std::make_shared<Sender>();
    int heard = 0;
    auto token = center().addObserver("n", a, [&](const Notification&) { ++heard; });
    // The center must not keep the sender alive. Once the sender is gone its filter has to match
    // nothing, rather than turn into the null that accepts any sender.
    a.reset();
    auto b = std::make_shared<Sender>(); // May reuse the address of the destroyed sender.
    center().post("n", b);
    EXPECT_EQ(heard, 0);
}

TEST_F(NotificationCenterTest, TokenRemovesTheObserverWhenDestroyedOrReset)
{
    int heard = 0;
    {
        auto token = center().addObserver("n", nullptr, [&](const Notification&) { ++heard; });
        center().post("n");
        EXPECT_EQ(center().observerCount("n"), 1u);
    }
    center().post("n");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(center().observerCount("n"), 0u);

    auto token = center().addObserver("n", nullptr, [&](const Notification&) { ++heard; });
    // Moving hands over the registration: the old token becomes inactive, and the observer stays
    // until the new one is reset.
    ObserverToken moved = std::move(token);
    EXPECT_FALSE(token.isActive());
    EXPECT_TRUE(moved.isActive());
    moved.reset();
    center().post("n");
    EXPECT_EQ(heard, 1);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalledAfterwards)
{
    // Declared first so that the other observer's block can capture it, and filled in before the
    // post.
    ObserverToken second;
    int firstCalls = 0, secondCalls = 0;
    auto first = center().addObserver("n", nullptr, [&](const Notification&) {
        ++firstCalls;
        // Observers are called in the order they were added, so the second is still due in this
        // delivery when it is removed and has to be checked again before its turn.
        second.reset();
    });
    second = center().addObserver("n", nullptr, [&](const Notification&) { ++secondCalls; });
    center().post("n");
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(NotificationCenterTest, ObserverMayRemoveItselfAndAddOthersDuringDelivery)
{
    ObserverToken self;
    std::vector<ObserverToken> added;
    int selfCalls = 0, addedCalls = 0;
    self = center().addObserver("n", nullptr, [&](const Notification&) {
        ++selfCalls;
        // The block goes on using its captures after removing itself, so the center has to keep a
        // running block alive until it returns.
        self.reset();
        // Keeping the token in the vector keeps the new observer registered after this block
        // returns.
        added.push_back(center().addObserver("n", nullptr, [&](const Notification&) { ++addedCalls; }));
    });
    center().post("n");
    EXPECT_EQ(addedCalls, 0) << "an observer added during delivery starts with the next post";
    center().post("n");
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(addedCalls, 1);
}

TEST_F(NotificationCenterTest, TokenOutlivingTheCentreIsHarmless)
{
    auto token = center().addObserver("n", nullptr, [](const Notification&) {});
    // The center goes away while the token still refers to it, so the reset below must not reach
    // into the destroyed object.
    platform::SharedInstances::resetAll();
    EXPECT_NO_THROW(token.reset());
}

TEST_F(NotificationCenterTest, ObserversMayBeAddedFromOtherThreads)
{
    // Sized in advance, so each thread writes to its own element and the vector never reallocates.
    std::vector<ObserverToken> tokens(8);
    std::vector<std::thread> threads;
    std::atomic<int> heard { 0 };
    auto& c = center();
    for (std::size_t i = 0; i < tokens.size(); ++i)
        threads.emplace_back([&, i] { tokens[i] = c.addObserver("n", nullptr, [&](const Notification&) { ++heard; }); });
    // Joining before the post makes sure all eight registrations are complete, and makes the
    // tokens written by the threads visible here.
    for (auto& t : threads)
        t.join();
    c.post("n");
    EXPECT_EQ(heard, 8);
}

TEST_F(NotificationCenterTest, RefusesPostsFromOtherThreads)
{
    int heard = 0;
    auto token = center().addObserver("n", nullptr, [&](const Notification&) { ++heard; });
    bool refused = false;
    auto& c = center();
    std::thread worker([&] {
        // Caught inside the thread, since an exception that leaves a thread's function ends the
        // program. The join makes the plain bool readable afterwards.
        try {
            c.post("n");
        } catch (const std::logic_error& error) {
            refused = std::string(error.what()).find("main thread") != std::string::npos;
        }
    });
    worker.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(heard, 0);
}

TEST_F(NotificationCenterTest, UserObjectsTravelBesideTheJson)
{
    auto update = std::make_shared<Sender>();
    std::shared_ptr<platform::Object> received;
    auto token = center().addObserver("n", nullptr, [&](const Notification& n) { received = n.userObject("update"); });
    center().post(Notification("n").withUserObject("update", update));
    EXPECT_EQ(received, update);
}
