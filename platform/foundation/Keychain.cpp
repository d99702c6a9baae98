#include "platform/foundation/Keychain.h"

#include "platform/foundation/KeychainFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SecretService.h"
#include "platform/foundation/SharedInstances.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// The name the earlier JSON form had; kept, so that an upgrade finds the file where it was.
constexpr const char* kKeychainFileName = "keychain.json";

std::atomic<Keychain::SecretServiceUse> s_secretServiceUse { Keychain::SecretServiceUse::WhenAvailable };
std::atomic<std::chrono::milliseconds> s_secretServiceTimeout { Keychain::kSecretServiceTimeout };

} // namespace

struct Keychain::Impl {
    // Decides the store and reads the file on first use. Called with `mutex` held.
    void load();
    void loadFile();
    // Moves every item of the file into the Secret Service. False, with nothing lost, when one
    // of them could not be moved: the file then stays the store for this run.
    bool moveFileItemsTo(const SecretService&);
    // Writes `newItems` in place of the file; on success they become `items`.
    int commit(KeychainItems newItems);

    int add(std::string_view service, std::string_view account, std::string_view data);
    KeychainResult copy(std::string_view service, std::string_view account) const;
    int update(std::string_view service, std::string_view account, std::string_view data);
    int remove(std::string_view service, std::string_view account);

    // Guards every member below. Held during writes too, so that a status always tells what is
    // stored; keychain changes are rare and small.
    mutable std::mutex mutex;
    bool loaded { false };
    std::filesystem::path path;
    KeychainItems items; // The file's items, as on disk, while the file is the store.
    // False when a damaged file could not be kept aside: writing would destroy it.
    bool writable { true };
    std::unique_ptr<SecretService> secretService; // The store, when set.
};

void Keychain::Impl::load()
{
    if (loaded)
        return;
    loaded = true;
    loadFile();
    if (s_secretServiceUse.load() != SecretServiceUse::WhenAvailable)
        return;
    auto connected = SecretService::connect(s_secretServiceTimeout.load());
    if (!connected) {
        log("keychain: kept in " + path.string() + " (" + connected.error().localizedDescription + ")");
        return;
    }
    if (moveFileItemsTo(**connected))
        secretService = std::move(*connected);
}

void Keychain::Impl::loadFile()
{
    path = dataDirectory() / kKeychainFileName;
    // Earlier runs killed mid-save may have left copies of the file, with older secrets.
    removeStaleTemporaries(path);
    // Something else in the file's place (a directory, a pipe) holds no items and would never
    // let the file be written: it is set aside like a damaged file, and the keychain starts empty.
    auto read = readDataFile(path);
    if (read.outcome == DataFileRead::Outcome::Missing || read.outcome == DataFileRead::Outcome::SetAside)
        return;
    if (read.outcome == DataFileRead::Outcome::Unreadable) {
        log("keychain: " + path.string() + " cannot be read; it is left as it is and will not be written over");
        writable = false;
        return;
    }
    auto contents = parseKeychainFile(read.bytes);
    if (contents.damagedParts == 0) {
        items = std::move(contents.items);
        if (contents.earlierForm)
            (void)commit(items); // Read once in the earlier form; from now on in the new one.
        return;
    }
    log("keychain: " + std::to_string(contents.damagedParts) + " damaged part(s) in " + path.string() + "; "
        + std::to_string(contents.items.size()) + " intact item(s) kept");
    // The damaged file keeps a second name for inspection before the intact items replace it.
    if (!keepDamagedCopy(path)) {
        items = std::move(contents.items);
        writable = false;
        return;
    }
    items = contents.items;
    (void)commit(std::move(contents.items));
}

bool Keychain::Impl::moveFileItemsTo(const SecretService& service)
{
    if (items.empty())
        return true;
    for (const auto& [key, secret] : items) {
        // Checked by reading back before the file lets go of anything.
        auto stored = service.store(key.first, key.second, secret);
        auto readBack = stored ? service.lookup(key.first, key.second) : Result<std::optional<std::string>>(stored.error());
        if (!readBack || *readBack != std::optional<std::string>(secret)) {
            log("keychain: an item could not be moved from " + path.string() + " to the Secret Service ("
                + (readBack ? std::string("it reads back differently") : readBack.error().localizedDescription)
                + "); the file stays in use");
            return false;
        }
    }
    if (!writable) {
        log("keychain: items moved to the Secret Service; the damaged " + path.string() + " is left as it is");
        return true;
    }
    std::error_code error;
    if (!std::filesystem::remove(path, error) && error) {
        log("keychain: items moved to the Secret Service, but " + path.string() + " could not be removed: "
            + error.message());
        return true;
    }
    items.clear();
    log("keychain: items moved from " + path.string() + " to the Secret Service");
    return true;
}

