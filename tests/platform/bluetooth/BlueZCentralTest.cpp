/*
 * Drives the BlueZ-backed Bluetooth central, alone and under the rider's proximity search, against
 * a python-dbusmock process on the session bus. The tests steer that process through its helper
 * methods and judge the result by two records: the D-Bus calls the process reports and the states
 * the central hands its delegate. Calls arrive through the GLib main context, so a test acts and
 * then lets settle run until the expected record appears. The mock must own its bus name before
 * its helpers are called, and teardown lets go of the search and the central before the mock and
 * the bus.
 */
#include "platform/bluetooth/BlueZCentral.h"
#include "rider/Accessories/RQProximityServiceRider.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"

#include "platform/foundation/RunLoop.h"

#include <gio/gio.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;
using platform::BluetoothState;
using tavo::test::ChildProcess;

// BlueZ builds a device's object path from the adapter name and the device address, with
// underscores for colons, so both paths must stay in step with the addresses passed in
// addAdapterWithDevices.
constexpr const char* kDevicePath = "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01";
constexpr const char* kOtherDevicePath = "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_02";

// The central's state changes, in order.
class StateRecorder final : public platform::BluetoothCentralDelegate {
public:
    void centralDidUpdateState(platform::BluetoothCentral& central) override { states.push_back(central.state()); }
    std::vector<BluetoothState> states;
};

// A method the stand-in BlueZ saw called: on which object, and its arguments.
struct BlueZCall {
    std::string path;
    std::string method;
    // Each pointer carries a reference that the struct itself does not release; TearDown drops it
    // once, so code that copies a call must not unref it as well.
    std::vector<GVariant*> arguments;
};

