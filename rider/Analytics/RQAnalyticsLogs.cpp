/*
 * Keeps recent log lines in a ring buffer and adds a heartbeat line from a repeating timer. The
 * timer holds the log weakly, so it does not keep it alive, and the destructor invalidates it. The
 * heartbeat count and date formatter sit in one shared LogsOfRun, while the lines belong to each
 * log.
 */
#include "rider/Analytics/RQAnalyticsLogs.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"

namespace rider {

namespace {

// What every log of the run shares: the heartbeat count and the one date formatter.
struct LogsOfRun {
    unsigned long heartbeatCounter { 0 };
    std::optional<platform::DateFormatter> dateFormatter;
};

} // namespace

std::shared_ptr<RQAnalyticsLogs> RQAnalyticsLogs::create()
{
    // The weak pointer needs an owning shared pointer, so the timer is set here and not in the
    // constructor.
    auto logs = std::make_shared<RQAnalyticsLogs>(Passkey {});
    logs->m_heartbeatTimer = platform::Timer::scheduled(platform::fromSeconds(kHeartbeatInterval),
        platform::Timer::Repeats::Yes,
        [weak = std::weak_ptr<RQAnalyticsLogs>(logs)](platform::Timer&) {
            if (auto strong = weak.lock())
                strong->heartbeatTimerExpired();
        });
    return logs;
}

RQAnalyticsLogs::RQAnalyticsLogs(Passkey) { }

RQAnalyticsLogs::~RQAnalyticsLogs()
{
    if (m_heartbeatTimer)
        m_heartbeatTimer->invalidate();
}

void RQAnalyticsLogs::addLog(const std::string& text)
{
    if (text.empty())
        return;
    auto run = platform::SharedInstances::get<LogsOfRun>();
    // Built once and reused, so the locale current at the first line applies to later ones.
    if (!run->dateFormatter) {
        // The long date and long time styles.
        run->dateFormatter.emplace("MMMM d, y 'at' h:mm:ss a z", platform::Locale::current().identifier());
    }
    if (!m_logs)
        m_logs.emplace(kCapacity);
    m_logs->addObject(run->dateFormatter->stringFromDate(platform::Clock::current().secondsSince1970()) + ": " + text);
}

std::optional<std::vector<std::string>> RQAnalyticsLogs::logs() const
{
    if (!m_logs)
        return std::nullopt;
    return m_logs->allObjects();
}

void RQAnalyticsLogs::resetHeartbeatCounterForTesting() { platform::SharedInstances::get<LogsOfRun>()->heartbeatCounter = 0; }

void RQAnalyticsLogs::heartbeatTimerExpired()
{
    auto run = platform::SharedInstances::get<LogsOfRun>();
    // Logged before the increment, so the first line reads "heartbeat 0".
    addLog("heartbeat " + std::to_string(run->heartbeatCounter));
    ++run->heartbeatCounter;
}

} // namespace rider
