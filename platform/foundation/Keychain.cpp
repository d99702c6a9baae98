#include "platform/foundation/Keychain.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstances.h"

#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr const char* kFileName = "keychain.json";

// The file is {"items": [{"service": ..., "account": ..., "data": "<Base64>"}, ...]}. Any other
// shape, a duplicate item or data that is not Base64 makes the whole file damaged: a keychain that
// is only partly right cannot be trusted to be written back.
std::optional<std::map<std::pair<std::string, std::string>, std::string>> parseItems(std::string_view text)
{
    auto root = parseJson(text);
    if (!root || !root->is_object())
        return std::nullopt;
    const Json* items = jsonFind(*root, "items");
    if (!items || !items->is_array())
        return std::nullopt;
    std::map<std::pair<std::string, std::string>, std::string> result;
    for (const auto& item : *items) {
        const Json* service = jsonFind(item, "service");
        const Json* account = jsonFind(item, "account");
        const Json* data = jsonFind(item, "data");
        if (!service || !service->is_string() || !account || !account->is_string() || !data || !data->is_string())
            return std::nullopt;
        auto bytes = base64Decode(data->get_ref<const std::string&>());
        if (!bytes)
            return std::nullopt;
        if (!result.emplace(std::pair { service->get<std::string>(), account->get<std::string>() }, std::move(*bytes)).second)
            return std::nullopt;
    }
    return result;
}

std::string serialize(const std::map<std::pair<std::string, std::string>, std::string>& items)
{
    Json list = Json::array();
    for (const auto& [key, bytes] : items)
        list.push_back(Json { { "service", key.first }, { "account", key.second }, { "data", base64Encode(bytes) } });
    return jsonPretty(Json { { "items", std::move(list) } });
}

} // namespace

Keychain& Keychain::shared()
{
    return *SharedInstances::get<Keychain>();
}

Keychain::Keychain() = default;
Keychain::~Keychain() = default;

void Keychain::loadLocked() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_path = dataDirectory() / kFileName;
    // Earlier runs killed mid-save may have left copies beside the file.
    removeStaleTemporaries(m_path);
    std::error_code error;
    if (std::filesystem::symlink_status(m_path, error).type() == std::filesystem::file_type::not_found)
        return;
    auto text = readFile(m_path);
    if (auto items = text ? parseItems(*text) : std::nullopt) {
        m_items = std::move(*items);
        return;
    }
    if (!setAsideDamagedFile(m_path))
        m_writable = false;
}

int Keychain::commitLocked(Items items)
{
    if (!m_writable) {
        log("keychain not saved: " + m_path.string() + " is damaged and could not be moved aside");
        return kKeychainIOError;
    }
    if (!writeFileAtomically(m_path, serialize(items), 0600))
        return kKeychainIOError; // Logged by the write; the items in memory stay as on disk.
    m_items = std::move(items);
    return kKeychainSuccess;
}

int Keychain::add(std::string_view service, std::string_view account, std::string_view data)
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    std::pair key { std::string(service), std::string(account) };
    if (m_items.contains(key))
        return kKeychainDuplicateItem;
    Items items = m_items;
    items.emplace(std::move(key), std::string(data));
    return commitLocked(std::move(items));
}

KeychainResult Keychain::copy(std::string_view service, std::string_view account) const
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    auto it = m_items.find(std::pair { std::string(service), std::string(account) });
    if (it == m_items.end())
        return { kKeychainItemNotFound, std::nullopt };
    return { kKeychainSuccess, it->second };
}

int Keychain::update(std::string_view service, std::string_view account, std::string_view data)
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    std::pair key { std::string(service), std::string(account) };
    auto it = m_items.find(key);
    if (it == m_items.end())
        return kKeychainItemNotFound;
    if (it->second == data)
        return kKeychainSuccess;
    Items items = m_items;
    items[key] = std::string(data);
    return commitLocked(std::move(items));
}

int Keychain::remove(std::string_view service, std::string_view account)
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    std::pair key { std::string(service), std::string(account) };
    if (!m_items.contains(key))
        return kKeychainItemNotFound;
    Items items = m_items;
    items.erase(key);
    return commitLocked(std::move(items));
}

} // namespace platform
