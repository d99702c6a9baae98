#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Models/RQAppVersion.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQLocalization.h"

#include <string>
#include <vector>

namespace tavo::fuzz {

namespace {

// A language of no shipped table, so that only the fuzzed tables stand in front of English.
constexpr const char* kLanguage = "zz-ZZ";
constexpr const char* kCode = "zz_ZZ";

// Every text of `table` is what the assembled table gives for its key, with and without
// arguments to fill.
void checkLookups(const platform::Result<platform::Json>& table, const char* which)
{
    if (!table || !table->is_object())
        return;
    auto localization = rider::RQLocalization::sharedInstance();
    std::size_t keys = 0;
    for (auto it = table->begin(); it != table->end() && keys < 64; ++it, ++keys) {
        (void)localization->localizationForStringKey(it.key(), { "1", "{string}", "" });
        if (!it.value().is_string())
            continue;
        FUZZ_CHECK(localization->localizationForStringKey(it.key()) == it.value().get<std::string>(),
            std::string("a ") + which + " text is not the one looked up\n  key '" + it.key() + "'");
    }
}

} // namespace

int fuzzStringTable(const std::uint8_t* data, std::size_t size)
{
    const auto& directory = startInput();
    const std::string_view text = asText(data, size);
    const auto table = platform::parseJson(text);
    const auto resources = directory / "resources";
    std::filesystem::create_directory(resources);
    const auto shippedFile = resources / (std::string(kCode) + ".json");

    // The table shipped for the rider's language.
    platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { kLanguage });
    platform::Bundle::main().addSearchPathForTesting(resources);
    writeFile(shippedFile, text);
    checkLookups(table, "shipped");

    // The table downloaded for that language, in front of a shipped one.
    rider::RQLocalization::destroySharedInstance();
    writeFile(shippedFile, R"({"fuzz-shipped-key": "shipped"})");
    platform::Json entry {
        { rider::kLanguageCodeMD5Key, "0123456789abcdef0123456789abcdef" },
        { rider::kLanguageCodeStringKey, std::string(text) },
        { rider::kLanguageCodeVersionNumberKey, rider::RQSharedAppVersionRider()->appVersion() },
    };
    platform::UserDefaults::standard().setObject(
        platform::Json { { kCode, std::move(entry) } }, rider::kLocalizedStringsFromServerKey);
    checkLookups(table, "downloaded");
    if (!table || !table->is_object() || !table->contains("fuzz-shipped-key"))
        FUZZ_CHECK(rider::RQLocalization::sharedInstance()->localizationForStringKey("fuzz-shipped-key") == "shipped",
            "a downloaded table hid a shipped text it does not have");
    return 0;
}

} // namespace tavo::fuzz
