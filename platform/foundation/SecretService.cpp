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
    std::chrono::milliseconds timeout;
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
    // Asking the bus who owns the service's name answers quickly either way; starting the
    // service by activation could wait on a desktop prompt, so a service that is not running
    // counts as absent.
    auto owned = withTimeout(timeout, [&](GCancellable* cancellable) -> Result<bool> {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
        if (!bus)
            return unavailable("no session bus: " + takeMessage(error));
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, static_cast<int>(timeout.count()), cancellable, &error);
        g_object_unref(bus);
        if (!reply)
            return unavailable("the session bus does not answer: " + takeMessage(error));
        gboolean hasOwner = FALSE;
        g_variant_get(reply, "(b)", &hasOwner);
        g_variant_unref(reply);
        return hasOwner == TRUE;
    });
    if (!owned)
        return owned.error();
    if (!*owned)
        return unavailable("no Secret Service runs on the session bus");
    return std::unique_ptr<SecretService>(new SecretService(std::make_unique<Impl>(Impl { timeout })));
}

Result<std::optional<std::string>> SecretService::lookup(std::string_view service, std::string_view account) const
{
    const std::string serviceText(service);
    const std::string accountText(account);
    return withTimeout(m_impl->timeout, [&](GCancellable* cancellable) -> Result<std::optional<std::string>> {
        GError* error = nullptr;
        SecretValue* value = secret_password_lookup_binary_sync(schema(), cancellable, &error, "service",
            serviceText.c_str(), "account", accountText.c_str(), nullptr);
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
    const std::string serviceText(service);
    const std::string accountText(account);
    const std::string label = serviceText + " (" + accountText + ")";
    return withTimeout(m_impl->timeout, [&](GCancellable* cancellable) -> Result<void> {
        SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream");
        GError* error = nullptr;
        gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
            cancellable, &error, "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
        secret_value_unref(value);
        if (!stored || error)
            return unavailable("store failed: " + takeMessage(error));
        return {};
    });
}

Result<bool> SecretService::clear(std::string_view service, std::string_view account) const
{
    const std::string serviceText(service);
    const std::string accountText(account);
    return withTimeout(m_impl->timeout, [&](GCancellable* cancellable) -> Result<bool> {
        GError* error = nullptr;
        gboolean removed = secret_password_clear_sync(schema(), cancellable, &error, "service", serviceText.c_str(),
            "account", accountText.c_str(), nullptr);
        if (error)
            return unavailable("removal failed: " + takeMessage(error));
        return removed == TRUE;
    });
}

} // namespace platform
