/*
 * Finds, connects and talks to Bluetooth Low Energy devices through BlueZ's D-Bus objects. The
 * central and its peripherals live on the main thread; a Worker owns a thread with a GLib main
 * loop, where the D-Bus calls and signals are handled. Requests are queued to it with run(), and
 * results return through post(), which updates the main-thread objects and then tells their
 * delegates. Each side keeps its own state: the main thread's copy trails the worker's by the
 * events still queued. The expected order is power on, scan, connect, discover services, discover
 * characteristics, then notify or write.
 */
#include "platform/bluetooth/BlueZCentral.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <gio/gio.h>

#include <algorithm>
#include <set>
#include <thread>

namespace platform {

namespace {

constexpr const char* kBlueZName = "org.bluez";
constexpr const char* kBlueZAdapter = "org.bluez.Adapter1";
constexpr const char* kBlueZDevice = "org.bluez.Device1";
constexpr const char* kBlueZService = "org.bluez.GattService1";
constexpr const char* kBlueZCharacteristic = "org.bluez.GattCharacteristic1";
// Every D-Bus call is bounded, so a BlueZ that stops answering cannot hold a step for ever.
constexpr int kBlueZCallTimeoutMs = 30000;
// How long a connected device may take to resolve its services before discoverServices() reports a
// failure.
constexpr guint kBlueZServicesTimeoutSeconds = 30;

// A cached property of one interface of a BlueZ object; null when absent. The caller unrefs it.
GVariant* blueZProperty(GDBusObject* object, const char* interface, const char* name)
{
    GDBusInterface* found = g_dbus_object_get_interface(object, interface);
    if (!found)
        return nullptr;
    // Comes from the proxy's cache, without a round trip to BlueZ. It carries a reference of its
    // own, so the interface can be let go before it is used.
    GVariant* value = g_dbus_proxy_get_cached_property(G_DBUS_PROXY(found), name);
    g_object_unref(found);
    return value;
}

// Empty when the property is absent or of another type. Object paths are accepted as well, because
// the links between BlueZ objects ("Adapter", "Device", "Service") are given as paths.
std::string blueZStringProperty(GDBusObject* object, const char* interface, const char* name)
{
    GVariant* value = blueZProperty(object, interface, name);
    std::string text;
    if (value && (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)))
        text = g_variant_get_string(value, nullptr);
    if (value)
        g_variant_unref(value);
    return text;
}

// nullopt keeps "BlueZ does not say" apart from false, so each caller picks its own default: a
// missing "Powered" counts as off, a missing "Primary" as true.
std::optional<bool> blueZBoolProperty(GDBusObject* object, const char* interface, const char* name)
{
    GVariant* value = blueZProperty(object, interface, name);
    std::optional<bool> flag;
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
        flag = g_variant_get_boolean(value);
    if (value)
        g_variant_unref(value);
    return flag;
}

std::vector<std::string> blueZStringsProperty(GDBusObject* object, const char* interface, const char* name)
{
    GVariant* value = blueZProperty(object, interface, name);
    std::vector<std::string> strings;
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        // Only the array is allocated here; the strings in it still belong to `value`. They are
        // therefore copied out before `value` is released, and g_free() takes the array alone.
        const gchar** items = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i)
            strings.emplace_back(items[i]);
        g_free(items);
    }
    if (value)
        g_variant_unref(value);
    return strings;
}

// Copies a byte array out of a variant, zero bytes included. Null, another type and an empty array
// all give an empty result; for the empty array GLib may return no data pointer, hence the check
// before the copy.
BluetoothBytes blueZBytes(GVariant* value)
{
    BluetoothBytes bytes;
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_BYTESTRING))
        return bytes;
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(value, &size, 1));
    if (data)
        bytes.assign(data, data + size);
    return bytes;
}

// Turns BlueZ's flag words into a bit set: { "read", "notify" } gives kBluetoothPropertyRead |
// kBluetoothPropertyNotify. Words not listed here add no bit.
unsigned blueZCharacteristicProperties(const std::vector<std::string>& flags)
{
    unsigned properties = 0;
    for (const auto& flag : flags) {
        if (flag == "read")
            properties |= kBluetoothPropertyRead;
        else if (flag == "write-without-response")
            properties |= kBluetoothPropertyWriteWithoutResponse;
        else if (flag == "write")
            properties |= kBluetoothPropertyWrite;
        else if (flag == "notify")
            properties |= kBluetoothPropertyNotify;
    }
    return properties;
}

// The D-Bus name of the error BlueZ answered with ("org.bluez.Error.Failed"), or "".
std::string blueZRemoteError(const GError* error)
{
    if (!error || !g_dbus_error_is_remote_error(error))
        return {};
    // The name is a newly allocated string, copied and then freed. Errors raised on this side of
    // the bus, such as a call timing out, carry no remote name and have already returned "".
    gchar* name = g_dbus_error_get_remote_error(error);
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

// An empty list means no filter. The comparison is exact, so both sides must have gone through
// normalizedBluetoothUUID() first.
bool blueZWanted(const std::vector<std::string>& wanted, const std::string& uuid)
{
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), uuid) != wanted.end();
}

} // namespace

// The D-Bus side: everything here runs on the worker thread, but for run(), which queues work
// onto it from the main thread.
struct BlueZCentral::Worker {
    using Event = std::function<void(BlueZCentral&)>;
    using Reply = std::function<void(GVariant* reply, GError* error)>;

