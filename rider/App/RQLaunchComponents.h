#pragma once

// The outside components the launch hands its keys and settings to: the crash reporter, the
// tiled map service and the two install attribution trackers. None of them exists on this desktop, so each one only remembers what it
// was handed, in order, in one shared journal that a run can print and a test can read:
//
//   RQCrashReporter::startWithAPIKey(kRQCrashReporterAPIKey);
//   RQLaunchComponentsJournal::shared().entries();   // {"crash reporter: start 3f0c...", ...}
//
// Lives in a shared instance, so every test starts with an empty journal. Main thread only.

#include "platform/foundation/SharedInstances.h"

#include <functional>
#include <string>
#include <vector>

namespace rider {

// The application's own keys for the components, in the forms each component takes.
inline constexpr const char* kRQCrashReporterAPIKey = "3f0c9a6e5b2d4c8a91e7f6d3b0a5c2e8d4f1b7a9";
inline constexpr const char* kRQTiledMapAPIKey = "TavoMapKey7Qw3Er5Ty8Ui2Op4As6Df9Gh1Jk0L";
inline constexpr const char* kRQSocialLoginAppID = "318604527719043";
// The music partner's sign-in (rider/Developer/RQSpovanAuth.h) identifies the application so.
inline constexpr const char* kRQSpovanClientID = "5e2b8c0d7a1f4e6b9c3d2a8f0b7e4c1d";
inline constexpr const char* kRQInstallTrackerAdvertiserID = "4721";
inline constexpr const char* kRQInstallTrackerConversionKey = "a9d3f7c1e5b8024d6f1a3c7e9b5d0f28";
inline constexpr const char* kRQAttributionTrackerAppToken = "t4v0r1d3rk7q";
// The desktop has no advertising identifier: the all-zero one, with tracking off.
inline constexpr const char* kRQNoAdvertisingIdentifier = "00000000-0000-0000-0000-000000000000";

class RQLaunchComponentsJournal final {
public:
    static RQLaunchComponentsJournal& shared() { return *platform::SharedInstances::get<RQLaunchComponentsJournal>(); }

    void record(std::string entry);
    const std::vector<std::string>& entries() const { return m_entries; }
    // Told of every entry as it is recorded (a run prints them, a test interleaves them).
    void setObserver(std::function<void(const std::string&)> observer) { m_observer = std::move(observer); }

private:
    std::vector<std::string> m_entries;
    std::function<void(const std::string&)> m_observer;
};

class RQCrashReporter final {
public:
    static void startWithAPIKey(const std::string& key);
};

class RQTiledMapServices final {
public:
    static void provideAPIKey(const std::string& key);
};

// The first install attribution tracker, which reports its failures to a delegate.
class RQInstallTrackerDelegate {
public:
    virtual ~RQInstallTrackerDelegate() = default;
    virtual void installTrackerDidFailWithError(const std::string& error) = 0;
};

class RQInstallTracker final {
public:
    static void initWithAdvertiserID(const std::string& advertiserID, const std::string& conversionKey);
    static void setAdvertisingIdentifier(const std::string& identifier, bool trackingEnabled);
    static void setUserID(const std::string& userID);
    // Told of the tracker's failures; the delegate clears itself before it goes.
    static void setDelegate(RQInstallTrackerDelegate* delegate);
    static RQInstallTrackerDelegate* delegate();
    static void measureSession();
};

// The second install attribution tracker.
class RQAttributionTracker final {
public:
    static void startWithAppToken(const std::string& appToken);
    static void setLogLevel(int level);
    static void setEnvironment(const std::string& environment);
};

} // namespace rider
