#pragma once

// The identifier of the user's cloud account, once it has been resolved for an available account,
// as the application's cloud account utility (which sits above the networking code) finds it: the
// utility calls setCloudKitID, and observers hear kRQCloudKitIDDidChangeNotification. None until
// then. Lives in a shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"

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

private:
    std::optional<std::string> m_cloudKitID;
};

} // namespace rider
