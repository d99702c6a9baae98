/*
 * Turns the service's answer to the version lookup into a notification, a log line or nothing.
 * performCheck marks the stay as decided, sends the lookup for an admin rider and hands the answer
 * to actOnEmployeeUpgradeAnswer, which calls decide and posts what it chose. decide has no side
 * effects: it opens the JSON layer by layer and stops at the first one that does not fit. The ping
 * controller's flag is the state shared between steps: set before the lookup, it is cleared here
 * only when a dialog was due but not allowed.
 */
#include "rider/DeveloperScreens/RQEmployeeUpgradeCheck.h"

#include "rider/Developer/RQEmployeeAppUpdate.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQEmployeeUpgradeCheckSeam.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Networking/RQServiceRider.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/UrlOpening.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace rider {

namespace {

// This build as tests set it; kept with the shared instances, so every test starts without it.
struct EmployeeUpgradeBuildOverride {
    // While this holds a value, RQEmployeeBuild::current() returns it without reading the
    // information file.
    std::optional<RQEmployeeBuild> build;
};

// A missing key and a value that is not a string both give an empty text, so current() needs no
// failure path. A version written as the JSON number 41 rather than "41" is dropped the same way.
std::string employeeUpgradeInfoText(const platform::Json& info, const char* key)
{
    const platform::Json* value = platform::jsonFind(info, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// One part of a version: a number, or text where it is not one.
struct EmployeeVersionPart {
    // The defaults make a fresh part a numeric 0, which RQCompareVersionStrings relies on to stand
    // in for a missing part.
    bool numeric { true };
    std::uint64_t number { 0 };
    // A view into the caller's version string, which must outlive the part.
    std::string_view text;
};

// Splits at every '.' and '-' and keeps empty pieces as numeric 0: "3..1" gives 3, 0, 1, and an
// empty version gives the single part 0.
std::vector<EmployeeVersionPart> employeeVersionParts(std::string_view version)
{
    std::vector<EmployeeVersionPart> parts;
    std::size_t start = 0;
    // The bound includes size() so that a version ending in a separator, such as "3.1-", still
    // yields its last, empty part. The last piece always moves start to size() + 1, which ends the
    // loop.
    while (start <= version.size()) {
        std::size_t end = version.find_first_of(".-", start);
        if (end == std::string_view::npos)
            end = version.size();
        const auto piece = version.substr(start, end - start);
        EmployeeVersionPart part;
        part.text = piece;
        const bool allDigits = !piece.empty()
            && std::all_of(piece.begin(), piece.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        if (allDigits) {
            // A number too long for 64 bits compares as text, which orders equal-length digit runs alike.
            const auto [ptr, error] = std::from_chars(piece.data(), piece.data() + piece.size(), part.number);
            // 18446744073709551616 is one more than 64 bits hold: from_chars reports an error, and
            // the part becomes non-numeric and is compared by its text.
            part.numeric = error == std::errc() && ptr == piece.data() + piece.size();
        } else {
            part.numeric = piece.empty();
        }
        parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// An entry's text, or none where it is missing or not text.
std::optional<std::string> employeeEntryText(const platform::Json& entry, const char* key)
{
    const platform::Json* value = platform::jsonFind(entry, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// The server's download address, opened only when it is a web address: a hijacked or broken
// answer must not make the application open anything else.
std::optional<std::string> employeeDownloadURL(const platform::Json& entry)
{
    auto text = employeeEntryText(entry, "downloadURL");
    if (!text)
        return std::nullopt;
    const auto url = platform::Url::parse(*text);
    if (!url || (url->scheme() != "https" && url->scheme() != "http") || url->host().empty())
        return std::nullopt;
    // This is the text as the server sent it; postEmployeeAppUpdate parses it again for the
    // notification.
    return text;
}

// Starts from a fresh decision, so kind stays None and nothing already read from the entry, such
// as its channel or address, is carried into a refusal.
RQEmployeeUpgradeDecision employeeNothing(std::string reason)
{
    RQEmployeeUpgradeDecision decision;
    decision.reason = std::move(reason);
    return decision;
}

void postEmployeeAppUpdate(RQEmployeeAppUpdateType type, const RQEmployeeUpgradeDecision& decision, std::optional<std::string> url)
{
    auto update = RQEmployeeAppUpdate::create();
    update->setType(type);
    if (url)
        update->setURL(platform::Url::parse(*url));
    update->setReleaseNotesHTML(decision.releaseNotesHTML);
    update->setUpdatedVersionNumber(decision.versionDisplayString);
    platform::Notification notification(kRQEmployeeAppUpdateNotification);
    notification.withUserObject(kRQEmployeeAppUpdateNotificationKey, update);
    platform::NotificationCenter::defaultCenter().post(notification);
}

// Runs when the lookup answers. A null answer becomes a null JSON value, which decide refuses as
// "no answer". The build and the presence of the internal one are read here, not when the lookup
// was sent, so the decision rests on the state at the time of the answer.
void actOnEmployeeUpgradeAnswer(RQPingControllerRider& controller, const platform::Json* answer)
{
    const auto build = RQEmployeeBuild::current();
    const bool canOpenEnterprise = platform::canOpenURL(kRQEmployeeEnterpriseURL);
    const auto decision = RQEmployeeUpgradeCheck::decide(answer ? *answer : platform::Json(), build, canOpenEnterprise);
    using Kind = RQEmployeeUpgradeDecision::Kind;
    // A dialog that may not be shown now leaves the stay undecided, so that the next processed
    // ping asks again.
    const auto offer = [&](bool allowed, RQEmployeeAppUpdateType type, std::optional<std::string> url) {
        if (allowed)
            postEmployeeAppUpdate(type, decision, std::move(url));
        else
            controller.setHasDeterminedTavoEmployeeUpgradeStatusThisSession(false);
    };
    switch (decision.kind) {
    case Kind::None:
        // The flag stays set for every None, refused answers included. The reason is compared
        // literally, so this text must stay the same as the one decide writes.
        if (decision.reason == "up to date")
            RQLogs::logString("no Tavo Employee upgrade required");
        break;
    case Kind::Upgrade:
        RQLogs::logString("Tavo Employee upgrade required, version is out of date");
        offer(controller.canShowEmployeeUpgradeModal(), RQEmployeeAppUpdateType::InstallNewerVersion, decision.downloadURL);
        break;
    case Kind::Redirect:
        RQLogs::logString("Tavo Employee upgrade required, redirecting to '" + decision.channel + "' build");
        // The address is the fixed internal one, not the entry's, because decide chooses Redirect
        // without asking for a download address.
        offer(controller.canShowEmployeeRedirectModal(), RQEmployeeAppUpdateType::OpenInstalledApp,
            std::string(kRQEmployeeEnterpriseURL));
        break;
    case Kind::Download:
        RQLogs::logString("Tavo Employee upgrade required, need to download '" + decision.channel + "' build");
        offer(controller.canShowEmployeeGetNewAppModal(), RQEmployeeAppUpdateType::DownloadApp, decision.downloadURL);
        break;
    }
}

} // namespace

bool RQEmployeeBuild::isTestFlightBuild() const
{
    // The version parts are compared as numbers, so "10.0" passes although it sorts before "7.0"
    // as text. An empty receipt path is enough to make the answer false.
    return RQCompareVersionStrings(systemVersion, "7.0") >= 0 && !storeReceiptPath.empty()
        && storeReceiptPath.find("sandboxReceipt") != std::string::npos;
}

std::string RQEmployeeBuild::expectedChannel() const
{
    // decide compares this with the entry's "type" character for character, so both spellings must
    // match what the service sends.
    return isTestFlightBuild() ? "enterprise" : "production";
}

RQEmployeeBuild RQEmployeeBuild::current()
{
    if (const auto& set = platform::SharedInstances::get<EmployeeUpgradeBuildOverride>()->build)
        return *set;
    // A missing or unusable file falls back to `empty`: the branch name is then empty and the
    // version is "-", which compares as 0.0. `dictionary` is only a reference, so `info` and
    // `empty` must both live as long as it is used.
    const auto info = platform::parseJson(platform::Bundle::main().readResource("Info", "json").value_or(""));
    const platform::Json empty = platform::Json::object();
    const platform::Json& dictionary = info && info->is_object() ? *info : empty;
    RQEmployeeBuild build;
    build.branchName = employeeUpgradeInfoText(dictionary, "CFBundleBranchName");
    build.version = employeeUpgradeInfoText(dictionary, "CFBundleVersion") + "-"
        + employeeUpgradeInfoText(dictionary, "BundleBuildVersion");
    struct utsname names {};
    // If uname fails, systemVersion stays empty, which compares as 0 and therefore as older than
    // 7.0.
    if (uname(&names) == 0)
        build.systemVersion = names.release;
    // The desktop's software centre leaves no store receipt: every desktop build is a store build.
    return build;
}

// Walks to the end of the longer version and stops at the first difference. For "3.10" against
// "3.9.5", 3 equals 3 and 10 is above 9, so the result is 1 and the 5 is not looked at.
int RQCompareVersionStrings(std::string_view a, std::string_view b)
{
    const auto left = employeeVersionParts(a);
    const auto right = employeeVersionParts(b);
    const std::size_t count = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < count; ++i) {
        const EmployeeVersionPart zero {};
        const auto& l = i < left.size() ? left[i] : zero;
        const auto& r = i < right.size() ? right[i] : zero;
        if (l.numeric && r.numeric) {
            if (l.number != r.number)
                return l.number < r.number ? -1 : 1;
            continue;
        }
        // A number is older than a text suffix at the same place ("3.1" before "3.1-beta" is moot;
        // only order matters, and it must be total).
        if (l.numeric != r.numeric)
            return l.numeric ? -1 : 1;
        // Reached only when neither part is numeric. The order is by character code, so "beta"
        // comes before "rc", but "RC" comes before "beta".
        if (const int order = l.text.compare(r.text); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

// Each level is proved to be an object before the next key is looked up in it, so the order of the
// checks matters. For the branch "main" a usable answer looks like {"apiResponse": {"data":
// {"main": {"type": "production", "version": "3.2-5"}}}}.
RQEmployeeUpgradeDecision RQEmployeeUpgradeCheck::decide(
    const platform::Json& answer, const RQEmployeeBuild& build, bool canOpenEnterprise)
{
    if (!answer.is_object())
        return employeeNothing("no answer");
    if (const auto type = employeeEntryText(answer, "messageType"); type && *type == "Error")
        return employeeNothing("error answer");
    const platform::Json* api = platform::jsonFind(answer, "apiResponse");
    if (!api || !api->is_object())
        return employeeNothing("no apiResponse");
    // An explicit null counts as no error; any other value, even an empty object, refuses the
    // answer.
    if (const platform::Json* error = platform::jsonFind(*api, "error"); error && !error->is_null())
        return employeeNothing("apiResponse error");
    const platform::Json* data = platform::jsonFind(*api, "data");
    if (!data || !data->is_object())
        return employeeNothing("no data");
    const platform::Json* entry = platform::jsonFind(*data, build.branchName);
    if (!entry || !entry->is_object())
        return employeeNothing("no entry for the branch");
    const auto channel = employeeEntryText(*entry, "type");
    if (!channel || channel->empty())
        return employeeNothing("no channel");

    RQEmployeeUpgradeDecision decision;
    decision.channel = *channel;
    decision.downloadURL = employeeDownloadURL(*entry);
    decision.releaseNotesHTML = employeeEntryText(*entry, "releaseNotesHTML");
    decision.versionDisplayString = employeeEntryText(*entry, "versionDisplayString");
    // Versions matter only within the build's own channel. For build 3.10.2-41, an entry of
    // 3.10.2-41 or 3.9.9-50 ends as up to date, while 3.10.3-1 is newer and becomes an Upgrade if
    // its address is usable.
    if (*channel == build.expectedChannel()) {
        const auto version = employeeEntryText(*entry, "version");
        // Without a version nothing is known to be newer.
        if (!version || RQCompareVersionStrings(*version, build.version) <= 0)
            return employeeNothing("up to date");
        if (!decision.downloadURL)
            return employeeNothing("no download address");
        decision.kind = RQEmployeeUpgradeDecision::Kind::Upgrade;
        return decision;
    }
    // Any other channel name gets here, and its version is not compared. Opening the installed
    // build comes first, so a missing download address matters only when there is nothing to open.
    if (canOpenEnterprise) {
        decision.kind = RQEmployeeUpgradeDecision::Kind::Redirect;
        return decision;
    }
    if (!decision.downloadURL)
        return employeeNothing("no download address");
    decision.kind = RQEmployeeUpgradeDecision::Kind::Download;
    return decision;
}

void RQEmployeeUpgradeCheck::performCheck(RQPingControllerRider& controller)
{
    // Set before the early returns and before the request goes out, so a rider who is not an
    // admin, a missing service and a lookup still under way all count as decided.
    controller.setHasDeterminedTavoEmployeeUpgradeStatusThisSession(true);
    const auto rider = RQSharedRider();
    if (!rider->isAdmin())
        return;
    const auto build = RQEmployeeBuild::current();
    RQLogs::logString("checking for Tavo Employee upgrade (branch: '" + build.branchName + "')");
    const auto& service = controller.riderService();
    if (!service)
        return;
    // The callback holds the controller weakly, so an answer that comes after the controller is
    // gone is dropped and the request does not keep it alive. shared_from_this needs the
    // controller to be owned by a shared_ptr here.
    auto weakController = std::weak_ptr<RQPingControllerRider>(
        std::static_pointer_cast<RQPingControllerRider>(controller.shared_from_this()));
    service->checkCurrentVersionWithToken(rider->token(), {},
        [weakController](const RQDispatchResponse& response) {
            if (auto strong = weakController.lock())
                actOnEmployeeUpgradeAnswer(*strong, response.json.get());
        },
        {});
}

void RQEmployeeUpgradeCheck::setBuildForTesting(std::optional<RQEmployeeBuild> build)
{
    platform::SharedInstances::get<EmployeeUpgradeBuildOverride>()->build = std::move(build);
}

// Has to run before the seam can lead to performCheck; running it again assigns the same function.
void RQInstallEmployeeUpgradeCheck()
{
    RQEmployeeUpgradeCheckSeam::shared().performCheck
        = [](RQPingControllerRider& controller) { RQEmployeeUpgradeCheck::performCheck(controller); };
}

} // namespace rider
