/*
 * Lets the user choose a picture through the desktop portal's file chooser, and lists and reads
 * picture files from disk. ImagePicker::shared() builds a DesktopImagePicker on demand unless
 * another picker was set. Its pickFromLibrary() first checks that the portal is running, then
 * starts a thread that talks over D-Bus and hands the chosen path to the completion through
 * dispatchAsyncMain(). The path is not opened on the way: readPictureFile() is a separate step
 * that checks the size and decodes.
 */
#include "platform/ui/ImagePicker.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Image.h"
#include "platform/map/TileDecoding.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform {

namespace {

constexpr const char* kPortalBusName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// Limits the OpenFile call, which just returns a request handle; the user's choosing comes later,
// in a loop with no time limit.
constexpr int kPortalCallTimeoutMs = 5000;

std::string lowercase(std::string text)
{
    // tolower() is undefined for negative values other than EOF, which a plain char can hold,
    // hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool hasPictureExtension(const std::filesystem::path& path)
{
    // Judges by name alone, ignoring case: photo.JPG passes, while a file called just .png has no
    // extension and does not.
    const auto extension = lowercase(path.extension().string());
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// A holder rather than the picker itself, so that setShared() can replace what the shared instance
// contains.
struct SharedPicker {
    std::shared_ptr<ImagePicker> picker;
};

SharedPicker& sharedPicker()
{
    return *SharedInstances::get<SharedPicker>([] { return std::make_shared<SharedPicker>(); });
}

// Waits on a thread of its own for the portal's answer: the file chooser's request ends with a
// Response signal, which needs a GLib main context to arrive on, and the application's run loop is
// not one. The thread owns its context, its connection and its loop.
void runPortalFileChooser(ImagePicker::Completion completion)
{
    std::thread([completion = std::move(completion)]() mutable {
        std::optional<std::filesystem::path> picked;
        GMainContext* context = g_main_context_new();
        // Signal handlers run in the context that is the thread's default when they are
        // subscribed, so this must precede the subscription, and the loop must use the same
        // context.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus) {
            // g_bus_get_sync() returns a connection shared within the process, which by default
            // ends the process when the bus closes; this turns that off.
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            GMainLoop* loop = g_main_loop_new(context, FALSE);
            // Lives on this thread's stack. The handler runs inside g_main_loop_run() on the same
            // thread, so its pointers hold until the loop quits.
            struct Waiting {
                GMainLoop* loop;
                std::optional<std::filesystem::path>* picked;
            } waiting { loop, &picked };
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
            GVariantBuilder filters;
            g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
            GVariantBuilder patterns;
            g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
            // The 1 marks a pattern as a MIME type rather than a file name glob.
            g_variant_builder_add(&patterns, "(us)", 1u, "image/png");
            g_variant_builder_add(&patterns, "(us)", 1u, "image/jpeg");
            g_variant_builder_add(&filters, "(sa(us))", "Pictures", &patterns);
            g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
            GVariant* reply = g_dbus_connection_call_sync(bus, kPortalBusName, kPortalPath, kFileChooserInterface,
                "OpenFile", g_variant_new("(ssa{sv})", "", "Choose a photo", &options), G_VARIANT_TYPE("(o)"),
                G_DBUS_CALL_FLAGS_NONE, kPortalCallTimeoutMs, nullptr, &error);
            if (reply) {
                const gchar* handle = nullptr;
                g_variant_get(reply, "(&o)", &handle);
                // NO_MATCH_RULE registers nothing with the bus, so this relies on the signal being
                // addressed to this connection.
                const guint subscription = g_dbus_connection_signal_subscribe(bus, kPortalBusName, kRequestInterface,
                    "Response", handle, nullptr, G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE,
                    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer data) {
                        auto* waiting = static_cast<Waiting*>(data);
                        guint32 response = 2;
                        GVariant* results = nullptr;
                        g_variant_get(parameters, "(u@a{sv})", &response, &results);
                        // Zero means the user chose; another answer, such as a cancelled dialog,
                        // leaves picked empty but still quits the loop.
                        if (response == 0 && results) {
                            const gchar** uris = nullptr;
                            // The strings belong to results, so the array alone is freed, and
                            // results must outlive their use.
                            if (g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0]) {
                                // Null for a URI that is not a local file, which leaves picked
                                // empty.
                                gchar* path = g_filename_from_uri(uris[0], nullptr, nullptr);
                                if (path)
                                    *waiting->picked = std::filesystem::path(path);
                                g_free(path);
                            }
                            g_free(uris);
                        }
                        if (results)
                            g_variant_unref(results);
                        g_main_loop_quit(waiting->loop);
                    },
                    &waiting, nullptr);
                g_main_loop_run(loop);
                g_dbus_connection_signal_unsubscribe(bus, subscription);
                g_variant_unref(reply);
            } else {
                log(std::string("image picker: the portal's file chooser failed: ") + (error ? error->message : "?"));
                g_clear_error(&error);
            }
            g_main_loop_unref(loop);
            g_object_unref(bus);
        } else {
            g_clear_error(&error);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        // Reached on success and failure alike, so the completion gets an empty value after a
        // cancelled dialog or a failed call.
        dispatchAsyncMain([completion = std::move(completion), picked = std::move(picked)] { completion(picked); });
    }).detach();
}

bool portalRuns()
{
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        return false;
    }
    // A private connection, unlike the one from g_bus_get_sync(), so closing it below does not cut
    // off other users.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    // NameHasOwner starts nothing: a portal that is not yet running counts as absent. No reply
    // within 1000 ms leaves the answer false.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kPortalBusName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    gboolean running = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &running);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    return running;
}

