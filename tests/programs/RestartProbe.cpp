// A fresh start of the application's storage, for the restart test: it opens the data directory
// it is given, as the program does at start, and prints as one JSON object what the stored state
// reads as. It shares no memory with the process that wrote the files.
//
//   tavo-restart-probe --data-dir D [--rider-setting KEY] [--string KEY]
//
// It stands for a start in which an admin is signed in again, so that the developer settings
// apply. The language comes from the environment (LANGUAGE, LC_ALL, LANG), as for the program.

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonUserDefaults.h"
#include "rider/Models/RQPersonWithCredentials.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

using platform::Json;

template <class T>
Json orNull(const std::optional<T>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> dataDir;
    std::optional<std::string> riderSettingKey;
    std::optional<std::string> stringKey;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tavo-restart-probe: %s needs a value\n", argv[i]);
            return 2;
        }
        if (arg == "--data-dir") {
            dataDir = argv[++i];
        } else if (arg == "--rider-setting") {
            riderSettingKey = argv[++i];
        } else if (arg == "--string") {
            stringKey = argv[++i];
        } else {
            std::fprintf(stderr, "tavo-restart-probe: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (!dataDir) {
        std::fprintf(stderr, "tavo-restart-probe: --data-dir is required\n");
        return 2;
    }
    platform::setDataDirectory(*dataDir);
    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };

    Json report = Json::object();
    auto person = rider::RQPersonWithCredentials::sharedInstance();
    report["token"] = orNull(person->token());
    report["personUUID"] = orNull(person->uuid());
    if (riderSettingKey) {
        report["riderSetting"] = orNull(rider::RQPersonUserDefaults::objectForKey(
            *riderSettingKey, person->uuid(), person->legacyIdentifier()));
    }

    auto developer = rider::RQSharedDeveloperRider();
    report["developer"] = Json { { "testServer", orNull(developer->testServer()) },
        { "useFakePing", orNull(developer->useFakePing()) },
        { "enableNetworkLogging", developer->enableNetworkLogging() },
        { "fakeVehiclePicture", developer->fakeVehiclePicture() } };

    auto localization = rider::RQSharedLocalizationRider();
    report["localeFileMD5"] = localization->localeFileMD5();
    if (stringKey)
        report["string"] = localization->localizationForStringKey(*stringKey);

    std::puts(report.dump().c_str());
    return 0;
}
