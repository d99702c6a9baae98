/*
 * Picks the analytics session in force and keeps a copy of it in the user defaults. Construction
 * restores an archived session, and currentSession() hands that one out or swaps in a new one once
 * it is too old. Whichever session is current carries an observer that saves it again when its
 * foreground date changes. The mutex covers only the choice of session, while archiving and
 * writing happen outside it.
 */
#include "rider/Analytics/RQAnalyticsSessionManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Analytics/RQAnalyticsSession.h"

namespace rider {

RQAnalyticsSessionManager::RQAnalyticsSessionManager()
    : RQAnalyticsSessionManager(nullptr)
{
}

RQAnalyticsSessionManager::RQAnalyticsSessionManager(std::shared_ptr<platform::UserDefaults> userDefaults)
    : m_userDefaults(std::move(userDefaults))
{
    // The age is not checked here, so an expired session may be restored and is then replaced by
    // the first currentSession() call.
    if (auto data = this->userDefaults().dataForKey(kRQAnalyticsSessionDefaultsKey)) {
        if (auto session = RQAnalyticsSession::sessionWithArchivedData(*data)) {
            m_currentSession = session;
            startObservingForegroundDateChange(session);
        }
    }
}

RQAnalyticsSessionManager::~RQAnalyticsSessionManager()
{
    *m_alive = false;
    if (m_currentSession)
        m_currentSession->setForegroundDateObserver({});
}

platform::UserDefaults& RQAnalyticsSessionManager::userDefaults() const
{
    return m_userDefaults ? *m_userDefaults : platform::UserDefaults::standard();
}

std::shared_ptr<RQAnalyticsSession> RQAnalyticsSessionManager::currentSession()
{
    std::shared_ptr<RQAnalyticsSession> session;
    std::shared_ptr<RQAnalyticsSession> replaced;
    {
        std::lock_guard lock(m_mutex);
        auto now = platform::Clock::current().secondsSince1970();
        // An age of exactly 1800 seconds still passes, 1800.5 does not. A start date ahead of the
        // clock gives a negative age and keeps the session.
        if (m_currentSession && now - m_currentSession->startDate() <= kSessionLifetime)
            return m_currentSession;
        replaced = m_currentSession;
        session = std::make_shared<RQAnalyticsSession>();
        m_currentSession = session;
    }
    if (replaced) {
        // The capture keeps the old session alive until the main thread has cleared its observer.
        platform::dispatchAsyncMain([replaced] { replaced->setForegroundDateObserver({}); });
    }
    startObservingForegroundDateChange(session);
    // Must run after the lock above is released, because saveCurrentSession() takes the same
    // non-recursive mutex.
    saveCurrentSession();
    return session;
}

void RQAnalyticsSessionManager::startObservingForegroundDateChange(const std::shared_ptr<RQAnalyticsSession>& session)
{
    // A caller may hold the session longer than this manager lives, so the flag is checked before
    // `this` is used.
    session->setForegroundDateObserver([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (auto stillAlive = alive.lock(); stillAlive && *stillAlive)
            saveCurrentSession();
    });
}

void RQAnalyticsSessionManager::saveCurrentSession()
{
    std::shared_ptr<RQAnalyticsSession> session;
    {
        std::lock_guard lock(m_mutex);
        session = m_currentSession;
    }
    if (!session)
        return;
    userDefaults().setData(session->archivedData(), kRQAnalyticsSessionDefaultsKey);
}

} // namespace rider
