#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Networking/RQTripRatingSender.h"

#include <memory>
#include <string>

namespace tavo::fuzz {

namespace {

constexpr const char* kFileName = "UserDefaults.json";

// Whether some file of `directory` holds exactly `bytes`: a damaged settings file is set aside,
// never lost.
bool someFileHolds(const std::filesystem::path& directory, std::string_view bytes)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        if (auto contents = platform::readFile(entry.path()); contents && *contents == bytes)
            return true;
    }
    return false;
}

} // namespace

int fuzzSettingsFile(const std::uint8_t* data, std::size_t size)
{
    const auto& directory = startInput();
    const std::string_view text = asText(data, size);
    writeFile(directory / kFileName, text);

    auto defaults = std::make_shared<platform::UserDefaults>();
    const platform::Json loaded = defaults->dictionaryRepresentation();
    FUZZ_CHECK(loaded.is_object(), "the settings are not a dictionary");
    FUZZ_CHECK(text.empty() || someFileHolds(directory, text), "the settings file was lost");

    // Every typed read of every stored value, as the application's settings are read.
    std::size_t keys = 0;
    for (auto it = loaded.begin(); it != loaded.end() && keys < 64; ++it, ++keys) {
        const std::string& key = it.key();
        (void)defaults->objectForKey(key);
        (void)defaults->boolForKey(key);
        (void)defaults->integerForKey(key);
        (void)defaults->doubleForKey(key);
        (void)defaults->stringForKey(key);
        (void)defaults->arrayForKey(key);
        (void)defaults->dictionaryForKey(key);
        (void)defaults->dataForKey(key);
    }

    // The ratings kept to send again, as the rating sender reads them back.
    if (const platform::Json* kept = platform::jsonFind(loaded, rider::RQTripRatingSender::kKeptRatingsDefaultsKey)) {
        const auto ratings = rider::RQTripRatingSender::keptRatingsFromJson(*kept);
        FUZZ_CHECK(ratings.size() <= (kept->is_array() ? kept->size() : 0), "more kept ratings than entries");
    }

    // A change is saved with everything that was loaded, and read back as it was.
    defaults->setString("fuzz", "fuzz-written-key");
    FUZZ_CHECK(defaults->synchronize(), "the settings could not be saved");
    const platform::Json saved = defaults->dictionaryRepresentation();
    defaults.reset();
    auto reloaded = std::make_shared<platform::UserDefaults>();
    FUZZ_CHECK(platform::jsonEqual(reloaded->dictionaryRepresentation(), saved),
        "the saved settings read back differently");
    return 0;
}

} // namespace tavo::fuzz
