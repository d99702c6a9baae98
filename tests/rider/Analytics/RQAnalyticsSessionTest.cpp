/*
 * Checks the analytics session and the manager that keeps it. A session has an identifier, a start
 * date and perhaps a foreground date, and it can be written to an archive and read back. The
 * manager returns the current session, continues the one stored in user defaults while it is young
 * enough, and otherwise starts a new one. It also saves the session when it is created and when it
 * is foregrounded, so a second manager in the same test can play the part of the next launch.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Analytics/RQAnalyticsSession.h"
#include "rider/Analytics/RQAnalyticsSessionManager.h"

#include <regex>

using namespace tavo::test;
using namespace rider;

namespace {

class RQAnalyticsSessionTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        clock().setSecondsSince1970(1596240000);
    }
    // Reads the archive straight from user defaults, past the manager, to show what a later launch
    // would find.
    static std::optional<std::string> storedArchive()
    {
        return platform::UserDefaults::standard().dataForKey(kRQAnalyticsSessionDefaultsKey);
    }
};

TEST_F(RQAnalyticsSessionTest, ANewSessionHasAnUpperCaseIdentifierAndNoForegroundDate)
{
    RQAnalyticsSession session;
    EXPECT_TRUE(std::regex_match(session.sessionId(), std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << session.sessionId();
    EXPECT_EQ(session.startDate(), 1596240000);
    EXPECT_EQ(session.foregroundDate(), std::nullopt);
    clock().advance(3s);
    session.foreground();
    EXPECT_EQ(session.foregroundDate(), 1596240003);
}

TEST_F(RQAnalyticsSessionTest, ArchiveRoundTrip)
{
    RQAnalyticsSession foregrounded("S-1", 1596240000.5, 1596240100.25);
    auto back = RQAnalyticsSession::sessionWithArchivedData(foregrounded.archivedData());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sessionId(), "S-1");
    EXPECT_EQ(back->startDate(), 1596240000.5);
    EXPECT_EQ(back->foregroundDate(), 1596240100.25);

    // The dates count from 2001; an absent foreground date is stored as 0 and comes back absent,
    // never as that reference date.
    RQAnalyticsSession fresh("S-2", kRQReferenceDateSecondsSince1970 + 10, std::nullopt);
    // The raw archive is read here because the round trip alone would not show which figures are
    // stored: the start is 10 seconds after the reference date, hence 10.0.
    auto archive = platform::parseJson(fresh.archivedData()).value();
    EXPECT_EQ(archive["_startDate"], 10.0);
    EXPECT_EQ(archive["_foregroundDate"], 0.0);
    EXPECT_EQ(RQAnalyticsSession::sessionWithArchivedData(fresh.archivedData())->foregroundDate(), std::nullopt);
}

TEST_F(RQAnalyticsSessionTest, AnArchivedForegroundDateOfZeroOrNoneIsNoForegroundDate)
{
    struct Case {
        const char* archive;
        std::optional<double> foregroundDate;
    };
    const Case cases[] = {
        { R"({"_sessionId": "S", "_startDate": 10, "_foregroundDate": 0})", std::nullopt },
        { R"({"_sessionId": "S", "_startDate": 10, "_foregroundDate": 0.0})", std::nullopt },
        { R"({"_sessionId": "S", "_startDate": 10})", std::nullopt },
        { R"({"_sessionId": "S", "_startDate": 10, "_foregroundDate": 20})", kRQReferenceDateSecondsSince1970 + 20 },
        // Before 2001 is a date too, however unlikely.
        { R"({"_sessionId": "S", "_startDate": 10, "_foregroundDate": -5})", kRQReferenceDateSecondsSince1970 - 5 },
    };
    for (const auto& c : cases) {
        auto session = RQAnalyticsSession::sessionWithArchivedData(c.archive);
        ASSERT_TRUE(session) << c.archive;
        EXPECT_EQ(session->foregroundDate(), c.foregroundDate) << c.archive;
        EXPECT_EQ(session->startDate(), kRQReferenceDateSecondsSince1970 + 10) << c.archive;
    }
}

TEST_F(RQAnalyticsSessionTest, UnreadableArchivesGiveNoSession)
{
    // Each text misses one requirement: readable JSON, an object at the top, an identifier that is
    // a non-empty text, and dates that are numbers. 1e400 is written as a number but lies outside
    // the range of a double. A bad foreground date spoils the whole archive, although a missing
    // one is fine.
    for (const char* data : { "", "not json", "[]", R"({"_startDate": 1})", R"({"_sessionId": "", "_startDate": 1})",
             R"({"_sessionId": 5, "_startDate": 1})", R"({"_sessionId": "S", "_startDate": "yesterday"})",
             R"({"_sessionId": "S", "_startDate": 1, "_foregroundDate": "x"})", R"({"_sessionId": "S", "_startDate": 1e400})" })
        EXPECT_FALSE(RQAnalyticsSession::sessionWithArchivedData(data)) << data;
}

TEST_F(RQAnalyticsSessionTest, ASessionIsRenewedOnlyAfter1800SecondsFromItsStart)
{
    RQAnalyticsSessionManager manager;
    auto first = manager.currentSession();
    // The steps reach ages of 1740, 1800 and 1860 seconds. The limit itself still belongs to the
    // old session, and the renewed one starts at the moment it is asked for, not when the old one
    // ran out.
    clock().advance(29min);
    first->foreground(); // Activity does not extend the session.
    EXPECT_EQ(manager.currentSession(), first);
    clock().advance(1min);
    EXPECT_EQ(manager.currentSession(), first) << "exactly 1800 seconds old is still current";
    clock().advance(1min);
    auto second = manager.currentSession();
    EXPECT_NE(second->sessionId(), first->sessionId());
    EXPECT_EQ(second->startDate(), 1596240000 + 31 * 60);
    EXPECT_EQ(second->foregroundDate(), std::nullopt);
}

TEST_F(RQAnalyticsSessionTest, ALaunchContinuesTheStoredSessionWhileItIsYoung)
{
    struct Case {
        std::chrono::minutes later;
        bool continues;
    };
    for (const auto& c : { Case { 20min, true }, Case { 40min, false } }) {
        // The clock runs on between the cases, so each one starts without a stored session and
        // measures its delay from a new one.
        platform::UserDefaults::standard().removeObjectForKey(kRQAnalyticsSessionDefaultsKey);
        std::string firstId;
        {
            // This manager is gone before the next is made, so the identifier can only survive
            // through user defaults. The limit is 30 minutes: 20 continue the session, 40 do not.
            RQAnalyticsSessionManager lastRun;
            firstId = lastRun.currentSession()->sessionId();
        }
        clock().advance(c.later);
        RQAnalyticsSessionManager nextRun;
        EXPECT_EQ(nextRun.currentSession()->sessionId() == firstId, c.continues) << c.later.count();
    }
}

TEST_F(RQAnalyticsSessionTest, TheSessionIsSavedWhenBornAndWhenForegrounded)
{
    RQAnalyticsSessionManager manager;
    // Creating a manager stores nothing. The session is born, and saved, with the first call of
    // currentSession.
    EXPECT_FALSE(storedArchive());
    auto session = manager.currentSession();
    ASSERT_TRUE(storedArchive());
    EXPECT_EQ(RQAnalyticsSession::sessionWithArchivedData(*storedArchive())->foregroundDate(), std::nullopt);

    clock().advance(5s);
    // The manager is not called here. It learns of the change from the session and saves it, so
    // the new date is in the archive at once.
    session->foreground();
    EXPECT_EQ(RQAnalyticsSession::sessionWithArchivedData(*storedArchive())->foregroundDate(), 1596240005);

    RQAnalyticsSessionManager restored;
    auto again = restored.currentSession();
    EXPECT_EQ(again->sessionId(), session->sessionId());
    clock().advance(5s);
    again->foreground(); // The restored session is observed too.
    EXPECT_EQ(RQAnalyticsSession::sessionWithArchivedData(*storedArchive())->foregroundDate(), 1596240010);
}

TEST_F(RQAnalyticsSessionTest, AnUnreadableStoredSessionIsReplaced)
{
    platform::UserDefaults::standard().setData("garbage", kRQAnalyticsSessionDefaultsKey);
    RQAnalyticsSessionManager manager;
    auto session = manager.currentSession();
    // The new session has overwritten the unreadable text, so the next launch finds an archive it
    // can continue.
    EXPECT_EQ(RQAnalyticsSession::sessionWithArchivedData(*storedArchive())->sessionId(), session->sessionId());
}

} // namespace
