/*
 * Treats the input as an archived analytics session and checks it in two ways. First the archive
 * is decoded, archived again and decoded once more, and the two sessions are compared. Then the
 * same bytes are put in the user defaults for a session manager, which must continue the stored
 * session or start another according to its age, and must leave its current session stored.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Analytics/RQAnalyticsSession.h"
#include "rider/Analytics/RQAnalyticsSessionManager.h"

#include <cmath>
#include <string>

namespace tavo::fuzz {

namespace {

// The exact comparison comes first because two equal infinities differ by NaN, which would fail
// the second test. The tolerance grows with the date: around 1,700,000,000 it allows a difference
// of 1,700, while below 1 it stays at 1e-6.
bool sameDate(double a, double b) { return a == b || std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a)); }

} // namespace

int fuzzAnalyticsSession(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string archive(asText(data, size));

    auto stored = rider::RQAnalyticsSession::sessionWithArchivedData(archive);
    if (stored) {
        FUZZ_CHECK(!stored->sessionId().empty(), "a session without identifier");
        auto again = rider::RQAnalyticsSession::sessionWithArchivedData(stored->archivedData());
        FUZZ_CHECK(again, "a session's own archive does not read back");
        FUZZ_CHECK(again->sessionId() == stored->sessionId(), "the identifier changed: " + again->sessionId());
        FUZZ_CHECK(sameDate(again->startDate(), stored->startDate()), "the start date changed");
        // None (archived as 0) reads back as none.
        FUZZ_CHECK(again->foregroundDate().has_value() == stored->foregroundDate().has_value()
                && (!stored->foregroundDate() || sameDate(*again->foregroundDate(), *stored->foregroundDate())),
            "the foreground date changed");
    }

    auto& defaults = platform::UserDefaults::standard();
    // Stored before the manager exists, so that the manager finds this archive whenever it first
    // looks.
    defaults.setData(archive, rider::kRQAnalyticsSessionDefaultsKey);
    rider::RQAnalyticsSessionManager manager;
    auto current = manager.currentSession();
    FUZZ_CHECK(current && !current->sessionId().empty(), "no current session");
    // Comparing the two truth values checks both directions: the same identifier needs an age
    // within the lifetime, and an older session needs another identifier. A start date that is
    // infinite or NaN gives no usable age, so it is left out.
    if (stored && std::isfinite(stored->startDate()))
        FUZZ_CHECK((current->sessionId() == stored->sessionId()) == (platform::Clock::current().secondsSince1970() - stored->startDate()
                       <= rider::RQAnalyticsSessionManager::kSessionLifetime),
            "a young stored session was not continued, or an old one was");
    auto saved = defaults.dataForKey(rider::kRQAnalyticsSessionDefaultsKey);
    FUZZ_CHECK(saved, "nothing stored");
    auto reread = rider::RQAnalyticsSession::sessionWithArchivedData(*saved);
    FUZZ_CHECK(reread && reread->sessionId() == current->sessionId(), "the stored session is not the current one");
    return 0;
}

} // namespace tavo::fuzz