// Fixture that owns the bus connection, the mock process, the central and the search. m_calls
// grows when the main context is iterated, not while a synchronous call blocks, so a call the mock
// has just received becomes visible after settle.
class BlueZCentralTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        GError* error = nullptr;
        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        ASSERT_TRUE(m_bus) << (error ? error->message : "no session bus");
        // No sender or path filter is set, so calls on the adapter, the devices and the
        // characteristics land in one list in order of arrival, and the path delivered with the
        // signal tells them apart. Subscribing before the mock starts means its first calls are
        // not missed.
        m_subscription = g_dbus_connection_signal_subscribe(m_bus, nullptr, "org.freedesktop.DBus.Mock", "MethodCalled", nullptr,
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant* parameters, gpointer self) {
                BlueZCall call;
                call.path = path;
                const gchar* method = nullptr;
                GVariantIter* arguments = nullptr;
                // The name is borrowed from parameters, hence the copy into call.method. The
                // iterator is allocated and has to be freed, and each "v" taken from it is a new
                // reference that moves into the call.
                g_variant_get(parameters, "(&sav)", &method, &arguments);
                call.method = method;
                GVariant* argument = nullptr;
                while (g_variant_iter_next(arguments, "v", &argument))
                    call.arguments.push_back(argument);
                g_variant_iter_free(arguments);
                static_cast<BlueZCentralTest*>(self)->m_calls.push_back(std::move(call));
            },
            this, nullptr);
    }

    void TearDown() override
    {
        // The search goes before the central it was created with, and runPending then lets work
        // they left on the main queue finish while the mock and the bus are still there.
        m_service.reset();
        m_central.reset();
        runPending();
        if (m_blueZ) {
            // Waiting for the exit frees the org.bluez name for the next test:
            // TheStateFollowsBlueZAndItsFirstAdapter expects a bus without BlueZ, and startBlueZ
            // would otherwise take the old owner for the new one.
            m_blueZ->kill(SIGTERM);
            m_blueZ->wait();
            m_blueZ.reset();
        }
        if (m_bus) {
            g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
            // Signals already queued when the subscription ends carry a pointer to this fixture,
            // so the context is drained while the fixture still exists. The arguments are released
            // after that, when nothing adds to m_calls any more.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            g_object_unref(m_bus);
        }
        for (auto& call : m_calls)
            for (auto* argument : call.arguments)
                g_variant_unref(argument);
        PlatformTest::TearDown();
    }

    // Starts the stand-in BlueZ and waits until it owns its name.
    void startBlueZ()
    {
        m_blueZ = std::make_unique<ChildProcess>(
            std::vector<std::string> { "/usr/bin/python3", "-m", "dbusmock", "--session", "--template", TAVO_BLUEZ_TEMPLATE });
        ASSERT_TRUE(settle([&] { return nameOwned(); }, 30s)) << "the stand-in BlueZ did not start";
    }
    bool nameOwned()
    {
        GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", "org.bluez"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        bool owned = false;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        return owned;
    }

    // Calls a helper of the stand-in BlueZ; its string answer, if any.
    std::string mock(const char* method, GVariant* parameters)
    {
        GError* error = nullptr;
        // The call takes over the floating parameters, so callers pass a fresh g_variant_new and
        // free nothing. It blocks without dispatching signals, so the MethodCalled records it
        // causes wait for the next settle. A D-Bus error fails the test without stopping it and
        // yields an empty answer.
        GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.bluez", "/", "org.bluez.Mock", method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        EXPECT_TRUE(reply) << method << ": " << (error ? error->message : "");
        if (error)
            g_error_free(error);
        std::string answer;
        if (reply) {
            if (g_variant_n_children(reply) > 0) {
                GVariant* first = g_variant_get_child_value(reply, 0);
                if (g_variant_is_of_type(first, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(first, G_VARIANT_TYPE_OBJECT_PATH))
                    answer = g_variant_get_string(first, nullptr);
                g_variant_unref(first);
            }
            g_variant_unref(reply);
        }
        return answer;
    }

    // An adapter with the driver's device (the proximity service and its three characteristics)
    // and another device that advertises something else.
    void addAdapterWithDevices()
    {
        mock("AddAdapter", g_variant_new("(ss)", "hci0", "rider-desktop"));
        const char* proximity[] = { rider::kRQProximityServiceUUID, nullptr };
        // "^as" copies a null-terminated C array and "n" is a signed 16-bit value. The strength of
        // -61 is what the exchange test later expects back in the signal characteristic.
        mock("AddAdvertisingDevice", g_variant_new("(sss^asn)", "hci0", "AA:BB:CC:DD:EE:01", "driver", proximity, gint16(-61)));
        const char* other[] = { "0000180D-0000-1000-8000-00805F9B34FB", nullptr };
        mock("AddAdvertisingDevice", g_variant_new("(sss^asn)", "hci0", "AA:BB:CC:DD:EE:02", "watch", other, gint16(-40)));
        // The device lists the UUIDs in lower case, as BlueZ does.
        const auto service = mock("AddGattService", g_variant_new("(os)", kDevicePath, "35ee33ea-68c7-4fbd-8682-44eeb3df13e2"));
        const char* writeFlags[] = { "write-without-response", nullptr };
        const char* notifyFlags[] = { "notify", nullptr };
        // The returned paths are kept because calls, writes and notify address characteristics by
        // path. The two written ones offer write-without-response alone, which is why the tests
        // expect the write type "command".
        m_signalCharacteristic = mock("AddGattCharacteristic",
            g_variant_new("(os^as)", service.c_str(), "453c7c3c-1da3-4438-9649-ca047b849de1", writeFlags));
        m_tripCharacteristic = mock("AddGattCharacteristic",
            g_variant_new("(os^as)", service.c_str(), "71357a1f-9863-4af6-8de9-f59efcf980b3", writeFlags));
        m_statusCharacteristic = mock("AddGattCharacteristic",
            g_variant_new("(os^as)", service.c_str(), "65d685f0-5e39-4963-b441-6faa62128c7c", notifyFlags));
    }

    void notify(const std::string& text)
    {
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
        mock("NotifyValue", g_variant_new("(o@ay)", m_statusCharacteristic.c_str(), bytes));
    }

    // Runs the main queue and D-Bus traffic until `done` holds, at most `limit` of real time.
    bool settle(const std::function<bool()>& done, platform::Duration limit = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Empties the GLib context without blocking, so fresh signals are in m_calls, then
            // gives the main queue a 20 ms slice in which to meet the condition. The deadline is
            // checked after that slice, and in real time, because the mock is another process that
            // a test clock cannot hurry.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            if (runUntil(done, 20ms))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }

    // The pointers lead into m_calls, which may move its elements when a new call is recorded, so
    // they are good until the next settle.
    std::vector<const BlueZCall*> calls(const std::string& path, const std::string& method) const
    {
        std::vector<const BlueZCall*> found;
        for (const auto& call : m_calls)
            if (call.path == path && call.method == method)
                found.push_back(&call);
        return found;
    }
    static platform::BluetoothBytes bytesOf(GVariant* value)
    {
        gsize size = 0;
        const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(value, &size, 1));
        return platform::BluetoothBytes(data, data + size);
    }
    // The values written to a characteristic, each with its write type.
    std::vector<std::pair<std::string, std::string>> writes(const std::string& characteristic) const
    {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto* call : calls(characteristic, "WriteValue")) {
            const auto bytes = bytesOf(call->arguments.at(0));
            const gchar* type = nullptr;
            // WriteValue takes the bytes and then a dictionary of options; a write without a
            // "type" entry is listed with an empty type.
            g_variant_lookup(call->arguments.at(1), "type", "&s", &type);
            found.emplace_back(std::string(bytes.begin(), bytes.end()), type ? type : "");
        }
        return found;
    }

    std::shared_ptr<platform::BlueZCentral> makeCentral()
    {
        // The mock lives on the session bus, while BlueZ itself sits on the system bus.
        m_central = platform::BlueZCentral::create(platform::BlueZCentral::Bus::Session);
        m_central->setDelegate(m_states);
        return m_central;
    }
    std::shared_ptr<rider::RQProximityServiceRider> makeSearch()
    {
        m_service = rider::RQProximityServiceRider::create(makeCentral());
        return m_service;
    }

    std::shared_ptr<StateRecorder> m_states = std::make_shared<StateRecorder>();
    std::shared_ptr<platform::BlueZCentral> m_central;
    std::shared_ptr<rider::RQProximityServiceRider> m_service;
    std::unique_ptr<ChildProcess> m_blueZ;
    std::string m_signalCharacteristic;
    std::string m_tripCharacteristic;
    std::string m_statusCharacteristic;

