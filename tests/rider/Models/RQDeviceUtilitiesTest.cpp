/*
 * Checks what the app reports about its device: the hardware address, the install identifier, the
 * device info, fresh GUIDs and the carrier codes. The fixture points the address lookup at a
 * folder of its own, so that the machine's real network interfaces play no part. The rider's
 * shared instance works the address out once and keeps the answer, failure included, so a test
 * must add its interfaces before it first asks for ids or info. The choice among several
 * interfaces is tested on the lookup function itself, which takes the folder as an argument.
 */
#include "rider/Models/RQDeviceUtilities.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Locale.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQUUID.h"
#include "rider/Networking/RQLogs.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace tavo::test {
namespace {

using rider::RQDeviceUtilities;
using rider::RQSharedDeviceUtilitiesRider;

class RQDeviceUtilitiesTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_interfaces = dataDir() / "net";
        std::filesystem::create_directories(m_interfaces);
        RQDeviceUtilities::setNetworkInterfacesDirectoryForTesting(m_interfaces);
    }

    // An interface as the system lists it: a folder holding its "address" file.
    void addInterface(const std::string& name, const std::string& address)
    {
        std::filesystem::create_directories(m_interfaces / name);
        // The file ends in a newline, which the reader has to strip: the expected addresses have
        // none.
        std::ofstream(m_interfaces / name / "address") << address << "\n";
    }

    std::optional<std::string> firstAddress(std::string& failure) const
    {
        // Calls the lookup itself rather than the device object, whose answer is kept, so one test
        // can ask repeatedly and get a fresh result and reason.
        return rider::RQHardwareAddressOfFirstInterface(m_interfaces, failure);
    }

    static std::size_t occurrences(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        // Moves on by one character after a match, so overlapping matches count as well: "aa" is
        // found twice in "aaa".
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    std::filesystem::path m_interfaces;
};

TEST_F(RQDeviceUtilitiesTest, TheAbstractBaseRefusesItsSharedInstance)
{
    struct Case {
        std::function<void()> call;
        const char* reason;
    };
    const Case cases[] = {
        { [] { RQDeviceUtilities::sharedInstance(); },
            "+[RQDeviceUtilities sharedInstance] isn't accessible since RQDeviceUtilities is an abstract "
            "class" },
        { [] { RQDeviceUtilities::destroySharedInstance(); },
            "+[RQDeviceUtilities destroySharedInstance] isn't accessible since RQDeviceUtilities is an "
            "abstract class" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            c.call();
            // Reached only when the call returned normally, which would otherwise let the case
            // pass without a check.
            ADD_FAILURE() << "no exception";
        } catch (const rider::RQException& e) {
            EXPECT_EQ(e.name(), "NSObjectNotAvailableException");
            EXPECT_STREQ(e.what(), c.reason);
        }
    }
}

TEST_F(RQDeviceUtilitiesTest, TheRiderInstanceIsMadeOnceUntilDestroyed)
{
    // Keeping the first instance alive matters for the last check: once freed, its address could
    // be given to the new instance and the two pointers would look equal.
    auto first = RQSharedDeviceUtilitiesRider();
    EXPECT_EQ(rider::RQDeviceUtilitiesRider::sharedInstance(), first);
    rider::RQDeviceUtilitiesRider::destroySharedInstance();
    EXPECT_NE(RQSharedDeviceUtilitiesRider(), first);
}

TEST_F(RQDeviceUtilitiesTest, TakesTheFirstInterfaceByNameWithARealAddress)
{
    // By name the order is docker0, eth0, eth1, ib0, lo, wlan0, whatever the order of adding.
    // docker0 holds no address and eth0 only zeros, so eth1 wins; wlan0 has a real address too but
    // sorts later. The result is in upper case.
    addInterface("lo", "00:00:00:00:00:00");
    addInterface("wlan0", "3c:22:fb:00:aa:01");
    addInterface("eth1", "02:42:ac:11:00:02");
    addInterface("eth0", "00:00:00:00:00:00"); // No address of its own.
    addInterface("docker0", "not an address");
    addInterface("ib0", "80:00:02:08:fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:01"); // Not six bytes.
    std::string failure;
    EXPECT_EQ(firstAddress(failure), "02:42:AC:11:00:02");
}

TEST_F(RQDeviceUtilitiesTest, SaysWhyThereIsNoAddress)
{
    std::string failure;
    addInterface("lo", "00:00:00:00:00:00");
    EXPECT_EQ(firstAddress(failure), std::nullopt);
    EXPECT_EQ(failure, "no network interface with a hardware address");

    // A folder that cannot be read gives another reason than a folder without a usable address,
    // and it replaces the text left by the call before. Only a part of the message is compared.
    EXPECT_EQ(rider::RQHardwareAddressOfFirstInterface(dataDir() / "missing", failure), std::nullopt);
    EXPECT_NE(failure.find("cannot list the network interfaces"), std::string::npos);
}

