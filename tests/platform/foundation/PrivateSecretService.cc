/*
 * Runs a private D-Bus daemon, and if wanted a keyring daemon, as children of the test process,
 * with their files under a fresh temporary directory. start() brings up the bus first, because its
 * address is what the keyring's environment, the waiting for a name and the later calls are built
 * on. Pids, connection and context are stored in the object as soon as they exist, so the
 * destructor can clean up after a start that failed half way. DBUS_SESSION_BUS_ADDRESS is changed
 * for the whole process while the object lives.
 */
#include "PrivateSecretService.h"

#include <gio/gio.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tavo::test {

namespace {

// Gives the first executable match in the order of PATH, or nothing.
std::optional<std::string> findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view directories = path ? path : "/usr/bin:/bin";
    while (!directories.empty()) {
        auto colon = directories.find(':');
        auto candidate = std::filesystem::path(directories.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        // The last entry has no colon and must end the loop here: npos + 1 wraps to 0, which would
        // search the same entry for ever.
        directories = colon == std::string_view::npos ? std::string_view() : directories.substr(colon + 1);
    }
    return std::nullopt;
}

// Runs `args` with exactly the environment `env`, its standard input and output on `in` and
// `out` (or /dev/null for -1). The child is sent SIGTERM if the test process dies first, so that
// a crashed test leaves no daemon behind.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int in, int out)
{
    // Everything the child needs is prepared before the fork: after it, only calls that are safe
    // in a copy of a threaded process.
    std::vector<char*> argv;
    // The pointers lead into the caller's strings, which must stay alive until the fork; the child
    // then has its own copy. execve wants non-const pointers but does not write through them.
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Taken before the fork for the child's check: if the parent dies before prctl takes effect,
    // no signal comes, but getppid() no longer gives this pid.
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(127);
    // Close-on-exec applies to this descriptor only; the copies dup2 makes on 0, 1 and 2 stay open
    // in the new program.
    int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(in >= 0 ? in : devNull, STDIN_FILENO);
    ::dup2(out >= 0 ? out : devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

// A connection of the test's own to the bus at `address`; nullptr when it cannot be made.
GDBusConnection* connectTo(const std::string& address)
{
    // GLib's reason is dropped: callers act only on nullptr.
    GError* error = nullptr;
    // A connection of its own rather than GLib's shared one, so callers may close it. The message
    // bus flag makes GLib greet the bus, which it requires before it passes on calls.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_clear_error(&error);
    return bus;
}

} // namespace

// On a failure after the object is made, returning destroys it, which stops what was started and
// restores the environment.
std::unique_ptr<PrivateSecretService> PrivateSecretService::start(bool withKeyring, std::string& why)
{
    auto busProgram = findProgram("dbus-daemon");
    auto keyringProgram = findProgram("gnome-keyring-daemon");
    if (!busProgram || (withKeyring && !keyringProgram)) {
        why = "dbus-daemon and gnome-keyring-daemon are not installed (packages dbus, gnome-keyring)";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    auto service = std::unique_ptr<PrivateSecretService>(new PrivateSecretService);
    if (!service->startBus(*busProgram, why))
        return nullptr;
    if (withKeyring && !service->startKeyring(*keyringProgram, why))
        return nullptr;
    return service;
}

PrivateSecretService::PrivateSecretService()
{
    // Saved before startBus() overwrites it; no value means the variable was unset, and the
    // destructor then unsets it again.
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        m_previousAddress = previous;
    // mkdtemp writes the name it chose over the six X's, so it needs a string it can change.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavo-secrets-XXXXXX").string();
    if (::mkdtemp(tmpl.data()))
        m_root = tmpl;
    std::filesystem::create_directories(m_root / "home");
    std::filesystem::create_directories(m_root / "run");
    // A runtime directory has to be open to its owner alone.
    std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all);
}

PrivateSecretService::~PrivateSecretService()
{
    if (m_silentConnection) {
        auto* bus = static_cast<GDBusConnection*>(m_silentConnection);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    if (m_silentContext)
        g_main_context_unref(static_cast<GMainContext*>(m_silentContext));
    // The keyring is a client of the bus and so goes first. A pid of -1 must not reach kill, where
    // it means every process one may signal. Waiting also ensures that neither daemon still writes
    // to the directory removed below.
    for (pid_t pid : { m_keyringPid, m_busPid }) {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (m_previousAddress)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_previousAddress->c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The overload with an error code does not throw, as a destructor must not.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

// The complete environment for a child, since spawn() passes on nothing else: of the caller's own
// variables only PATH gets through.
std::vector<std::string> PrivateSecretService::privateEnvironment() const
{
    std::vector<std::string> env = {
        "HOME=" + (m_root / "home").string(),
        "XDG_RUNTIME_DIR=" + (m_root / "run").string(),
        "XDG_DATA_HOME=" + (m_root / "home" / "data").string(),
        "XDG_CONFIG_HOME=" + (m_root / "home" / "config").string(),
        "XDG_CACHE_HOME=" + (m_root / "home" / "cache").string(),
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
    };
    // Still empty while the bus itself is started, set by the time the keyring is.
    if (!m_address.empty())
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_address);
    return env;
}

bool PrivateSecretService::startBus(const std::string& program, std::string& why)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            why = "no pipe";
            return false;
        }
        std::string socket = "unix:path=" + (m_root / "run" / "bus").string();
        // With --nofork the daemon keeps the pid that spawn() returned, which the destructor
        // signals. Descriptor 1, where it prints its address, is the write end of the pipe.
        m_busPid = spawn({ program, "--session", "--nofork", "--address=" + socket, "--print-address=1" },
            privateEnvironment(), -1, fds[1]);
        ::close(fds[1]);
        // The bus prints its address once it listens: reading it is the wait.
        std::string address;
        // Our own write end has to be closed by now: if the daemon dies without a word, read then
        // returns 0 and the loop ends, instead of waiting for ever.
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            address += c;
        ::close(fds[0]);
        if (m_busPid <= 0 || address.empty()) {
            why = "dbus-daemon did not start";
            return false;
        }
        m_address = address;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
        return true;
    }

bool PrivateSecretService::startKeyring(const std::string& program, std::string& why)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            why = "no pipe";
            return false;
        }
        // In the foreground the daemon keeps the pid stored here.
        m_keyringPid = spawn({ program, "--foreground", "--unlock", "--components=secrets" }, privateEnvironment(),
            fds[0], -1);
        ::close(fds[0]);
        // The password of the new login keyring, which --unlock reads from standard input.
        const char password[] = "private-test-keyring";
        // sizeof counts the closing NUL, so 20 of the array's 21 bytes are sent. Closing the pipe
        // afterwards marks the end of the password.
        bool written = ::write(fds[1], password, sizeof password - 1) == static_cast<ssize_t>(sizeof password - 1);
        ::close(fds[1]);
        // The wait, up to 20 seconds, is begun only if the daemon was forked and got its password.
        if (m_keyringPid <= 0 || !written || !waitForName("org.freedesktop.secrets")) {
            why = "gnome-keyring-daemon did not start on the private bus";
            return false;
        }
        return true;
    }

