#pragma once

// Asks the service, once per stay in the foreground, which build an employee's branch should run
// (the store build or the internal one) and, when the answer calls for a change, posts
// kRQEmployeeAppUpdateNotification for the request screen's dialog. The ping controller runs it
// after a processed ping answer (RQEmployeeUpgradeCheckSeam). Main thread only.
//
//   RQInstallEmployeeUpgradeCheck();   // fills the seam with RQEmployeeUpgradeCheck::performCheck
//
// The decision itself is a pure function of the answer and this build (decide), so that the
// version and channel table is tested without a server.

#include "platform/foundation/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace rider {

class RQPingControllerRider;

// Opens the internal build where it is installed.
inline constexpr const char* kRQEmployeeEnterpriseURL = "tavo-enterprise://";

// Which build this is, as the application's information file ("Info.json") says.
struct RQEmployeeBuild {
    // "CFBundleBranchName"; empty when absent.
    std::string branchName;
    // "<CFBundleVersion>-<BundleBuildVersion>".
    std::string version;
    // The system's version and the path of the store's receipt: together they tell a
    // test-distribution build. The desktop has no store receipt.
    std::string systemVersion;
    std::string storeReceiptPath;

    // A test-distribution build runs the internal channel.
    bool isTestFlightBuild() const;
    // "enterprise" for a test-distribution build, else "production".
    std::string expectedChannel() const;

    static RQEmployeeBuild current();
};

// -1, 0 or 1 as `a` is older than, the same as or newer than `b`. Versions are compared part by
// part ("3.10.2-41": 3, 10, 2, 41), numbers as numbers, other parts as text; a missing part counts
// as 0, so "3.1" equals "3.1.0".
int RQCompareVersionStrings(std::string_view a, std::string_view b);

// What the answer to the version lookup asks for.
struct RQEmployeeUpgradeDecision {
    enum class Kind {
        None, // Nothing to do: a refused or malformed answer, no entry for the branch, or up to date.
        Upgrade, // A newer version of this build's channel.
        Redirect, // The other channel, installed: open it.
        Download, // The other channel, not installed: get it.
    };
    Kind kind { Kind::None };
    std::string channel; // The entry's "type".
    std::optional<std::string> downloadURL;
    std::optional<std::string> releaseNotesHTML;
    std::optional<std::string> versionDisplayString;
    // Why nothing is to be done, for the log; empty otherwise.
    std::string reason;
};

class RQEmployeeUpgradeCheck {
public:
    // The answer's decision for `build`; `canOpenEnterprise` says whether the internal build is
    // installed. Any shape of answer is safe: what is not as expected decides nothing.
    static RQEmployeeUpgradeDecision decide(const platform::Json& answer, const RQEmployeeBuild& build, bool canOpenEnterprise);

    // The check, for the seam: marks the stay as decided, and for an admin rider asks the
    // service and acts on the answer.
    static void performCheck(RQPingControllerRider&);

    // This build as the check sees it (tests set another); none: RQEmployeeBuild::current().
    static void setBuildForTesting(std::optional<RQEmployeeBuild>);
};

void RQInstallEmployeeUpgradeCheck();

} // namespace rider