TEST_F(RQDeviceUtilitiesTest, WithoutAnAddressTheDeviceIdIsErrorAndTheFailureLoggedOnce)
{
    auto device = RQSharedDeviceUtilitiesRider();
    EXPECT_EQ(device->deviceId(), "error");
    EXPECT_EQ(device->deviceIds()["bluetoothMac"], "error");
    addInterface("eth0", "02:42:ac:11:00:02"); // Too late: worked out once per process.
    EXPECT_EQ(device->deviceInfo()["deviceId"], "error");
    // The address was asked for three times, yet the failure stands in the log once, because the
    // answer "error" was kept after the first attempt.
    EXPECT_EQ(occurrences(rider::RQLogs::logs(),
                  "error getting bluetoothMac: no network interface with a hardware address"),
        1u);
}

TEST_F(RQDeviceUtilitiesTest, DeviceIdsCarryTheAddressAndTheInstallIdentifier)
{
    addInterface("eth0", "02:42:ac:11:00:02");
    auto ids = RQSharedDeviceUtilitiesRider()->deviceIds();
    // Asked for again after deviceIds, the install identifier must be the same one. Unlike GUID(),
    // it does not change from call to call.
    const auto installId = rider::RQUUID::UUID();
    ASSERT_TRUE(installId);
    EXPECT_EQ(ids, (platform::Json { { "bluetoothMac", "02:42:AC:11:00:02" }, { "tavoId", *installId } }));
    EXPECT_EQ(rider::RQDeviceUtilitiesRider::tavoId(), installId);
}

TEST_F(RQDeviceUtilitiesTest, DeviceIdsLeaveOutTheInstallIdentifierWhenTheKeychainFails)
{
    addInterface("eth0", "02:42:ac:11:00:02");
    (void)platform::Keychain::shared().copy("any", "any");
    // The keychain's file name is now taken by a directory with something in it, which can be
    // neither opened for writing nor replaced by a file.
    std::filesystem::create_directories(dataDir() / "keychain.json" / "blocker"); // Writes now fail.

    // The tavoId key is absent, not null or empty, and the address is reported all the same.
    EXPECT_EQ(RQSharedDeviceUtilitiesRider()->deviceIds(),
        (platform::Json { { "bluetoothMac", "02:42:AC:11:00:02" } }));
}

TEST_F(RQDeviceUtilitiesTest, DeviceInfoHasExactlyTheSevenEntries)
{
    addInterface("eth0", "02:42:ac:11:00:02");
    // The language is given with a hyphen and reported with an underscore: "pt-BR" becomes
    // "pt_BR".
    platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "pt-BR" });
    const auto resources = dataDir() / "resources";
    std::filesystem::create_directories(resources);
    std::ofstream(resources / "Info.json") << R"({"CFBundleVersion": "3.141"})";
    platform::Bundle::main().addSearchPathForTesting(resources);
    struct utsname names { };
    // The expected model is the machine name of the host running the test, so it is read here
    // instead of being written out.
    ASSERT_EQ(::uname(&names), 0);

    auto info = RQSharedDeviceUtilitiesRider()->deviceInfo();

    // Comparing the whole object also catches an entry too many, which checks of single keys would
    // let through.
    EXPECT_EQ(info,
        (platform::Json {
            { "device", "iphone" },
            { "deviceId", "02:42:AC:11:00:02" },
            { "deviceOS", "8.1" },
            { "deviceModel", names.machine },
            { "app", "client" },
            { "language", "pt_BR" },
            { "version", "3.141" },
        }));
}

TEST_F(RQDeviceUtilitiesTest, EachGUIDIsNew)
{
    // Takes upper-case hex digits only. regex_match needs the whole text to fit, so nothing may
    // stand before or after the GUID.
    static const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    auto device = RQSharedDeviceUtilitiesRider();
    const std::string first = device->GUID();
    const std::string second = device->GUID();
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_TRUE(std::regex_match(second, form)) << second;
    EXPECT_NE(first, second);
}

TEST_F(RQDeviceUtilitiesTest, CarrierCodesAreNoneWithoutASim)
{
    auto device = RQSharedDeviceUtilitiesRider();
    EXPECT_EQ(device->carrierMNC(), std::nullopt);
    EXPECT_EQ(device->carrierMCC(), std::nullopt);

    // The same device object gives the codes once it has network info. The two values differ, so
    // swapping the network and country codes would show.
    device->setTelephonyNetworkInfo({ .carrierMobileNetworkCode = "260", .carrierMobileCountryCode = "310" });
    EXPECT_EQ(device->carrierMNC(), "260");
    EXPECT_EQ(device->carrierMCC(), "310");
}

} // namespace
} // namespace tavo::test
