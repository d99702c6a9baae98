#pragma once

// The employee developer settings: overrides of the server's switches and of the dispatch server,
// kept in the standard user defaults (three only in memory), read by the rest of the client at the
// moment it parses, lays out or sends. Only the employee screens write them, and only admin riders
// reach those screens.
//
// The overrides hold only while the signed-in rider is an admin: for anyone else (or while nobody
// known to be an admin is signed in) every setting reads as never set, so an employee's test
// server, fake ping or fake data never reach another rider who uses the same device. What an admin
// stored stays stored and applies again when an admin signs in.
//
//   auto developer = RQSharedDeveloperRider();          // the one store (RQDeveloperRider.h)
//   if (auto server = developer->testServer()) ...      // none: the production server
//
// The application tells the store who is signed in, and tests replace the exit of the process:
//
//   RQDeveloper::hooks().signedInRiderIsAdmin = [] { return RQRider::sharedInstance()->admin(); };
//   RQDeveloper::hooks().exitApplication = [&](int status) { exits.push_back(status); };
//
// The shared instance is one store for this class and RQDeveloperRider: the application's store,
// whichever class is asked first. Main thread only.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Seam.h"
#include "rider/Models/RQModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

class RQDeveloper : public platform::ModelBase<RQDeveloper, RQModel> {
public:
    // What the store needs from the rest of the application; kept across destroySharedInstance.
    struct Hooks : platform::SeamHolder<Hooks> {
        // Whether the signed-in rider is an admin. Without it nobody is, and no override applies.
        platform::Seam<bool()> signedInRiderIsAdmin { "RQDeveloper.signedInRiderIsAdmin" };
        // Ends the process with `status`. Without it: the application's exit (platform::Application).
        std::function<void(int status)> exitApplication;
        // The current city's order of vehicle view ids (a JSON list), or none without a city.
        platform::Seam<std::optional<platform::Json>()> cityVehicleViewOrder { "RQDeveloper.cityVehicleViewOrder" };
        // A random 32-bit number for the made-up surges; without it, the standard generator.
        std::function<std::uint32_t()> randomNumber;
    };
    static Hooks& hooks();

    RQDeveloper();
    ~RQDeveloper() override;

    static const platform::ModelClass& staticModelClass();

    // The application's store: an RQDeveloperRider, made on first use.
    static std::shared_ptr<RQDeveloper> sharedInstance();
    // Drops the store; the next request makes a new one (in-memory settings start over).
    static void destroySharedInstance();

    // Whether overrides apply now: the signed-in rider is an admin.
    bool overridesApply() const;

    // Settings kept in the user defaults. Every setter writes and writes the defaults to disk.

    // The base URL of the chosen test server; none means the production server.
    std::optional<std::string> testServer() const;
    // None or an empty text removes it. The process then ends 0.1 s later (status 0) so that the
    // next start talks to the chosen server from its first request.
    void setTestServer(std::optional<std::string>);
    // Not read by anything.
    std::optional<std::int64_t> testFailoverStrategy() const;
    void setTestFailoverStrategy(std::optional<std::int64_t>);
    // When set, its flag is what the configuration's disableAnalyticsV2 answers.
    std::optional<bool> forceDisableAnalyticsV2Support() const;
    void setForceDisableAnalyticsV2Support(std::optional<bool>);
    bool enableAnalyticsLogging() const;
    void setEnableAnalyticsLogging(bool);
    bool enableNetworkLogging() const;
    void setEnableNetworkLogging(bool);
    // When on, the configuration never disables proximity detection.
    bool forceProximityDetection() const;
    void setForceProximityDetection(bool);
    // When on, the configuration never disables address localization.
    bool forceAddressLocalization() const;
    void setForceAddressLocalization(bool);
    // When on, every dispatch message asks the server not to redirect.
    bool shouldSendIgnoreRedirectMessagesToDispatch() const;
    void setSendIgnoreRedirectMessagesToDispatch(bool);
    std::optional<bool> enableNewSupportScreen() const;
    void setEnableNewSupportScreen(std::optional<bool>);

    // Settings kept in memory only: none and false at every start.

    // "WGS84" or "GCJ02": replaces the server's coordinate system.
    std::optional<std::string> forceAppConfigCoordinateSystem() const;
    void setForceAppConfigCoordinateSystem(std::optional<std::string>);
    // Every product counts as available and none surges.
    bool enableAllCarTypesAndDisableSurge() const;
    void setEnableAllCarTypesAndDisableSurge(bool);
    // Vehicles show one sample picture.
    bool fakeVehiclePicture() const;
    void setFakeVehiclePicture(bool);

protected:
    // The value stored under `key`, when overrides apply; none otherwise.
    std::optional<platform::Json> storedSetting(std::string_view key) const;
    // Stores `value` under `key` (none removes it) and writes the user defaults to disk.
    void storeSetting(std::string_view key, const std::optional<platform::Json>& value);
    // Ends the process through the hook.
    static void exitApplication(int status);

private:
    std::optional<std::string> m_forceAppConfigCoordinateSystem;
    bool m_enableAllCarTypesAndDisableSurge { false };
    bool m_fakeVehiclePicture { false };
};

} // namespace rider