    // The thread is started in the body, not in the initialiser list, because start() uses members
    // that must all be initialised by then, including those declared after `thread`.
    Worker(std::weak_ptr<BlueZCentral> owner, Bus bus)
        : owner(std::move(owner))
        , bus(bus)
        , context(g_main_context_new())
        , loop(g_main_loop_new(context, FALSE))
        , cancellable(g_cancellable_new())
    {
        thread = std::thread([this] {
            // GDBus delivers signals and call results to the context that is the thread's default
            // when the object or call is made. This must come before start(), or they would go to
            // the global context and not to this thread.
            g_main_context_push_thread_default(context);
            start();
            g_main_loop_run(loop);
            stop();
            g_main_context_pop_thread_default(context);
        });
    }

    // Waits for the worker to finish. The quit request is queued behind earlier work and so runs
    // inside the loop; quitting directly could come before g_main_loop_run() and be lost. The
    // context is released only after the join, since the thread uses it to the end.
    ~Worker()
    {
        run([this] { g_main_loop_quit(loop); });
        thread.join();
        g_object_unref(cancellable);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // From the main thread: `work` runs on the worker thread, in order. Always queued (never run
    // on the calling thread, as g_main_context_invoke may when the context is free).
    void run(std::function<void()> work)
    {
        GSource* source = g_idle_source_new();
        // An idle source has a lower priority by default and would wait while D-Bus traffic keeps
        // arriving. At the default priority, requests take their turn with it.
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(work)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        // The context takes its own reference, so the local one is dropped next. The closure is
        // deleted with the source, whether or not it ever ran.
        g_source_attach(source, context);
        g_source_unref(source);
    }

    // To the main thread, while the central lives.
    void post(Event event)
    {
        // The closure copies the weak pointer and does not capture `this`: by the time the main
        // thread gets to it, the worker may be gone. Events for a central that no longer exists
        // are dropped.
        dispatchAsyncMain([owner = owner, event = std::move(event)] {
            if (auto central = owner.lock())
                event(*central);
        });
    }

    // Sends one method call to BlueZ without blocking and hands the outcome to `done` on the
    // worker thread. `done` only borrows reply and error, which are freed when it returns; exactly
    // one of them is set. `parameters` may be a floating variant, which the call takes over.
    void call(const std::string& path, const char* interface, const char* method, GVariant* parameters, Reply done)
    {
        if (!connection) {
            // Nothing will consume the parameters here. A floating variant has no owner yet, so it
            // is sunk into a real reference and then released.
            if (parameters)
                g_variant_unref(g_variant_ref_sink(parameters));
            return;
        }
        g_dbus_connection_call(connection, kBlueZName, path.c_str(), interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, kBlueZCallTimeoutMs, cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                // Takes back the Reply allocated for this call, so it is freed on every way out,
                // the cancelled one included.
                std::unique_ptr<Reply> done(static_cast<Reply*>(data));
                GError* error = nullptr;
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                // The cancellable is cancelled only in stop(). A call that ends that way is not
                // passed on, so shutting down neither reports failed connections nor starts
                // further calls.
                if (!(error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)))
                    (*done)(reply, error);
                if (reply)
                    g_variant_unref(reply);
                if (error)
                    g_error_free(error);
            },
            new Reply(std::move(done)));
    }

    // A call whose failure only needs a line in the logs.
    void callLogged(const std::string& path, const char* interface, const char* method, GVariant* parameters = nullptr)
    {
        call(path, interface, method, parameters, [path, method = std::string(method)](GVariant*, GError* error) {
            if (error)
                logDiagnostic("bluetooth: BlueZ refused " + method + " on " + path + ": " + error->message);
        });
    }

    // Connects to the bus, mirrors BlueZ's object tree and subscribes to its changes. These calls
    // block, but only the worker thread; requests queued meanwhile wait for the loop to run.
    void start()
    {
        GError* error = nullptr;
        connection = g_bus_get_sync(bus == Bus::System ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, cancellable, &error);
        if (connection) {
            // The flag keeps this from launching BlueZ when it is not running. A manager is still
            // made in that case, with no objects in it, and the signals below report those that
            // appear later.
            manager = g_dbus_object_manager_client_new_sync(connection, G_DBUS_OBJECT_MANAGER_CLIENT_FLAGS_DO_NOT_AUTO_START,
                kBlueZName, "/", nullptr, nullptr, nullptr, cancellable, &error);
        }
        if (error) {
            logDiagnostic(std::string("bluetooth: BlueZ cannot be reached: ") + error->message);
            g_error_free(error);
        }
        if (manager) {
            // The unary plus turns the lambda into a plain function pointer, which the G_CALLBACK
            // cast needs. `this` is passed as the user data, and stop() uses it to find and
            // disconnect the handlers.
            g_signal_connect(manager, "object-added", G_CALLBACK(+[](GDBusObjectManager*, GDBusObject* object, gpointer self) {
                static_cast<Worker*>(self)->objectChanged(object);
            }), this);
            // An object that exists already can gain an interface later, and "object-added" is not
            // sent again for it.
            g_signal_connect(manager, "interface-added",
                G_CALLBACK(+[](GDBusObjectManager*, GDBusObject* object, GDBusInterface*, gpointer self) {
                    static_cast<Worker*>(self)->objectChanged(object);
                }),
                this);
            g_signal_connect(manager, "object-removed", G_CALLBACK(+[](GDBusObjectManager*, GDBusObject* object, gpointer self) {
                static_cast<Worker*>(self)->objectRemoved(object);
            }), this);
            g_signal_connect(manager, "interface-removed",
                G_CALLBACK(+[](GDBusObjectManager*, GDBusObject* object, GDBusInterface*, gpointer self) {
                    static_cast<Worker*>(self)->objectRemoved(object);
                }),
                this);
            g_signal_connect(manager, "interface-proxy-properties-changed",
                G_CALLBACK(+[](GDBusObjectManagerClient*, GDBusObjectProxy*, GDBusProxy* proxy, GVariant* changed, GStrv, gpointer self) {
                    static_cast<Worker*>(self)->propertiesChanged(proxy, changed);
                }),
                this);
        }
        // Runs even when the bus or BlueZ could not be reached. The state starts as Unknown, which
        // is never a result here, so the first evaluation always sends an update: Unsupported when
        // there is no adapter.
        evaluateState();
    }

    void stop()
    {
        // Pending calls end as cancelled, and their closures are freed, before the context goes.
        g_cancellable_cancel(cancellable);
        // The main loop has ended, so the context is turned by hand, without blocking, until
        // nothing is ready.
        while (g_main_context_iteration(context, FALSE)) {
        }
        if (manager) {
            // The handlers hold a bare pointer to this worker, so they are taken off before the
            // manager's reference is dropped; the manager may outlive that reference.
            g_signal_handlers_disconnect_by_data(manager, this);
            g_object_unref(manager);
        }
        if (connection)
            g_object_unref(connection);
        // Runs whatever releasing the manager and the connection has queued on this context.
        while (g_main_context_iteration(context, FALSE)) {
        }
    }

    // A snapshot of the known BlueZ objects, sorted by path so that "the first" adapter or service
    // does not depend on the manager's order. The order is that of text: /org/bluez/hci0 comes
    // before hci1, but hci10 before hci2.
    std::vector<GDBusObject*> objects() const
    {
        std::vector<GDBusObject*> all;
        if (!manager)
            return all;
        GList* list = g_dbus_object_manager_get_objects(manager);
        for (GList* item = list; item; item = item->next)
            all.push_back(G_DBUS_OBJECT(item->data));
        // Frees the list nodes only; the references to the objects have passed to the vector.
        g_list_free(list);
        std::sort(all.begin(), all.end(), [](GDBusObject* a, GDBusObject* b) {
            return std::string(g_dbus_object_get_object_path(a)) < g_dbus_object_get_object_path(b);
        });
        return all; // Each holds a reference: release().
    }
    static void release(std::vector<GDBusObject*>& all)
    {
        for (auto* object : all)
            g_object_unref(object);
        all.clear();
    }
    // The reference is given back at once; afterwards the pointer is only compared with null,
    // never followed.
    static bool has(GDBusObject* object, const char* interface)
    {
        GDBusInterface* found = g_dbus_object_get_interface(object, interface);
        if (found)
            g_object_unref(found);
        return found != nullptr;
    }
    // Null when there is no such object or no manager; otherwise a new reference that the caller
    // must unref.
    GDBusObject* object(const std::string& path) const
    {
        return manager ? g_dbus_object_manager_get_object(manager, path.c_str()) : nullptr;
    }

    // Works out the state from the first adapter in path order: none gives Unsupported, one with
    // "Powered" true gives PoweredOn, and one with it false or missing gives PoweredOff. The
    // delegate is told only when the result changes.
    void evaluateState()
    {
        auto all = objects();
        std::string adapter;
        std::optional<bool> powered;
        for (auto* object : all) {
            if (has(object, kBlueZAdapter)) {
                adapter = g_dbus_object_get_object_path(object);
                powered = blueZBoolProperty(object, kBlueZAdapter, "Powered");
                break;
            }
        }
        release(all);
        // Stored before the early return, so a change of adapter is taken in even when the state
        // stays the same.
        adapterPath = adapter;
        const auto next = adapter.empty() ? BluetoothState::Unsupported
            : powered.value_or(false)     ? BluetoothState::PoweredOn
                                          : BluetoothState::PoweredOff;
        if (next == state)
            return;
        state = next;
        // Without a powered adapter no scan, link or subscription holds. Clearing `connected` also
        // means that a later linkLost() finds nothing, so the delegate gets the state change and
        // no further disconnect for each device. A Connect still under way is treated as cancelled
        // when its answer comes.
        if (state != BluetoothState::PoweredOn) {
            scanning = false;
            pending.clear();
            connected.clear();
            awaitingServices.clear();
            notifying.clear();
        }
        post([next](BlueZCentral& central) {
            // Set before the delegate is called, so a scan or connection started from within the
            // callback passes the PoweredOn check.
            central.m_state = next;
            if (next != BluetoothState::PoweredOn)
                central.m_scanning = false;
            if (auto delegate = central.delegate())
                delegate->centralDidUpdateState(central);
        });
    }

    // Called for new objects and for new interfaces on known ones. The adapter comes first,
    // because consider() relies on the state and adapter path that evaluateState() sets.
    void objectChanged(GDBusObject* object)
    {
        if (has(object, kBlueZAdapter))
            evaluateState();
        if (has(object, kBlueZDevice))
            consider(object);
    }

    void objectRemoved(GDBusObject* object)
    {
        const std::string path = g_dbus_object_get_object_path(object);
        // The path is compared as well, since the object may already have lost its adapter
        // interface when this signal arrives.
        if (path == adapterPath || has(object, kBlueZAdapter))
            evaluateState();
        linkLost(path);
    }

    // Reports a link that went down without being asked to. The erase acts as the guard: if BlueZ
    // sends "Connected" false and then removes the object, only the first finds the path and
    // reports. A link ended through cancel() has left the set already, so it is not reported a
    // second time with an error.
    void linkLost(const std::string& path)
    {
        if (!connected.erase(path))
            return;
        forgetDevice(path);
        post([path](BlueZCentral& central) {
            auto peripheral = central.peripheralFor(path);
            if (auto delegate = central.delegate())
                delegate->centralDidDisconnectPeripheral(central, peripheral,
                    bluetoothError(kBluetoothErrorConnectionLost, "The connection to the device was lost."));
        });
    }

    // Drops what waits on a device's link: its service discovery, whose timer then finds nothing
    // to fail, and its subscriptions. These are keyed by characteristic, so they are matched by
    // the device path in the entry's value.
    void forgetDevice(const std::string& path)
    {
        awaitingServices.erase(path);
        std::erase_if(notifying, [&](const auto& entry) { return entry.second.first == path; });
    }

    // Handles changed properties of the adapter, of devices and of characteristics. `changed`
    // holds just the properties in this signal, so each is looked up and may be absent.
    void propertiesChanged(GDBusProxy* proxy, GVariant* changed)
    {
        const std::string interface = g_dbus_proxy_get_interface_name(proxy);
        const std::string path = g_dbus_proxy_get_object_path(proxy);
        // Returns a new reference or null; every non-null result below is released after use.
        auto lookup = [&](const char* name) { return g_variant_lookup_value(changed, name, nullptr); };
        if (interface == kBlueZAdapter) {
            evaluateState();
        } else if (interface == kBlueZDevice) {
            // BlueZ may learn a device's services after it first appears. A device the filter
            // turned away is not in `reported`, so it gets another chance here.
            if (GVariant* uuids = lookup("UUIDs")) {
                g_variant_unref(uuids);
                if (GDBusObject* device = object(path)) {
                    consider(device);
                    g_object_unref(device);
                }
            }
            // Only the loss matters here: a link of this central is entered in `connected` when
            // its Connect call succeeds.
            if (GVariant* linked = lookup("Connected")) {
                if (!g_variant_get_boolean(linked))
                    linkLost(path);
                g_variant_unref(linked);
            }
            if (GVariant* resolved = lookup("ServicesResolved")) {
                // Resolved services are collected only if a discovery waits for them; otherwise a
                // later discoverServices() reads the property itself.
                if (g_variant_get_boolean(resolved) && awaitingServices.contains(path))
                    collectServices(path);
                g_variant_unref(resolved);
            }
        } else if (interface == kBlueZCharacteristic) {
            auto subscribed = notifying.find(path);
            GVariant* value = lookup("Value");
            // "Value" changes of characteristics without a subscription are ignored. The map also
            // supplies the device and UUID, which the signal does not carry.
            if (value && subscribed != notifying.end()) {
                post([device = subscribed->second.first, uuid = subscribed->second.second, bytes = blueZBytes(value)](BlueZCentral& central) {
                    auto peripheral = central.peripheralFor(device);
                    if (auto delegate = peripheral->delegate())
                        delegate->peripheralDidUpdateValue(*peripheral, uuid, bytes, std::nullopt);
                });
            }
            if (value)
                g_variant_unref(value);
        }
    }

    // Reports a device to the delegate if the running scan wants it and has not reported it yet.
    // It can be called repeatedly for the same device: from the scan's first pass, for new objects
    // and interfaces, and when its UUIDs change.
    void consider(GDBusObject* device)
    {
        const std::string path = g_dbus_object_get_object_path(device);
        if (!scanning || state != BluetoothState::PoweredOn || reported.contains(path))
            return;
        // With two adapters, hci0 and hci1, only the devices seen by the chosen one count.
        if (blueZStringProperty(device, kBlueZDevice, "Adapter") != adapterPath)
            return;
        // One matching service is enough: a filter of two UUIDs passes a device that lists either.
        // With a filter set, a device that lists no UUIDs is turned away.
        bool wanted = filter.empty();
        for (const auto& uuid : blueZStringsProperty(device, kBlueZDevice, "UUIDs"))
            wanted = wanted || blueZWanted(filter, normalizedBluetoothUUID(uuid));
        if (!wanted)
            return;
        // Marked only after passing the checks above, so that a device turned away now can still
        // be reported once its UUIDs arrive.
        reported.insert(path);
        // Stays 0 when BlueZ has no current signal strength, as can be the case for a device it
        // merely remembers.
        int rssi = 0;
        if (GVariant* value = blueZProperty(device, kBlueZDevice, "RSSI")) {
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT16))
                rssi = g_variant_get_int16(value);
            g_variant_unref(value);
        }
        post([path, rssi](BlueZCentral& central) {
            // stopScan() may have been called on the main thread while this event was queued; the
            // delegate then hears of no more devices.
            if (!central.m_scanning)
                return;
            auto peripheral = central.peripheralFor(path);
            if (auto delegate = central.delegate())
                delegate->centralDidDiscoverPeripheral(central, peripheral, rssi);
        });
    }

    // Starts a scan, or restarts one with a new filter. Clearing `reported` lets devices seen in
    // an earlier scan be reported again.
    void scan(std::vector<std::string> wanted)
    {
        // The main thread checked its own copy of the state, which may be behind; this one
        // decides.
        if (state != BluetoothState::PoweredOn)
            return;
        // Set before the pass over known devices below, since consider() does nothing without it.
        scanning = true;
        filter = std::move(wanted);
        reported.clear();
        GVariantBuilder uuids;
        g_variant_builder_init(&uuids, G_VARIANT_TYPE_STRING_ARRAY);
        for (const auto& uuid : filter)
            g_variant_builder_add(&uuids, "s", uuid.c_str());
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "UUIDs", g_variant_builder_end(&uuids));
        g_variant_builder_add(&options, "{sv}", "Transport", g_variant_new_string("le"));
        // Each device once per scan.
        g_variant_builder_add(&options, "{sv}", "DuplicateData", g_variant_new_boolean(FALSE));
        // Copied, because adapterPath may change before BlueZ answers, and discovery has to start
        // on the adapter that got the filter.
        const auto adapter = adapterPath;
        call(adapter, kBlueZAdapter, "SetDiscoveryFilter", g_variant_new("(@a{sv})", g_variant_builder_end(&options)),
            [this, adapter](GVariant*, GError* error) {
                // A refused filter does not stop the scan: consider() checks the UUIDs itself, so
                // the delegate still gets only wanted devices.
                if (error)
                    logDiagnostic(std::string("bluetooth: BlueZ refused the discovery filter: ") + error->message);
                // The scan may have been stopped while the filter was being set. Starting
                // discovery now would leave it running after its StopDiscovery had been sent.
                if (scanning)
                    callLogged(adapter, kBlueZAdapter, "StartDiscovery");
            });
        // Devices BlueZ knew before the scan send no "object-added", so they are gone through once
        // here.
        auto all = objects();
        for (auto* object : all)
            if (has(object, kBlueZDevice))
                consider(object);
        release(all);
    }

    void stopScan()
    {
        // Also covers an adapter that was switched off, where evaluateState() has ended the scan
        // and there is nothing to stop.
        if (!scanning)
            return;
        scanning = false;
        callLogged(adapterPath, kBlueZAdapter, "StopDiscovery");
    }

    void connect(const std::string& path)
    {
        // A second request while the first is under way is dropped; the answer to the first serves
        // both.
        if (state != BluetoothState::PoweredOn || pending.contains(path))
            return;
        if (connected.contains(path)) {
            // The link is up already: reported as made, for the caller to use again.
            post([path](BlueZCentral& central) {
                auto peripheral = central.peripheralFor(path);
                if (auto delegate = central.delegate())
                    delegate->centralDidConnectPeripheral(central, peripheral);
            });
            return;
        }
        // Entered before the call and taken out by its answer. If cancel() removes it in between,
        // the answer knows that the link is no longer wanted.
        pending.insert(path);
        call(path, kBlueZDevice, "Connect", nullptr, [this, path](GVariant*, GError* error) {
            // The link may already be up without this central having made it. That counts as
            // success, although BlueZ answers with an error.
            const bool already = blueZRemoteError(error) == "org.bluez.Error.AlreadyConnected";
            if (!pending.erase(path)) {
                // Cancelled while under way: the link that came up anyway goes down again.
                if (!error || already)
                    callLogged(path, kBlueZDevice, "Disconnect");
                return;
            }
            if (error && !already) {
                post([path, failure = bluetoothError(kBluetoothErrorConnectionFailed, error->message)](BlueZCentral& central) {
                    auto peripheral = central.peripheralFor(path);
                    if (auto delegate = central.delegate())
                        delegate->centralDidFailToConnectPeripheral(central, peripheral, failure);
                });
                return;
            }
            // Entered on the worker before the delegate hears of it, so requests made from the
            // callback find the device connected.
            connected.insert(path);
            post([path](BlueZCentral& central) {
                auto peripheral = central.peripheralFor(path);
                if (auto delegate = central.delegate())
                    delegate->centralDidConnectPeripheral(central, peripheral);
            });
        });
    }

    // Ends a link or gives up an attempt. The delegate is told at once, without waiting for BlueZ,
    // and with no error, which sets a requested end apart from a lost link. A path that is neither
    // pending nor connected is ignored.
    void cancel(const std::string& path)
    {
        const bool wasPending = pending.erase(path) > 0;
        const bool wasConnected = connected.erase(path) > 0;
        if (!wasPending && !wasConnected)
            return;
        forgetDevice(path);
        // A pending attempt needs no call here: when its Connect is answered, the handler in
        // connect() finds the path gone and takes down any link that came up.
        if (wasConnected)
            callLogged(path, kBlueZDevice, "Disconnect");
        post([path](BlueZCentral& central) {
            auto peripheral = central.peripheralFor(path);
            if (auto delegate = central.delegate())
                delegate->centralDidDisconnectPeripheral(central, peripheral, std::nullopt);
        });
    }

    // Every service discovery ends here, failed or not. On an error the peripheral keeps the
    // services it had; otherwise the new list is in place before the delegate is called.
    void postServices(const std::string& path, std::vector<BluetoothService> services, std::optional<Error> error)
    {
        post([path, services = std::move(services), error = std::move(error)](BlueZCentral& central) mutable {
            auto peripheral = central.peripheralFor(path);
            if (!error)
                central.setServices(*peripheral, std::move(services));
            if (auto delegate = peripheral->delegate())
                delegate->peripheralDidDiscoverServices(*peripheral, error);
        });
    }

    // Answers at once when the device is not connected or its services are resolved already;
    // otherwise it waits for "ServicesResolved" or the timeout, whichever comes first.
    void discoverServices(const std::string& path, std::vector<std::string> wanted)
    {
        if (!connected.contains(path)) {
            postServices(path, {}, bluetoothError(kBluetoothErrorNotConnected, "The device is not connected."));
            return;
        }
        // Recorded before the property is checked, because collectServices() takes the list from
        // here. A further request for the same device replaces the waiting list.
        awaitingServices[path] = std::move(wanted);
        GDBusObject* device = object(path);
        const bool resolved = device && blueZBoolProperty(device, kBlueZDevice, "ServicesResolved").value_or(false);
        if (device)
            g_object_unref(device);
        // Already resolved means no change signal will follow, so waiting for one would end in the
        // timeout.
        if (resolved) {
            collectServices(path);
            return;
        }
        // BlueZ resolves the services after the link comes up; a device that never finishes is
        // reported as a failed discovery rather than left connecting.
        GSource* timeout = g_timeout_source_new_seconds(kBlueZServicesTimeoutSeconds);
        // The source owns this pair and deletes it when it is destroyed. The path is copied
        // because the caller's string will be gone when the timer fires.
        auto* closure = new std::pair<Worker*, std::string>(this, path);
        g_source_set_callback(
            timeout,
            [](gpointer data) -> gboolean {
                auto& [self, device] = *static_cast<std::pair<Worker*, std::string>*>(data);
                // The timer is not cancelled when discovery ends early. It fires anyway, finds no
                // entry to erase and reports nothing.
                if (self->awaitingServices.erase(device))
                    self->postServices(device, {}, bluetoothError(kBluetoothErrorOperationFailed, "The device's services were not resolved in time."));
                return G_SOURCE_REMOVE;
            },
            closure, [](gpointer data) { delete static_cast<std::pair<Worker*, std::string>*>(data); });
        g_source_attach(timeout, context);
        g_source_unref(timeout);
    }

    // Answers the waiting discovery with the device's services that match its list. A wanted
    // service the device lacks is simply left out, without an error.
    void collectServices(const std::string& path)
    {
        auto found = awaitingServices.find(path);
        if (found == awaitingServices.end())
            return;
        // A copy, since erasing the entry destroys the original. The entry goes first so that
        // neither the timer nor another signal answers the same request again.
        const auto wanted = found->second;
        awaitingServices.erase(found);
        std::vector<BluetoothService> services;
        auto all = objects();
        for (auto* object : all) {
            if (!has(object, kBlueZService) || blueZStringProperty(object, kBlueZService, "Device") != path)
                continue;
            const auto uuid = normalizedBluetoothUUID(blueZStringProperty(object, kBlueZService, "UUID"));
            // The service is listed without characteristics; setCharacteristics() fills them in
            // after a separate discovery.
            if (blueZWanted(wanted, uuid))
                services.push_back({ uuid, blueZBoolProperty(object, kBlueZService, "Primary").value_or(true), {}, {} });
        }
        release(all);
        postServices(path, std::move(services), std::nullopt);
    }

    // The object path of the first service with that UUID on the device, and of the first
    // characteristic with `characteristicUUID` in it (when one is asked for).
    std::string servicePath(const std::string& device, const std::string& serviceUUID) const
    {
        // Stays empty when nothing matches, which callers treat as "not found".
        std::string found;
        auto all = objects();
        for (auto* object : all) {
            if (has(object, kBlueZService) && blueZStringProperty(object, kBlueZService, "Device") == device
                && normalizedBluetoothUUID(blueZStringProperty(object, kBlueZService, "UUID")) == serviceUUID) {
                found = g_dbus_object_get_object_path(object);
                break;
            }
        }
        release(all);
        return found;
    }
    // Goes through the service first, because the same characteristic UUID can occur in several
    // services. Empty when either is not found.
    std::string characteristicPath(const std::string& device, const std::string& serviceUUID, const std::string& characteristicUUID) const
    {
        const auto service = servicePath(device, serviceUUID);
        std::string found;
        auto all = objects();
        for (auto* object : all) {
            // Without the check for an empty service, a characteristic with no readable "Service"
            // property would match, as both strings would be "".
            if (!service.empty() && has(object, kBlueZCharacteristic)
                && blueZStringProperty(object, kBlueZCharacteristic, "Service") == service
                && normalizedBluetoothUUID(blueZStringProperty(object, kBlueZCharacteristic, "UUID")) == characteristicUUID) {
                found = g_dbus_object_get_object_path(object);
                break;
            }
        }
        release(all);
        return found;
    }

    // Reads the characteristics of one service from BlueZ's known objects. A missing link or
    // service is an error, while a service in which nothing matches gives an empty list and no
    // error.
    void discoverCharacteristics(const std::string& path, const std::vector<std::string>& wanted, const std::string& serviceUUID)
    {
        std::optional<Error> error;
        std::vector<BluetoothCharacteristic> characteristics;
        const auto service = connected.contains(path) ? servicePath(path, serviceUUID) : std::string();
        if (!connected.contains(path)) {
            error = bluetoothError(kBluetoothErrorNotConnected, "The device is not connected.");
        } else if (service.empty()) {
            error = bluetoothError(kBluetoothErrorOperationFailed, "The service was not discovered.");
        } else {
            auto all = objects();
            for (auto* object : all) {
                if (!has(object, kBlueZCharacteristic) || blueZStringProperty(object, kBlueZCharacteristic, "Service") != service)
                    continue;
                const auto uuid = normalizedBluetoothUUID(blueZStringProperty(object, kBlueZCharacteristic, "UUID"));
                if (blueZWanted(wanted, uuid))
                    characteristics.push_back({ uuid, blueZCharacteristicProperties(blueZStringsProperty(object, kBlueZCharacteristic, "Flags")) });
            }
            release(all);
        }
        post([path, serviceUUID, characteristics = std::move(characteristics), error = std::move(error)](BlueZCentral& central) mutable {
            auto peripheral = central.peripheralFor(path);
            // Stored before the delegate is told, so the callback can read the new list. After an
            // error the earlier list stays.
            if (!error)
                central.setCharacteristics(*peripheral, serviceUUID, std::move(characteristics));
            if (auto delegate = peripheral->delegate())
                delegate->peripheralDidDiscoverCharacteristics(*peripheral, serviceUUID, error);
        });
    }

    // Turns value updates on or off for one characteristic. Nothing is reported back: without a
    // link or a match the request is dropped, and a refusal by BlueZ is logged.
    void setNotify(const std::string& path, bool enabled, const std::string& serviceUUID, const std::string& characteristicUUID)
    {
        const auto characteristic = connected.contains(path) ? characteristicPath(path, serviceUUID, characteristicUUID) : std::string();
        if (characteristic.empty())
            return;
        if (enabled) {
            // Entered before the call is sent, so a value that arrives right after BlueZ starts
            // notifying finds its subscription.
            notifying[characteristic] = { path, characteristicUUID };
            callLogged(characteristic, kBlueZCharacteristic, "StartNotify");
        } else if (notifying.erase(characteristic)) {
            callLogged(characteristic, kBlueZCharacteristic, "StopNotify");
        }
    }

    void write(const std::string& path, const BluetoothBytes& value, const std::string& serviceUUID, const std::string& characteristicUUID)
    {
        const auto characteristic = connected.contains(path) ? characteristicPath(path, serviceUUID, characteristicUUID) : std::string();
        if (characteristic.empty()) {
            logDiagnostic("bluetooth: no characteristic " + characteristicUUID + " on " + path + " to write to");
            return;
        }
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        // Without response: an ATT write command.
        g_variant_builder_add(&options, "{sv}", "type", g_variant_new_string("command"));
        // Copies the bytes into the variant, so `value` need not outlive this function although
        // the call is sent asynchronously. The last argument is the size of one element.
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, value.data(), value.size(), 1);
        callLogged(characteristic, kBlueZCharacteristic, "WriteValue", g_variant_new("(@ay@a{sv})", bytes, g_variant_builder_end(&options)));
    }

    // Gives the signal strength BlueZ last cached; it does not ask the device. The optional keeps
    // "not known" apart from a real 0: the delegate then gets 0 together with an error, and the
    // peripheral's stored value is left alone.
    void readRSSI(const std::string& path)
    {
        std::optional<int> rssi;
        if (GDBusObject* device = connected.contains(path) ? object(path) : nullptr) {
            if (GVariant* value = blueZProperty(device, kBlueZDevice, "RSSI")) {
                if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT16))
                    rssi = g_variant_get_int16(value);
                g_variant_unref(value);
            }
            g_object_unref(device);
        }
        post([path, rssi](BlueZCentral& central) {
            auto peripheral = central.peripheralFor(path);
            if (rssi)
                central.setRSSI(*peripheral, *rssi);
            if (auto delegate = peripheral->delegate())
                delegate->peripheralDidReadRSSI(*peripheral, rssi.value_or(0),
                    rssi ? std::nullopt : std::optional(bluetoothError(kBluetoothErrorOperationFailed, "BlueZ knows no signal strength of the device.")));
        });
    }

    // Weak, because the central owns the worker; a strong pointer would keep both alive for ever.
    std::weak_ptr<BlueZCentral> owner;
    Bus bus;
    GMainContext* context;
    GMainLoop* loop;
    GCancellable* cancellable;
    std::thread thread;

    // Worker thread only.
    GDBusConnection* connection { nullptr };
    GDBusObjectManager* manager { nullptr };
    // The adapter in use, or empty when there is none.
    std::string adapterPath;
    // The worker's own state. BlueZCentral::m_state follows it through posted events.
    BluetoothState state { BluetoothState::Unknown };
    bool scanning { false };
    // Normalised service UUIDs of the current scan; empty lets every device through.
    std::vector<std::string> filter;
    // Paths of the devices already reported in the current scan.
    std::set<std::string> reported;
    // Devices whose Connect call is unanswered and not cancelled.
    std::set<std::string> pending;
    // Devices linked through this central, which need not be all that BlueZ has connected.
    std::set<std::string> connected;
    // Device path -> the service UUIDs its waiting discovery asked for; empty asks for all of
    // them.
    std::map<std::string, std::vector<std::string>> awaitingServices;
    // Characteristic path -> (device path, characteristic UUID).
    std::map<std::string, std::pair<std::string, std::string>> notifying;
};

