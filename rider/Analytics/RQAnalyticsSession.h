#pragma once

// The analytics session every batched packet names: an identifier, when it started and when the
// application last came to the foreground in it. It is archived into the user defaults so a
// launch soon after the last one continues it.
//
//   auto session = std::make_shared<RQAnalyticsSession>();
//   session->foreground();                    // foregroundDate is now
//   auto data = session->archivedData();      // for the user defaults
//
// Dates are wall-clock seconds since 1970. Main thread, except while its manager hands it over.

#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

// Seconds from 1 January 1970 to 1 January 2001, both 00:00 UTC: the archive counts from the
// latter.
inline constexpr double kRQReferenceDateSecondsSince1970 = 978307200.0;

class RQAnalyticsSession final : public platform::Object {
public:
    // A new session: a new upper-case UUID, started now, never foregrounded.
    RQAnalyticsSession();
    RQAnalyticsSession(std::string sessionId, double startDate, std::optional<double> foregroundDate);
    ~RQAnalyticsSession() override;

    const std::string& sessionId() const { return m_sessionId; }
    double startDate() const { return m_startDate; }
    const std::optional<double>& foregroundDate() const { return m_foregroundDate; }
    // Tells the observer of the foreground date.
    void setForegroundDate(std::optional<double> date);
    // The application came to the foreground now.
    void foreground();

    // Called after every change of the foreground date; one observer at a time (empty: none).
    void setForegroundDateObserver(std::function<void()> observer) { m_foregroundDateObserver = std::move(observer); }

    // The archived form: "_sessionId", "_startDate" and "_foregroundDate" (seconds since 2001;
    // 0 for none).
    std::string archivedData() const;
    // The session of an archive; none when the data is not a readable session archive. A session
    // archived without a foreground date (0, or no key) comes back without one.
    static std::shared_ptr<RQAnalyticsSession> sessionWithArchivedData(std::string_view data);

private:
    std::string m_sessionId;
    double m_startDate;
    std::optional<double> m_foregroundDate;
    std::function<void()> m_foregroundDateObserver;
};

} // namespace rider