// Waits, on the private bus, until `name` has an owner: events, not polling, bounded by a
// time-out in case the daemon never gets there.
bool PrivateSecretService::waitForName(const char* name) const
{
    GDBusConnection* bus = connectTo(m_address);
    if (!bus)
        return false;
    // GLib delivers the watch's callbacks to the context that was the thread's default when the
    // watch was made. A private one lets the loop below run them without touching events of the
    // test's.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    struct State {
        bool appeared = false;
        bool timedOut = false;
    } state;
    // Reports an owner that is already there as well, so it does not matter if the daemon was
    // quicker.
    guint watch = g_bus_watch_name_on_connection(bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer data) { static_cast<State*>(data)->appeared = true; },
        nullptr, &state, nullptr);
    GSource* timeout = g_timeout_source_new_seconds(20);
    g_source_set_callback(
        timeout, [](gpointer data) -> gboolean { static_cast<State*>(data)->timedOut = true; return G_SOURCE_REMOVE; },
        &state, nullptr);
    g_source_attach(timeout, context);
    // TRUE makes each turn sleep until there is an event; the timer guarantees that one comes.
    while (!state.appeared && !state.timedOut)
        g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    // The callback holds a pointer to the local state, so the watch must end before this function
    // returns.
    g_bus_unwatch_name(watch);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return state.appeared;
}

bool PrivateSecretService::startServiceThatNeverAnswers()
{
    GError* error = nullptr;
    GDBusConnection* bus = connectTo(m_address);
    if (!bus)
        return false;
    // Kept even if a later step fails: the destructor closes it, and the bus frees the name with
    // it.
    m_silentConnection = bus;
    // Calls to an object are handed to the main context in force when it was registered; this
    // one is never run, so every call waits for ever.
    auto* context = g_main_context_new();
    m_silentContext = context;
    static const char kInterface[] = "<node><interface name='org.freedesktop.Secret.Service'>"
                                     "<method name='OpenSession'><arg type='s' direction='in'/>"
                                     "<arg type='v' direction='in'/><arg type='v' direction='out'/>"
                                     "<arg type='o' direction='out'/></method></interface></node>";
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable kNoAnswer = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
            GDBusMethodInvocation* invocation, gpointer) { g_object_ref(invocation); }, // Kept, never answered.
        nullptr, nullptr, { nullptr },
    };
    g_main_context_push_thread_default(context);
    // The object is registered before the name is requested, so no client can find the name and
    // get an error for a missing object instead of silence.
    guint registration = g_dbus_connection_register_object(
        bus, "/org/freedesktop/secrets", node->interfaces[0], &kNoAnswer, nullptr, nullptr, &error);
    g_main_context_pop_thread_default(context);
    g_dbus_node_info_unref(node);
    if (registration == 0) {
        g_clear_error(&error);
        return false;
    }
    // Without queueing, a name already taken is answered with 3 rather than 2 for a place in the
    // queue. Either way only 1 means that the name is ours.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    guint result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result == 1; // The primary owner.
}

bool PrivateSecretService::lockKeyring() const
{
    GError* error = nullptr;
    GDBusConnection* bus = connectTo(m_address);
    if (!bus)
        return false;
    // The "^ao" format reads the array up to the null pointer, so that must stay last.
    const gchar* collections[] = { "/org/freedesktop/secrets/collection/login", nullptr };
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.freedesktop.Secret.Service", "Lock", g_variant_new("(^ao)", collections), G_VARIANT_TYPE("(aoo)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_clear_error(&error);
    // Any reply counts as success; an error from the service or no answer within 5 seconds leaves
    // reply null.
    bool locked = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return locked;
}

} // namespace tavo::test
