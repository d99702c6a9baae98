/*
 * Gathers what requests say about the device from the network interfaces, uname, and the
 * application's version and language. deviceInfo() and deviceIds() both take the address from
 * deviceId(), which searches the interfaces once and then answers from DeviceFacts. Those facts
 * belong to the shared-instance registry and not to an RQDeviceUtilities object, so every object
 * works from the same values. A test directory therefore has to be set before the first call that
 * needs the address.
 */
#include "rider/Models/RQDeviceUtilities.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Uuid.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQSingleton.h"
#include "rider/Models/RQLogSink.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

namespace rider {

namespace {

constexpr const char* kAddressFailureText = "error";
const std::filesystem::path kSystemInterfacesDirectory = "/sys/class/net";

// The facts of this process, worked out on first use; a shared instance, so each test starts over.
struct DeviceFacts {
    std::optional<std::filesystem::path> interfacesDirectory; // For tests; the system's when none.
    std::optional<std::string> model;
    // Holds the failure text after a failed search, so that none means only "not yet looked up".
    std::optional<std::string> address;
    std::optional<platform::Json> deviceIds;
};

DeviceFacts& deviceFacts()
{
    return *platform::SharedInstances::get<DeviceFacts>();
}

// This platform reports one fixed system version for every device it runs on.
std::string systemVersion()
{
    return "8.1";
}

// Each %2x also accepts a single digit, so six matches alone don't prove the form: "1:2:3:4:5:6"
// gives six but consumes 11 characters. Six pairs and five colons make 17. %n isn't counted in
// sscanf's result, and an empty text gives EOF, so both end in the right branch of the comparison
// with 6.
std::optional<std::array<unsigned, 6>> parseHardwareAddress(const std::string& text)
{
    std::array<unsigned, 6> bytes {};
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%n", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
            &bytes[4], &bytes[5], &consumed)
            != 6
        || consumed != 17)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<std::string> RQHardwareAddressOfFirstInterface(
    const std::filesystem::path& interfacesDirectory, std::string& failure)
{
    std::error_code error;
    std::vector<std::string> names;
    // The error_code overloads keep a missing or unreadable directory from throwing. A failed
    // construction or step ends the loop with `error` set.
    for (std::filesystem::directory_iterator it(interfacesDirectory, error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    // A listing that breaks off midway is dropped as a whole, since choosing from part of the
    // names could give a different interface than a full listing.
    if (error) {
        failure = "cannot list the network interfaces: " + error.message();
        return std::nullopt;
    }
    // By name, so the same interface is chosen at every start.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (name == "lo")
            continue;
        std::ifstream file(interfacesDirectory / name / "address");
        std::string text;
        // An interface whose address can't be read doesn't end the search; the next name is tried.
        if (!file || !std::getline(file, text))
            continue;
        auto bytes = parseHardwareAddress(text);
        if (!bytes || std::all_of(bytes->begin(), bytes->end(), [](unsigned byte) { return byte == 0; }))
            continue;
        // 17 characters and the terminating zero.
        char formatted[18];
        // Formatting from the parsed numbers makes the letters upper case: "0a:1b:2c:3d:4e:5f"
        // becomes "0A:1B:2C:3D:4E:5F".
        std::snprintf(formatted, sizeof formatted, "%02X:%02X:%02X:%02X:%02X:%02X", (*bytes)[0], (*bytes)[1],
            (*bytes)[2], (*bytes)[3], (*bytes)[4], (*bytes)[5]);
        return std::string(formatted);
    }
    // An empty directory also ends here, as listing it is no error.
    failure = "no network interface with a hardware address";
    return std::nullopt;
}

RQDeviceUtilities::RQDeviceUtilities() = default;
RQDeviceUtilities::~RQDeviceUtilities() = default;

std::shared_ptr<RQDeviceUtilities> RQDeviceUtilities::sharedInstance()
{
    RQRaiseAbstractSingletonException("RQDeviceUtilities", "sharedInstance");
}

void RQDeviceUtilities::destroySharedInstance()
{
    RQRaiseAbstractSingletonException("RQDeviceUtilities", "destroySharedInstance");
}

// Stores the directory only. An address already worked out, and the identifiers built from it,
// stay as they are.
void RQDeviceUtilities::setNetworkInterfacesDirectoryForTesting(
    std::optional<std::filesystem::path> directory)
{
    deviceFacts().interfacesDirectory = std::move(directory);
}

std::optional<std::string> RQDeviceUtilities::carrierMNC() const
{
    return m_telephonyNetworkInfo.carrierMobileNetworkCode;
}

std::optional<std::string> RQDeviceUtilities::carrierMCC() const
{
    return m_telephonyNetworkInfo.carrierMobileCountryCode;
}

std::string RQDeviceUtilities::GUID() const
{
    return platform::uuidString();
}

std::string RQDeviceUtilities::model() const
{
    auto& facts = deviceFacts();
    if (!facts.model) {
        struct utsname names { };
        // A failed uname stores an empty text, which still counts as known, so the system isn't
        // asked again.
        facts.model = ::uname(&names) == 0 ? std::string(names.machine) : std::string();
    }
    return *facts.model;
}

std::string RQDeviceUtilities::deviceId() const
{
    auto& facts = deviceFacts();
    if (!facts.address) {
        std::string failure;
        facts.address = RQHardwareAddressOfFirstInterface(
            facts.interfacesDirectory.value_or(kSystemInterfacesDirectory), failure);
        if (!facts.address) {
            RQLogLine("error getting bluetoothMac: " + failure);
            // Storing the text in place of the address stops later calls from searching and
            // logging again.
            facts.address = kAddressFailureText;
        }
    }
    return *facts.address;
}

// Returns a copy, so a subclass can add its own keys without changing the dictionary kept here.
platform::Json RQDeviceUtilities::deviceIds() const
{
    auto& facts = deviceFacts();
    if (!facts.deviceIds)
        facts.deviceIds = platform::Json { { "bluetoothMac", deviceId() } };
    return *facts.deviceIds;
}

// The address and the model come from the stored facts, while the application type, language and
// version are asked for at each call, so a change of language shows in the next request.
platform::Json RQDeviceUtilities::deviceInfo() const
{
    return platform::Json {
        { "device", "iphone" },
        { "deviceId", deviceId() },
        { "deviceOS", systemVersion() },
        { "deviceModel", model() },
        { "app", RQSharedAppVersionRider()->appType() },
        { "language", RQPreferredLanguageCode() },
        { "version", RQSharedAppVersionRider()->appVersion() },
    };
}

} // namespace rider