private:
    GDBusConnection* m_bus { nullptr };
    guint m_subscription { 0 };
    std::vector<BlueZCall> m_calls;
};

TEST_F(BlueZCentralTest, TheStateFollowsBlueZAndItsFirstAdapter)
{
    auto central = makeCentral();
    struct Step {
        const char* what;
        std::function<void()> act;
        BluetoothState state;
    };
    const Step steps[] = {
        { "no BlueZ on the bus", [] {}, BluetoothState::Unsupported },
        { "BlueZ without an adapter", [&] { startBlueZ(); }, BluetoothState::Unsupported },
        { "an adapter, powered", [&] { mock("AddAdapter", g_variant_new("(ss)", "hci0", "rider-desktop")); }, BluetoothState::PoweredOn },
        { "the adapter powered off", [&] { mock("SetPowered", g_variant_new("(sb)", "hci0", FALSE)); }, BluetoothState::PoweredOff },
        { "powered on again", [&] { mock("SetPowered", g_variant_new("(sb)", "hci0", TRUE)); }, BluetoothState::PoweredOn },
        { "the adapter unplugged", [&] { mock("RemoveAdapter", g_variant_new("(s)", "hci0")); }, BluetoothState::Unsupported },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The second step's condition already holds when it is tested, as the state was
        // Unsupported before. The list below is what shows that BlueZ without an adapter caused no
        // second report: six steps, five entries.
        EXPECT_TRUE(settle([&] { return central->state() == step.state; })) << platform::bluetoothStateName(central->state());
    }
    EXPECT_EQ(m_states->states,
        (std::vector { BluetoothState::Unsupported, BluetoothState::PoweredOn, BluetoothState::PoweredOff, BluetoothState::PoweredOn,
            BluetoothState::Unsupported }));
}

