/*
 * Turns each call meant for an outside launch component into one line of text in the shared
 * journal. The static methods build a line that starts with the component's name and pass it to
 * the local record(), which forwards it to RQLaunchComponentsJournal. Only the install tracker's
 * delegate is kept apart from the journal.
 */
#include "rider/App/RQLaunchComponents.h"

namespace rider {

namespace {

void record(std::string entry) { RQLaunchComponentsJournal::shared().record(std::move(entry)); }

} // namespace

void RQLaunchComponentsJournal::record(std::string entry)
{
    m_entries.push_back(std::move(entry));
    // The entry is stored first, so an observer that reads entries() already finds the line it is
    // being told about.
    if (m_observer)
        m_observer(m_entries.back());
}

void RQCrashReporter::startWithAPIKey(const std::string& key) { record("crash reporter: start " + key); }

void RQTiledMapServices::provideAPIKey(const std::string& key) { record("tiled map: api key " + key); }

void RQInstallTracker::initWithAdvertiserID(const std::string& advertiserID, const std::string& conversionKey)
{
    record("install tracker: advertiser " + advertiserID + " conversion key " + conversionKey);
}

void RQInstallTracker::setAdvertisingIdentifier(const std::string& identifier, bool trackingEnabled)
{
    record("install tracker: advertising identifier " + identifier + (trackingEnabled ? " tracking" : " no tracking"));
}

void RQInstallTracker::setUserID(const std::string& userID) { record("install tracker: user id " + userID); }

namespace {
// A plain, non-owning pointer outside the shared instances: a fresh journal does not reset it.
RQInstallTrackerDelegate* installTrackerDelegate = nullptr;
} // namespace

void RQInstallTracker::setDelegate(RQInstallTrackerDelegate* delegate) { installTrackerDelegate = delegate; }

RQInstallTrackerDelegate* RQInstallTracker::delegate() { return installTrackerDelegate; }

void RQInstallTracker::measureSession() { record("install tracker: measure session"); }

void RQAttributionTracker::startWithAppToken(const std::string& appToken)
{
    record("attribution tracker: start " + appToken);
}

void RQAttributionTracker::setLogLevel(int level) { record("attribution tracker: log level " + std::to_string(level)); }

void RQAttributionTracker::setEnvironment(const std::string& environment)
{
    record("attribution tracker: environment " + environment);
}

} // namespace rider