// A BlueZ device as the central reports it; its identifier is BlueZ's object path.
class BlueZCentral::Peripheral final : public BluetoothPeripheral {
public:
    // The central is held weakly because it keeps its peripherals in m_peripherals; strong
    // pointers both ways would never be released.
    Peripheral(std::weak_ptr<BlueZCentral> central, std::string path)
        : m_central(std::move(central))
        , m_path(std::move(path))
    {
    }

    std::string identifier() const override { return m_path; }

    void discoverServices(const std::vector<std::string>& serviceUUIDs) override
    {
        // UUIDs are normalised here, before they cross to the worker, which compares them as plain
        // text.
        std::vector<std::string> wanted;
        for (const auto& uuid : serviceUUIDs)
            wanted.push_back(normalizedBluetoothUUID(uuid));
        onWorker([path = m_path, wanted](Worker& worker) { worker.discoverServices(path, wanted); });
    }
    void discoverCharacteristics(const std::vector<std::string>& characteristicUUIDs, const std::string& serviceUUID) override
    {
        std::vector<std::string> wanted;
        for (const auto& uuid : characteristicUUIDs)
            wanted.push_back(normalizedBluetoothUUID(uuid));
        onWorker([path = m_path, wanted, service = normalizedBluetoothUUID(serviceUUID)](Worker& worker) {
            worker.discoverCharacteristics(path, wanted, service);
        });
    }
    void setNotifyValue(bool enabled, const std::string& serviceUUID, const std::string& characteristicUUID) override
    {
        onWorker([path = m_path, enabled, service = normalizedBluetoothUUID(serviceUUID), characteristic = normalizedBluetoothUUID(characteristicUUID)](
                     Worker& worker) { worker.setNotify(path, enabled, service, characteristic); });
    }
    void writeValueWithoutResponse(const BluetoothBytes& value, const std::string& serviceUUID, const std::string& characteristicUUID) override
    {
        // The closure owns copies of the value and UUIDs, as the caller's references may be gone
        // when the worker gets to them.
        onWorker([path = m_path, value, service = normalizedBluetoothUUID(serviceUUID), characteristic = normalizedBluetoothUUID(characteristicUUID)](
                     Worker& worker) { worker.write(path, value, service, characteristic); });
    }
    void readRSSI() override
    {
        onWorker([path = m_path](Worker& worker) { worker.readRSSI(path); });
    }

private:
    friend class BlueZCentral;
    // Queues work for the central's worker. Once the central is gone the request is dropped, so a
    // peripheral that outlives it does nothing.
    void onWorker(std::function<void(Worker&)> work)
    {
        assertMainThread();
        auto central = m_central.lock();
        if (!central || !central->m_worker)
            return;
        Worker* worker = central->m_worker.get();
        // The bare pointer holds because the closure runs on the worker's own thread, which
        // ~Worker() joins before the object goes.
        worker->run([worker, work = std::move(work)] { work(*worker); });
    }