TEST_F(BlueZCentralTest, TheProximityExchangeRunsOverBlueZ)
{
    startBlueZ();
    addAdapterWithDevices();
    auto search = makeSearch();
    ASSERT_TRUE(settle([&] { return m_central->state() == BluetoothState::PoweredOn; }));

    search->startDiscoveringPeersWithTripId("trip-42");
    // Once the trip id is written, the scan and the subscription to the status characteristic must
    // already be on record, since the checks that follow read the list without waiting.
    ASSERT_TRUE(settle([&] { return !writes(m_tripCharacteristic).empty(); }));

    // The scan asked BlueZ for the proximity service over Low Energy only.
    const auto filters = calls("/org/bluez/hci0", "SetDiscoveryFilter");
    ASSERT_EQ(filters.size(), 1u);
    // "^a&s" allocates just the array and borrows the strings, so g_free is enough; g_strfreev
    // would free strings that belong to the variant.
    const gchar** uuids = nullptr;
    ASSERT_TRUE(g_variant_lookup(filters[0]->arguments.at(0), "UUIDs", "^a&s", &uuids));
    EXPECT_EQ(std::vector<std::string>(uuids, uuids + g_strv_length(const_cast<gchar**>(uuids))),
        std::vector<std::string> { rider::kRQProximityServiceUUID });
    g_free(uuids);
    const gchar* transport = nullptr;
    EXPECT_TRUE(g_variant_lookup(filters[0]->arguments.at(0), "Transport", "&s", &transport));
    EXPECT_STREQ(transport, "le");
    EXPECT_EQ(calls("/org/bluez/hci0", "StartDiscovery").size(), 1u);
    // Only the device with the service was connected; the trip id went without response.
    EXPECT_EQ(calls(kOtherDevicePath, "Connect").size(), 0u);
    EXPECT_EQ(calls(m_statusCharacteristic, "StartNotify").size(), 1u);
    EXPECT_EQ(writes(m_tripCharacteristic), (std::vector<std::pair<std::string, std::string>> { { "trip-42", "command" } }));

    notify("RequestRSSI");
    ASSERT_TRUE(settle([&] { return !writes(m_signalCharacteristic).empty(); }));
    // The signal strength goes out as a 32-bit little-endian integer: -61 is 0xFFFFFFC3, sent low
    // byte first as C3 FF FF FF.
    const std::string minus61 { '\xC3', '\xFF', '\xFF', '\xFF' };
    EXPECT_EQ(writes(m_signalCharacteristic), (std::vector<std::pair<std::string, std::string>> { { minus61, "command" } }));
    EXPECT_TRUE(settle([&] { return calls("/org/bluez/hci0", "StopDiscovery").size() == 1u; }));

    notify("Error");
    EXPECT_TRUE(settle([&] { return calls(kDevicePath, "Disconnect").size() == 1u; }));
    EXPECT_TRUE(settle([&] { return search->bluetoothCentralManager()->connectedPeripherals().empty(); }));
}

TEST_F(BlueZCentralTest, ARefusedConnectionAndALostLinkOverBlueZ)
{
    startBlueZ();
    addAdapterWithDevices();
    mock("SetConnectError", g_variant_new("(os)", kDevicePath, "org.bluez.Error.Failed"));
    auto search = makeSearch();
    ASSERT_TRUE(settle([&] { return m_central->state() == BluetoothState::PoweredOn; }));
    search->startDiscoveringPeersWithTripId("trip-8");
    const auto& manager = *search->bluetoothCentralManager();

    // Refused: the device stays found, and is told nothing.
    ASSERT_TRUE(settle([&] { return calls(kDevicePath, "Connect").size() == 1u && manager.connectingPeripherals().empty(); }));
    // The wait above needs both halves: the recorded call shows that Connect was sent, and the
    // empty connecting list shows that the refusal has come back.
    EXPECT_EQ(manager.discoveredPeripherals().size(), 1u);
    EXPECT_TRUE(writes(m_tripCharacteristic).empty());

    // Connected on the next search, then the link drops: connected again, told again.
    mock("SetConnectError", g_variant_new("(os)", kDevicePath, ""));
    search->stopDiscoveringPeers();
    search->startDiscoveringPeersWithTripId("trip-8");
    ASSERT_TRUE(settle([&] { return writes(m_tripCharacteristic).size() == 1u; }));
    // Nobody calls the search again after this, so a second write of the trip id proves that it
    // reconnects by itself.
    mock("DropLink", g_variant_new("(o)", kDevicePath));
    EXPECT_TRUE(settle([&] { return writes(m_tripCharacteristic).size() == 2u; }));
    // One refused, one from the second search, one after the dropped link; a fourth would mean an
    // extra retry.
    EXPECT_EQ(calls(kDevicePath, "Connect").size(), 3u);

    // Letting go while waiting for pickup ends: BlueZ is asked to disconnect.
    search->stopDiscoveringPeers();
    search->disconnectAllPeers();
    EXPECT_TRUE(settle([&] { return calls(kDevicePath, "Disconnect").size() == 1u && manager.connectedPeripherals().empty(); }));
}

} // namespace
