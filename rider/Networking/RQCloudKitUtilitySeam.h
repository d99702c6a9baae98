#pragma once

// The identifier of the user's cloud account, once it has been resolved for an available account,
// as the application's cloud account utility (which sits above the networking code) finds it: the
// utility calls setCloudKitID, and observers hear kRQCloudKitIDDidChangeNotification. None until
// then. The account status the utility last resolved is mirrored here too, for the screens below
// the application shell (0, "could not determine", until then; 1 is "available"). Lives in a
// shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace rider {

// Posted with no sender whenever the identifier changes.
inline constexpr const char* kRQCloudKitIDDidChangeNotification = "RQCloudKitUtilityCloudKitIDDidChange";

class RQCloudKitUtilitySeam {
public:
    static RQCloudKitUtilitySeam& shared()
    {
        return *platform::SharedInstances::get<RQCloudKitUtilitySeam>();
    }

    const std::optional<std::string>& cloudKitID() const { return m_cloudKitID; }
    void setCloudKitID(std::optional<std::string> identifier)
    {
        if (identifier == m_cloudKitID)
            return;
        m_cloudKitID = std::move(identifier);
        platform::NotificationCenter::defaultCenter().post(kRQCloudKitIDDidChangeNotification);
    }

    std::int64_t accountStatus() const { return m_accountStatus; }
    void setAccountStatus(std::int64_t status) { m_accountStatus = status; }

private:
    std::optional<std::string> m_cloudKitID;
    std::int64_t m_accountStatus { 0 };
};

} // namespace rider
