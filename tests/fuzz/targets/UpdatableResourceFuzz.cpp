#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Models/JSONSerializationAdditions.h"
#include "rider/Models/Scrambling.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Networking/RQUpdatableResource.h"

#include <filesystem>
#include <string>

namespace tavo::fuzz {

namespace {

std::filesystem::path gShippedFile;

class FuzzResource final : public rider::RQUpdatableResource {
public:
    std::string name() const override { return "fuzz"; }
    std::filesystem::path localPath() const override { return gShippedFile; }
    std::string remotePath() const override { return "http://127.0.0.1:9/fuzz.json"; }
};

} // namespace

int fuzzUpdatableResource(const std::uint8_t* data, std::size_t size)
{
    const auto& directory = startInput();
    const std::string_view text = asText(data, size);
    gShippedFile = directory / "fuzz.json";
    writeFile(gShippedFile, text);

    // The shipped file: a dictionary becomes the resource with the hash of its text; anything
    // else leaves it empty and stores nothing.
    const auto parsed = rider::RQIsValidUTF8(text) ? rider::JSONObjectWithString(text) : std::nullopt;
    const bool isDictionary = parsed && parsed->is_object();
    auto resource = rider::RQUpdatableResource::create<FuzzResource>();
    auto& defaults = platform::UserDefaults::standard();
    FUZZ_CHECK(resource->resourceDictionary().is_object(), "the resource is not a dictionary");
    FUZZ_CHECK(resource->resourceDictionary() == (isDictionary ? *parsed : platform::Json::object()),
        "the resource is not the shipped dictionary");
    // The hash is kept only with a dictionary that the settings hold as it is.
    const bool kept = isDictionary && defaults.dictionaryForKey(resource->persistentStorageKey()) == *parsed;
    FUZZ_CHECK(defaults.stringForKey(resource->hashKey())
            == (kept ? std::optional(rider::RQMD5HexString(text)) : std::nullopt),
        "the stored hash is not that of the stored text");

    // The same text again changes nothing that was kept.
    FUZZ_CHECK(!(kept && resource->updateResource(text)), "the same text changed the resource");

    // The next start finds the same resource: from the settings file, or else the shipped file.
    if (isDictionary) {
        FUZZ_CHECK(defaults.synchronize(), "the settings were not written");
        platform::SharedInstances::destroy<platform::UserDefaults>();
        auto again = rider::RQUpdatableResource::create<FuzzResource>();
        FUZZ_CHECK(again->resourceDictionary() == *parsed, "the resource did not read back");
    }
    return 0;
}

} // namespace tavo::fuzz