    std::weak_ptr<BlueZCentral> m_central;
    std::string m_path;
};

BluetoothCentral::Factory BlueZCentral::factory(Bus bus)
{
    return [bus]() -> std::shared_ptr<BluetoothCentral> { return create(bus); };
}

std::shared_ptr<BlueZCentral> BlueZCentral::create(Bus bus)
{
    // Built in two steps: start() hands out weak pointers to the central, which needs a shared_ptr
    // as its owner first. That is why the constructor does not start the worker.
    auto central = std::shared_ptr<BlueZCentral>(new BlueZCentral(bus));
    central->start();
    return central;
}

BlueZCentral::BlueZCentral(Bus bus)
    : m_bus(bus)
{
}

// Defined here because destroying the unique_ptr needs the complete Worker type. It joins the
// worker thread, so letting go of the central waits for work under way.
BlueZCentral::~BlueZCentral() = default;

void BlueZCentral::start()
{
    m_worker = std::make_unique<Worker>(weakAs<BlueZCentral>(), m_bus);
}

// Makes the peripheral on first use and returns the same object for that path from then on, so its
// delegate and discovered services carry over from one event to the next.
std::shared_ptr<BluetoothPeripheral> BlueZCentral::peripheralFor(const std::string& path)
{
    auto& peripheral = m_peripherals[path];
    if (!peripheral)
        peripheral = std::make_shared<Peripheral>(weakAs<BlueZCentral>(), path);
    return peripheral;
}

