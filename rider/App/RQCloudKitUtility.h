#pragma once

// The rider's cloud account: its status and, for an available account, the name of the user's
// record, which the ping controller sends among the user identifiers. Both are resolved at start
// and again whenever the system's cloud identity changes. The desktop has no cloud account
// service: its container answers "no account", so the record name stays none; tests hand in a
// container of their own.
//
//   rider::RQCloudKitUtility::sharedInstance()->cloudKitID();   // none, or the record name
//
// The container's answers may come on any thread; the utility takes them on the main queue.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

// Posted by the system when the signed-in cloud identity changes.
inline constexpr const char* kRQUbiquityIdentityDidChangeNotification = "NSUbiquityIdentityDidChangeNotification";

enum RQCloudKitAccountStatus : std::int64_t {
    kRQCloudKitAccountStatusCouldNotDetermine = 0,
    kRQCloudKitAccountStatusAvailable = 1,
    kRQCloudKitAccountStatusRestricted = 2,
    kRQCloudKitAccountStatusNoAccount = 3,
};

// The default cloud container, as the utility asks it.
struct RQCloudKitContainer {
    std::function<void(std::function<void(std::int64_t accountStatus)>)> accountStatus;
    // Answers the user record's name, or none when the request failed.
    std::function<void(std::function<void(std::optional<std::string> recordName)>)> fetchUserRecordName;

    // The desktop's: "no account", and no record.
    static RQCloudKitContainer desktop();
};

class RQCloudKitUtility final : public platform::Object {
public:
    // Created once, on first use, with the container installed then (the desktop's by default).
    static std::shared_ptr<RQCloudKitUtility> sharedInstance();
    // The container the shared instance is made with.
    static void setDefaultContainer(RQCloudKitContainer);

    // Use sharedInstance(); start() begins observing and resolves once.
    explicit RQCloudKitUtility(RQCloudKitContainer);
    void start();

    std::int64_t accountStatus() const { return m_accountStatus; }
    // Also mirrored into RQCloudKitUtilitySeam, whose change notification is the observable side.
    const std::optional<std::string>& cloudKitID() const { return m_cloudKitID; }

private:
    void resolveAccountStatus();
    void attemptToResolveCloudKitId();
    void setCloudKitID(std::optional<std::string>);

    RQCloudKitContainer m_container;
    std::int64_t m_accountStatus { kRQCloudKitAccountStatusCouldNotDetermine };
    std::optional<std::string> m_cloudKitID;
    platform::ObserverToken m_identityObserver;
};

} // namespace rider
