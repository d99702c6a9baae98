#include "platform/foundation/SecretService.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

constexpr const char* kSecretsBusName = "org.freedesktop.secrets";

// Items of this program, told apart from other programs' by the schema name.
const SecretSchema* schema()
{
    static const SecretSchema kSchema = {
        "org.tavo.rider.Keychain",
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &kSchema;
}

Error unavailable(std::string why)
{
    return platformError(kPlatformErrorUnavailable, "Secret Service: " + std::move(why));
}

// The text of a GError, which is freed.
std::string takeMessage(GError* error)
{
    std::string message = error && error->message ? error->message : "unknown failure";
    if (error)
        g_error_free(error);
    return message;
}

// Runs `call` with a cancellable that is cancelled once `timeout` has passed, so that a call
// that would wait for a prompt or a hung daemon returns with an error instead.
template <class Call>
auto withTimeout(std::chrono::milliseconds timeout, Call&& call)
{
    GCancellable* cancellable = g_cancellable_new();
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, timeout, [&] { return done; }))
            g_cancellable_cancel(cancellable);
    });
    auto result = call(cancellable);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    g_object_unref(cancellable);
    return result;
}

bool sessionBusConfigured()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

} // namespace

struct SecretService::Impl {
    Impl(std::chrono::milliseconds t, ::SecretService* s)
        : timeout(t)
        , service(s)
    {
    }
    ~Impl() { g_object_unref(service); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The attributes that name an item of ours. Freed with g_hash_table_unref.
    GHashTable* attributes(std::string_view service, std::string_view account) const
    {
        const std::string serviceText(service);
        const std::string accountText(account);
        return secret_attributes_build(
            schema(), "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
    }

    std::chrono::milliseconds timeout;
    // A proxy of our own rather than libsecret's shared one, so that when it goes, nothing keeps
    // the process's session connection: the next connection follows the session bus in force.
    ::SecretService* service;
};

SecretService::SecretService(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

SecretService::~SecretService() = default;

Result<std::unique_ptr<SecretService>> SecretService::connect(std::chrono::milliseconds timeout)
{
    if (!sessionBusConfigured())
        return unavailable("the session has no bus");
    return withTimeout(timeout, [&](GCancellable* cancellable) -> Result<std::unique_ptr<SecretService>> {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, cancellable, &error);
        if (!address)
            return unavailable("no session bus: " + takeMessage(error));
        // A short-lived connection of our own asks whether the service runs now: starting it by
        // activation could wait on a desktop prompt, so a service that is not running counts as
        // absent.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address,
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, &error);
        g_free(address);
        if (!bus)
            return unavailable("the session bus cannot be reached: " + takeMessage(error));
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, static_cast<int>(timeout.count()), cancellable, &error);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        if (!reply)
            return unavailable("the session bus does not answer: " + takeMessage(error));
        gboolean running = FALSE;
        g_variant_get(reply, "(b)", &running);
        g_variant_unref(reply);
        if (!running)
            return unavailable("no Secret Service runs on the session bus");
        ::SecretService* service = secret_service_open_sync(
            SECRET_TYPE_SERVICE, kSecretsBusName, SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
        if (!service)
            return unavailable("the service cannot be opened: " + takeMessage(error));
        // Losing the session bus must fail keychain calls, not end the program, which is what the
        // process's session connection does by default.
        g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(service)), FALSE);
        return std::unique_ptr<SecretService>(new SecretService(std::make_unique<Impl>(timeout, service)));
    });
}

Result<std::optional<std::string>> SecretService::lookup(std::string_view service, std::string_view account) const
{
    return withTimeout(m_impl->timeout, [&](GCancellable* cancellable) -> Result<std::optional<std::string>> {
        GHashTable* attributes = m_impl->attributes(service, account);
        GError* error = nullptr;
        SecretValue* value = secret_service_lookup_sync(m_impl->service, schema(), attributes, cancellable, &error);
        g_hash_table_unref(attributes);
        if (error)
            return unavailable("lookup failed: " + takeMessage(error));
        if (!value)
            return std::optional<std::string>();
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        std::string secret(bytes, length);
        secret_value_unref(value);
        return std::optional<std::string>(std::move(secret));
    });
}

Result<void> SecretService::store(std::string_view service, std::string_view account, std::string_view secret) const
{
    const std::string label = std::string(service) + " (" + std::string(account) + ")";
    return withTimeout(m_impl->timeout, [&](GCancellable* cancellable) -> Result<void> {
        // A locked keyring would have the store wait for someone to unlock it, and cancelling a
        // waiting prompt can leave the call hanging inside the library: ask first, prompt-free.
        GError* error = nullptr;
        SecretCollection* collection = secret_collection_for_alias_sync(
            m_impl->service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &error);
        if (!collection)
            return unavailable("store failed: " + takeMessage(error));
        const bool locked = secret_collection_get_locked(collection);
        g_object_unref(collection);
        if (locked)
            return unavailable("store failed: the keyring is locked");
        GHashTable* attributes = m_impl->attributes(service, account);
        SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream");
        gboolean stored = secret_service_store_sync(m_impl->service, schema(), attributes, SECRET_COLLECTION_DEFAULT,
            label.c_str(), value, cancellable, &error);
        secret_value_unref(value);
        g_hash_table_unref(attributes);
        if (!stored || error)
            return unavailable("store failed: " + takeMessage(error));
        return {};
    });
}

Result<bool> SecretService::clear(std::string_view service, std::string_view account) const
{
    return withTimeout(m_impl->timeout, [&](GCancellable* cancellable) -> Result<bool> {
        GHashTable* attributes = m_impl->attributes(service, account);
        GError* error = nullptr;
        gboolean removed = secret_service_clear_sync(m_impl->service, schema(), attributes, cancellable, &error);
        g_hash_table_unref(attributes);
        if (error)
            return unavailable("removal failed: " + takeMessage(error));
        return removed == TRUE;
    });
}

} // namespace platform