void BlueZCentral::setServices(BluetoothPeripheral& peripheral, std::vector<BluetoothService> services)
{
    // Replaces the whole list, along with the characteristics found for the earlier one. The cast
    // relies on the peripheral having come from peripheralFor().
    static_cast<Peripheral&>(peripheral).m_services = std::move(services);
}

// Fills in the first service with that UUID. If the last service discovery did not list it, the
// characteristics are dropped.
void BlueZCentral::setCharacteristics(BluetoothPeripheral& peripheral, const std::string& serviceUUID,
    std::vector<BluetoothCharacteristic> characteristics)
{
    auto& services = static_cast<Peripheral&>(peripheral).m_services;
    for (auto& service : services) {
        if (service.uuid == serviceUUID) {
            service.characteristics = std::move(characteristics);
            return;
        }
    }
}

void BlueZCentral::setRSSI(BluetoothPeripheral& peripheral, int dBm)
{
    static_cast<Peripheral&>(peripheral).m_rssi = dBm;
}

void BlueZCentral::scanForPeripherals(const std::vector<std::string>& serviceUUIDs)
{
    assertMainThread();
    // Ignored until the delegate could have heard of PoweredOn; a scan asked for earlier is not
    // remembered.
    if (m_state != BluetoothState::PoweredOn)
        return;
    // Set at once, so that the discoveries the worker posts for this scan are let through.
    m_scanning = true;
    std::vector<std::string> wanted;
    for (const auto& uuid : serviceUUIDs)
        wanted.push_back(normalizedBluetoothUUID(uuid));
    Worker* worker = m_worker.get();
    worker->run([worker, wanted] { worker->scan(wanted); });
}

void BlueZCentral::stopScan()
{
    assertMainThread();
    // Takes effect at once on this thread: discoveries already queued are dropped, even before the
    // worker has stopped scanning.
    m_scanning = false;
    Worker* worker = m_worker.get();
    worker->run([worker] { worker->stopScan(); });
}

void BlueZCentral::connect(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    assertMainThread();
    if (!peripheral || m_state != BluetoothState::PoweredOn)
        return;
    Worker* worker = m_worker.get();
    worker->run([worker, path = peripheral->identifier()] { worker->connect(path); });
}

void BlueZCentral::cancelConnection(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    assertMainThread();
    // The power state is not checked, unlike in connect(): the worker ignores a device that is
    // neither linked nor being linked.
    if (!peripheral)
        return;
    Worker* worker = m_worker.get();
    worker->run([worker, path = peripheral->identifier()] { worker->cancel(path); });
}

} // namespace platform