class DesktopImagePicker final : public ImagePicker {
public:
    bool pickFromLibrary(Completion completion) override
    {
        // The check blocks on the bus, so its answer is kept for the life of this picker,
        // whichever way it turns out. When false is returned the completion is not called.
        if (!m_portal)
            m_portal = portalRuns();
        if (!*m_portal)
            return false;
        runPortalFileChooser(std::move(completion));
        return true;
    }

private:
    std::optional<bool> m_portal;
};

std::optional<std::filesystem::path> userDirsPictures()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path file = config && *config ? std::filesystem::path(config) : std::filesystem::path(home ? home : "") / ".config";
    std::ifstream in(file / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The size test keeps the subtraction below from wrapping when a line stops right after
        // the opening quote.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1)
            continue;
        // The key has 18 characters, so the 33 of XDG_PICTURES_DIR="$HOME/Pictures" give
        // substr(18, 14), which is $HOME/Pictures without the closing quote. With HOME as
        // /home/user it becomes /home/user/Pictures.
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = std::string(home ? home : "") + value.substr(5);
        return std::filesystem::path(value);
    }
    return std::nullopt;
}

} // namespace

ImagePicker::~ImagePicker() = default;

std::shared_ptr<ImagePicker> ImagePicker::shared()
{
    auto& holder = sharedPicker();
    // Also true after setShared() was given null: the next call builds the desktop picker again.
    if (!holder.picker)
        holder.picker = makeDesktopImagePicker();
    return holder.picker;
}

void ImagePicker::setShared(std::shared_ptr<ImagePicker> picker)
{
    sharedPicker().picker = std::move(picker);
}

std::shared_ptr<ImagePicker> makeDesktopImagePicker()
{
    return std::make_shared<DesktopImagePicker>();
}

PickedPicture readPictureFile(const std::filesystem::path& path)
{
    std::error_code error;
    // Measured before reading, so an oversized file is turned down without loading it; one of
    // exactly the limit passes.
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return { nullptr, "the file cannot be read" };
    if (size > kMaxPickedPictureBytes)
        return { nullptr, "the file is larger than " + std::to_string(kMaxPickedPictureBytes) + " bytes" };
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A failed open sets the fail bit without end-of-file and is caught here. An empty file gets
    // through to the decoder.
    if (!in && !in.eof())
        return { nullptr, "the file cannot be read" };
    auto decoded = map::decodePicture(bytes.str(), kMaxPickedPictureBytes, kMaxPickedPictureEdge);
    if (!decoded.image)
        return { nullptr, decoded.failure };
    return { std::const_pointer_cast<Image>(decoded.image), {} };
}

std::filesystem::path picturesFolder()
{
    if (auto configured = userDirsPictures())
        return *configured;
    const char* home = std::getenv("HOME");
    // Without HOME this is the relative path Pictures. The folder may not exist.
    return std::filesystem::path(home ? home : "") / "Pictures";
}

std::vector<std::filesystem::path> picturesFolderFiles()
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With error codes instead of exceptions, a missing folder gives an empty list. An entry whose
    // type cannot be read is skipped, since a successful increment clears its error.
    for (std::filesystem::directory_iterator it(picturesFolder(), error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && hasPictureExtension(it->path()))
            files.push_back(it->path());
    }
    // Directory order is unspecified. Paths compare by character value, so B.png comes before
    // a.png.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace platform