int Keychain::Impl::commit(KeychainItems newItems)
{
    if (!writable) {
        log("keychain not saved: " + path.string() + " is damaged and could not be kept aside");
        return kKeychainIOError;
    }
    if (!writeFileAtomically(path, serializeKeychainFile(newItems), 0600))
        return kKeychainIOError; // Logged by the write; the items in memory stay as on disk.
    items = std::move(newItems);
    return kKeychainSuccess;
}

int Keychain::Impl::add(std::string_view service, std::string_view account, std::string_view data)
{
    if (secretService) {
        auto existing = secretService->lookup(service, account);
        if (!existing)
            return kKeychainIOError;
        if (*existing)
            return kKeychainDuplicateItem;
        return secretService->store(service, account, data) ? kKeychainSuccess : kKeychainIOError;
    }
    std::pair key { std::string(service), std::string(account) };
    if (items.contains(key))
        return kKeychainDuplicateItem;
    KeychainItems newItems = items;
    newItems.emplace(std::move(key), std::string(data));
    return commit(std::move(newItems));
}

KeychainResult Keychain::Impl::copy(std::string_view service, std::string_view account) const
{
    if (secretService) {
        auto found = secretService->lookup(service, account);
        if (!found)
            return { kKeychainIOError, std::nullopt };
        if (!*found)
            return { kKeychainItemNotFound, std::nullopt };
        return { kKeychainSuccess, std::move(**found) };
    }
    auto it = items.find(std::pair { std::string(service), std::string(account) });
    if (it == items.end())
        return { kKeychainItemNotFound, std::nullopt };
    return { kKeychainSuccess, it->second };
}

int Keychain::Impl::update(std::string_view service, std::string_view account, std::string_view data)
{
    if (secretService) {
        auto existing = secretService->lookup(service, account);
        if (!existing)
            return kKeychainIOError;
        if (!*existing)
            return kKeychainItemNotFound;
        if (**existing == data)
            return kKeychainSuccess;
        return secretService->store(service, account, data) ? kKeychainSuccess : kKeychainIOError;
    }
    std::pair key { std::string(service), std::string(account) };
    auto it = items.find(key);
    if (it == items.end())
        return kKeychainItemNotFound;
    if (it->second == data)
        return kKeychainSuccess;
    KeychainItems newItems = items;
    newItems[key] = std::string(data);
    return commit(std::move(newItems));
}

int Keychain::Impl::remove(std::string_view service, std::string_view account)
{
    if (secretService) {
        auto removed = secretService->clear(service, account);
        if (!removed)
            return kKeychainIOError;
        return *removed ? kKeychainSuccess : kKeychainItemNotFound;
    }
    std::pair key { std::string(service), std::string(account) };
    if (!items.contains(key))
        return kKeychainItemNotFound;
    KeychainItems newItems = items;
    newItems.erase(key);
    return commit(std::move(newItems));
}

// MARK: Keychain

void Keychain::setSecretServiceUse(SecretServiceUse use)
{
    s_secretServiceUse.store(use);
}

void Keychain::setSecretServiceTimeoutForTesting(std::chrono::milliseconds timeout)
{
    s_secretServiceTimeout.store(timeout.count() > 0 ? timeout : kSecretServiceTimeout);
}

Keychain& Keychain::shared()
{
    return *SharedInstances::get<Keychain>();
}

Keychain::Keychain()
    : m_impl(std::make_unique<Impl>())
{
}

Keychain::~Keychain() = default;

int Keychain::add(std::string_view service, std::string_view account, std::string_view data)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->load();
    return m_impl->add(service, account, data);
}

KeychainResult Keychain::copy(std::string_view service, std::string_view account) const
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->load();
    return m_impl->copy(service, account);
}

int Keychain::update(std::string_view service, std::string_view account, std::string_view data)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->load();
    return m_impl->update(service, account, data);
}

int Keychain::remove(std::string_view service, std::string_view account)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->load();
    return m_impl->remove(service, account);
}

Keychain::Store Keychain::store() const
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->load();
    return m_impl->secretService ? Store::SecretService : Store::File;
}

} // namespace platform
