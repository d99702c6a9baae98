#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Keychain.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQUUID.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavo::fuzz {

using namespace std::string_literals;

namespace {

constexpr const char* kFileName = "keychain.json";

// The texts of a JSON input, a few of them: likely service and account names of its items,
// whatever the file's layout.
void collectTexts(const platform::Json& value, std::vector<std::string>& texts, int depth = 0)
{
    if (texts.size() >= 12 || depth > 8)
        return;
    if (value.is_string()) {
        texts.push_back(value.get<std::string>());
    } else if (value.is_structured()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (value.is_object() && texts.size() < 12)
                texts.push_back(it.key());
            collectTexts(it.value(), texts, depth + 1);
        }
    }
}

} // namespace

int fuzzKeychainFile(const std::uint8_t* data, std::size_t size)
{
    const auto& directory = startInput();
    const std::string_view text = asText(data, size);
    writeFile(directory / kFileName, text);

    // The items the application reads, and items named by the input.
    std::vector<std::pair<std::string, std::string>> names {
        { rider::kPersonKeychainService, rider::kPersonKeychainAccount },
        { rider::kInstallIdentifierKeychainService, rider::kInstallIdentifierKeychainAccount },
    };
    std::vector<std::string> texts;
    if (auto json = platform::parseJson(text))
        collectTexts(*json, texts);
    for (const auto& service : texts) {
        for (const auto& account : texts)
            names.emplace_back(service, account);
    }

    auto keychain = std::make_shared<platform::Keychain>();
    std::vector<platform::KeychainResult> found;
    for (const auto& [service, account] : names)
        found.push_back(keychain->copy(service, account));

    // An item added after loading is kept with everything loaded: a fresh read of the file gives
    // the new item and every item read before, unchanged.
    // Bytes that text handling would mangle: a line break, a zero, a byte that is no UTF-8.
    const std::string secret = "fuzz-secret\n\0\xff"
                               "end"s;
    int status = keychain->add("fuzz-service", "fuzz-account", secret);
    FUZZ_CHECK(status == platform::kKeychainSuccess || status == platform::kKeychainDuplicateItem,
        "adding an item failed\n  status " + std::to_string(status));
    if (status == platform::kKeychainDuplicateItem)
        FUZZ_CHECK(keychain->update("fuzz-service", "fuzz-account", secret) == platform::kKeychainSuccess,
            "updating an item failed");
    keychain.reset();

    auto reread = std::make_shared<platform::Keychain>();
    auto added = reread->copy("fuzz-service", "fuzz-account");
    FUZZ_CHECK(added.status == platform::kKeychainSuccess && added.data == secret, "the added item was not kept");
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == std::pair<std::string, std::string> { "fuzz-service", "fuzz-account" })
            continue;
        auto again = reread->copy(names[i].first, names[i].second);
        FUZZ_CHECK(again.status == found[i].status && again.data == found[i].data,
            "an item changed when another was added\n  (" + names[i].first + ", " + names[i].second + ")");
    }
    return 0;
}

} // namespace tavo::fuzz
