#include "rider/Analytics/RQAnalyticsSession.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

#include <cmath>

namespace rider {

namespace {

std::string upperCaseUUID()
{
    return platform::asciiUppercase(platform::uuidString());
}

double now() { return platform::Clock::current().secondsSince1970(); }

} // namespace

RQAnalyticsSession::RQAnalyticsSession()
    : m_sessionId(upperCaseUUID())
    , m_startDate(now())
{
}

RQAnalyticsSession::RQAnalyticsSession(std::string sessionId, double startDate, std::optional<double> foregroundDate)
    : m_sessionId(std::move(sessionId))
    , m_startDate(startDate)
    , m_foregroundDate(foregroundDate)
{
}

RQAnalyticsSession::~RQAnalyticsSession() = default;

void RQAnalyticsSession::setForegroundDate(std::optional<double> date)
{
    m_foregroundDate = date;
    if (auto observer = m_foregroundDateObserver)
        observer();
}

void RQAnalyticsSession::foreground() { setForegroundDate(now()); }

std::string RQAnalyticsSession::archivedData() const
{
    platform::Json archive {
        { "_sessionId", m_sessionId },
        { "_startDate", m_startDate - kRQReferenceDateSecondsSince1970 },
        { "_foregroundDate", m_foregroundDate ? *m_foregroundDate - kRQReferenceDateSecondsSince1970 : 0.0 },
    };
    return archive.dump();
}

std::shared_ptr<RQAnalyticsSession> RQAnalyticsSession::sessionWithArchivedData(std::string_view data)
{
    // The defaults may hold anything under the key (an older format, a damaged file): a session
    // that cannot be read is treated as none, and a new one replaces it.
    auto parsed = platform::parseJson(data);
    if (!parsed || !parsed.value().is_object())
        return nullptr;
    const auto& archive = parsed.value();
    const auto* sessionId = platform::jsonFind(archive, "_sessionId");
    const auto* startDate = platform::jsonFind(archive, "_startDate");
    const auto* foregroundDate = platform::jsonFind(archive, "_foregroundDate");
    if (!sessionId || !sessionId->is_string() || sessionId->get_ref<const std::string&>().empty())
        return nullptr;
    auto readDate = [](const platform::Json* value) -> std::optional<double> {
        if (!value || !value->is_number())
            return std::nullopt;
        auto seconds = platform::jsonDouble(*value);
        if (!seconds || !std::isfinite(*seconds))
            return std::nullopt;
        return *seconds + kRQReferenceDateSecondsSince1970;
    };
    auto start = readDate(startDate);
    if (!start)
        return nullptr;
    // 0 is how a session without a foreground date is archived; the reference date itself is no
    // foreground date any session can have had.
    std::optional<double> foreground;
    if (foregroundDate) {
        foreground = readDate(foregroundDate);
        if (!foreground)
            return nullptr;
        if (*foreground == kRQReferenceDateSecondsSince1970)
            foreground.reset();
    }
    return std::make_shared<RQAnalyticsSession>(sessionId->get<std::string>(), *start, foreground);
}

} // namespace rider
