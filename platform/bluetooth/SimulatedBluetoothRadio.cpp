/*
 * Joins centrals and devices through one shared table: the radio keeps a DeviceRecord per device,
 * devices write their services and advertising into it, and centrals read it to scan, connect,
 * discover and subscribe. A call changes the record or the central's own sets at once or in a
 * queued step, and delegates are called from queued steps that hold weak references, so an object
 * released meanwhile is skipped. Centrals and devices start in state Unknown and learn the radio's
 * state a turn after they are made; until then scans, connections, advertising and value updates
 * are refused. A link is noted both in the central's m_connected and in the record's
 * connectedCentrals, and the two have to change together.
 */
#include "platform/bluetooth/SimulatedBluetoothRadio.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace platform {

namespace {

// An empty `wanted` list matches every UUID. The comparison is by exact string, so both sides have
// to be normalized first.
bool simulatedRadioMatches(const std::vector<std::string>& wanted, const std::string& uuid)
{
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), uuid) != wanted.end();
}

std::vector<std::string> simulatedRadioNormalized(const std::vector<std::string>& uuids)
{
    std::vector<std::string> normalized;
    for (const auto& uuid : uuids)
        normalized.push_back(normalizedBluetoothUUID(uuid));
    return normalized;
}

} // namespace

// A remote device as one central sees it.
class SimulatedBluetoothRadio::RemotePeripheral final : public BluetoothPeripheral {
public:
    RemotePeripheral(std::weak_ptr<SimulatedBluetoothRadio> radio, std::weak_ptr<Central> central, std::string deviceId)
        : m_radio(std::move(radio))
        , m_central(std::move(central))
        , m_deviceId(std::move(deviceId))
    {
    }

    std::string identifier() const override { return m_deviceId; }
    void discoverServices(const std::vector<std::string>& serviceUUIDs) override;
    void discoverCharacteristics(const std::vector<std::string>& characteristicUUIDs, const std::string& serviceUUID) override;
    void setNotifyValue(bool enabled, const std::string& serviceUUID, const std::string& characteristicUUID) override;
    void writeValueWithoutResponse(const BluetoothBytes&, const std::string& serviceUUID, const std::string& characteristicUUID) override;
    void readRSSI() override;

    // Called by notify, which has already checked the link and the subscription; neither is
    // checked again when the queued step runs. The step holds its own copy of the value.
    void receiveValue(const std::string& characteristicUUID, const BluetoothBytes& value)
    {
        dispatchAsyncMain([weak = weakAs<RemotePeripheral>(), characteristicUUID, value] {
            if (auto self = weak.lock())
                if (auto delegate = self->delegate())
                    delegate->peripheralDidUpdateValue(*self, characteristicUUID, value, std::nullopt);
        });
    }

private:
    // The device's record while this central holds a connection to it.
    DeviceRecord* connectedRecord() const;
    // Runs `step` on the next turn of the main queue while this object lives.
    void later(std::function<void(RemotePeripheral&)> step)
    {
        dispatchAsyncMain([weak = weakAs<RemotePeripheral>(), step = std::move(step)] {
            if (auto self = weak.lock())
                step(*self);
        });
    }

    // Both references are weak: the central owns its peripherals through m_peripherals, so a
    // strong pointer back would form a cycle that keeps both alive.
    std::weak_ptr<SimulatedBluetoothRadio> m_radio;
    std::weak_ptr<Central> m_central;
    std::string m_deviceId;
};

// One scanning and connecting client. A device's identifier is in m_pending or in m_connected,
// never in both: connect refuses to start an attempt for a connected device, and finishConnecting
// clears the pending entry before it adds the connected one.
class SimulatedBluetoothRadio::Central final : public BluetoothCentral {
public:
    Central(std::weak_ptr<SimulatedBluetoothRadio> radio, std::string identifier)
        : m_radio(std::move(radio))
        , m_asRemote(std::make_shared<BluetoothRemoteCentral>(std::move(identifier)))
    {
    }

    BluetoothState state() const override { return m_state; }
    bool isScanning() const override { return m_scanning; }

    // Each call starts a fresh scan: it replaces the filter and forgets what was reported, so
    // devices already seen are reported again. Devices advertising now are considered here; those
    // that start later arrive through offerToScanners.
    void scanForPeripherals(const std::vector<std::string>& serviceUUIDs) override
    {
        assertMainThread();
        auto radio = m_radio.lock();
        if (!radio || m_state != BluetoothState::PoweredOn)
            return;
        m_scanning = true;
        m_filter = simulatedRadioNormalized(serviceUUIDs);
        m_reported.clear();
        for (const auto& [deviceId, record] : radio->m_devices)
            consider(deviceId, record);
    }

    void stopScan() override { m_scanning = false; }

    void connect(const std::shared_ptr<BluetoothPeripheral>& peripheral) override
    {
        assertMainThread();
        auto radio = m_radio.lock();
        if (!radio || !peripheral || m_state != BluetoothState::PoweredOn)
            return;
        const auto deviceId = peripheral->identifier();
        if (m_connected.contains(deviceId)) {
            // The link is up already: reported as made, for the caller to use again.
            dispatchAsyncMain([weak = weakAs<Central>(), deviceId] {
                // The link may be cancelled or dropped between the call and this turn, so it is
                // checked again before success is reported.
                auto self = weak.lock();
                if (!self || !self->m_connected.contains(deviceId))
                    return;
                if (auto delegate = self->delegate())
                    delegate->centralDidConnectPeripheral(*self, self->peripheralFor(deviceId));
            });
            return;
        }
        // An attempt is already under way and will report for both calls; the repeated call is not
        // counted in connectionAttempts.
        if (m_pending.contains(deviceId))
            return;
        // The number tells a stale completion from the current one. Connect takes 1, a cancel
        // erases it, and a second connect takes 2; when the first completion fires it finds 2
        // instead of 1 and does nothing, so the second attempt still waits its full latency.
        const auto attempt = ++m_nextAttempt;
        m_pending[deviceId] = attempt;
        // Counted when the attempt starts, so attempts that later fail or are cancelled count too.
        if (auto* record = radio->record(deviceId))
            ++record->connectionAttempts;
        auto finish = [weak = weakAs<Central>(), deviceId, attempt] {
            if (auto self = weak.lock())
                self->finishConnecting(deviceId, attempt);
        };
        if (radio->m_connectionLatency > Duration::zero())
            dispatchAfterMain(radio->m_connectionLatency, std::move(finish));
        else
            dispatchAsyncMain(std::move(finish));
    }

    void cancelConnection(const std::shared_ptr<BluetoothPeripheral>& peripheral) override
    {
        assertMainThread();
        if (!peripheral)
            return;
        const auto deviceId = peripheral->identifier();
        // Ends either a pending attempt or a live link; if neither exists, nothing is reported. A
        // cancelled attempt is also reported as a disconnection, without an error, though it never
        // connected.
        if (!m_pending.erase(deviceId) && !forgetConnection(deviceId))
            return;
        tellDisconnected(deviceId, std::nullopt);
    }

    // Called by the radio.
    const std::shared_ptr<BluetoothRemoteCentral>& asRemote() const { return m_asRemote; }
    bool isConnectedTo(const std::string& deviceId) const { return m_connected.contains(deviceId); }

    // Reports a device at most once per scan, called both when a scan starts and when a device
    // starts advertising. A device that stops and restarts advertising during one scan is not
    // reported a second time.
    void consider(const std::string& deviceId, const DeviceRecord& record)
    {
        if (!m_scanning || !record.advertising || m_reported.contains(deviceId))
            return;
        // The empty filter is tested apart because any_of over an empty list is false: a device
        // that advertises no UUIDs would otherwise be missed by an unfiltered scan.
        const bool wanted = m_filter.empty()
            || std::any_of(record.advertisedUUIDs.begin(), record.advertisedUUIDs.end(),
                [&](const std::string& uuid) { return simulatedRadioMatches(m_filter, uuid); });
        if (!wanted)
            return;
        m_reported.insert(deviceId);
        // The signal strength is captured now, so a setRSSI made before the step runs does not
        // alter this report.
        dispatchAsyncMain([weak = weakAs<Central>(), deviceId, rssi = record.rssi] {
            auto self = weak.lock();
            if (!self || !self->m_scanning)
                return;
            auto peripheral = self->peripheralFor(deviceId);
            if (auto delegate = self->delegate())
                delegate->centralDidDiscoverPeripheral(*self, peripheral, rssi);
        });
    }

    // Only an established link is dropped and reported; a pending attempt goes on and is settled
    // by finishConnecting.
    void dropLink(const std::string& deviceId, const Error& error)
    {
        if (forgetConnection(deviceId))
            tellDisconnected(deviceId, error);
    }

    // Scans, attempts and links end at once, but m_state and the delegate follow a turn later.
    // Links lost this way bring no separate disconnection callback: the delegate hears only of the
    // state change.
    void radioStateChanged(BluetoothState state)
    {
        if (state != BluetoothState::PoweredOn) {
            m_scanning = false;
            m_pending.clear();
            // Walks a copy, since forgetConnection erases from m_connected and would invalidate
            // the iterator.
            for (auto deviceId : std::set<std::string>(m_connected))
                forgetConnection(deviceId);
        }
        dispatchAsyncMain([weak = weakAs<Central>(), state] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_state = state;
            if (auto delegate = self->delegate())
                delegate->centralDidUpdateState(*self);
        });
    }

    // Returns the same object for a device for the life of the central, so its delegate and
    // discovered services carry over from one connection to the next.
    std::shared_ptr<RemotePeripheral> peripheralFor(const std::string& deviceId)
    {
        auto& peripheral = m_peripherals[deviceId];
        if (!peripheral)
            peripheral = std::make_shared<RemotePeripheral>(m_radio, weakAs<Central>(), deviceId);
        return peripheral;
    }

private:
    // Decides the outcome when the latency has passed, not when connect was called: a fault set,
    // or a device released, during the wait still makes the attempt fail.
    void finishConnecting(const std::string& deviceId, std::uint64_t attempt)
    {
        auto pending = m_pending.find(deviceId);
        if (pending == m_pending.end() || pending->second != attempt)
            return; // Cancelled, or the radio went off.
        m_pending.erase(pending);
        auto radio = m_radio.lock();
        auto* record = radio ? radio->record(deviceId) : nullptr;
        auto peripheral = peripheralFor(deviceId);
        auto delegate = this->delegate();
        // Keeps this central alive through the delegate call, which may release other references
        // to it.
        auto protector = sharedAs<Central>();
        // A scripted connectError takes precedence over the out-of-range error, even when the
        // device object is gone as well.
        if (!record || record->device.expired() || record->faults.connectError) {
            const auto error = record && record->faults.connectError
                ? *record->faults.connectError
                : bluetoothError(kBluetoothErrorConnectionFailed, "The device is out of range.");
            if (delegate)
                delegate->centralDidFailToConnectPeripheral(*this, peripheral, error);
            return;
        }
        // Both sides are recorded before the delegate is told, so it can start discovery or
        // subscribe from inside the callback.
        m_connected.insert(deviceId);
        record->connectedCentrals.insert(m_asRemote->identifier());
        if (delegate)
            delegate->centralDidConnectPeripheral(*this, peripheral);
    }

    // Removes the link from both sides along with this central's subscriptions, so a reconnected
    // central has to subscribe again. Returns false if there was no link, which callers use to
    // avoid reporting a disconnection twice. It tells no delegate itself.
    bool forgetConnection(const std::string& deviceId)
    {
        if (!m_connected.erase(deviceId))
            return false;
        if (auto radio = m_radio.lock()) {
            if (auto* record = radio->record(deviceId)) {
                record->connectedCentrals.erase(m_asRemote->identifier());
                for (auto& [uuid, subscribers] : record->subscribers)
                    subscribers.erase(m_asRemote->identifier());
            }
        }
        return true;
    }

    void tellDisconnected(const std::string& deviceId, std::optional<Error> error)
    {
        dispatchAsyncMain([weak = weakAs<Central>(), deviceId, error = std::move(error)] {
            auto self = weak.lock();
            if (!self)
                return;
            auto peripheral = self->peripheralFor(deviceId);
            if (auto delegate = self->delegate())
                delegate->centralDidDisconnectPeripheral(*self, peripheral, error);
        });
    }

    std::weak_ptr<SimulatedBluetoothRadio> m_radio;
    std::shared_ptr<BluetoothRemoteCentral> m_asRemote;
    // Lags the radio's own state by one turn of the main queue, as radioStateChanged sets it in a
    // queued step.
    BluetoothState m_state { BluetoothState::Unknown };
    bool m_scanning { false };
    std::vector<std::string> m_filter;
    std::set<std::string> m_reported;
    std::map<std::string, std::shared_ptr<RemotePeripheral>> m_peripherals;
    // Device identifier to the number of the attempt in progress.
    std::map<std::string, std::uint64_t> m_pending;
    std::set<std::string> m_connected;
    // Runs across all devices and is never reset, so a number is not reused after a cancel or a
    // power change.
    std::uint64_t m_nextAttempt { 0 };
};

// A device within range: the peripheral role of one simulated phone.
class SimulatedBluetoothRadio::Device final : public BluetoothPeripheralManager {
public:
    Device(std::weak_ptr<SimulatedBluetoothRadio> radio, std::string identifier)
        : m_radio(std::move(radio))
        , m_identifier(std::move(identifier))
    {
    }

    const std::string& identifier() const { return m_identifier; }
    BluetoothState state() const override { return m_state; }

    // Works on a copy so that its UUIDs can be normalized, as discovery compares them by exact
    // string. Services are appended without a check for duplicates; discoverCharacteristics uses
    // the first one with a matching UUID.
    void addService(const BluetoothService& service) override
    {
        auto* record = this->record();
        if (!record)
            return;
        auto added = service;
        added.uuid = normalizedBluetoothUUID(added.uuid);
        for (auto& characteristic : added.characteristics)
            characteristic.uuid = normalizedBluetoothUUID(characteristic.uuid);
        record->services.push_back(std::move(added));
    }

    void startAdvertising(const std::vector<std::string>& serviceUUIDs) override
    {
        auto radio = m_radio.lock();
        auto* record = this->record();
        // A missing radio gives a null record too, so this test also covers the use of `radio`
        // below.
        if (!record || m_state != BluetoothState::PoweredOn)
            return;
        record->advertising = true;
        // Replaces the previous list. These UUIDs serve only to match scan filters and need not
        // agree with the services added by addService.
        record->advertisedUUIDs = simulatedRadioNormalized(serviceUUIDs);
        radio->offerToScanners(m_identifier);
    }

    void stopAdvertising() override
    {
        if (auto* record = this->record())
            record->advertising = false;
    }

    bool isAdvertising() const override
    {
        auto radio = m_radio.lock();
        // Looks the record up through the radio because the private record() helper is not const.
        const auto* record = radio ? radio->record(m_identifier) : nullptr;
        return record && record->advertising;
    }

    void respond(const BluetoothWriteRequest& request, BluetoothATTResult result) override
    {
        auto* record = this->record();
        // The insert fails for a request already answered, so only the first answer to each write
        // reaches writeResults.
        if (!record || !record->answeredWrites.insert(request.identifier).second)
            return;
        record->writeResults.push_back(result);
    }

    bool updateValue(const BluetoothBytes& value, const std::string& characteristicUUID,
        const std::optional<std::vector<std::shared_ptr<BluetoothRemoteCentral>>>& centrals) override
    {
        auto radio = m_radio.lock();
        if (!radio || m_state != BluetoothState::PoweredOn)
            return false;
        // The result tells only that the radio is there and on: it is true even when no central is
        // subscribed.
        radio->notify(m_identifier, normalizedBluetoothUUID(characteristicUUID), value, centrals);
        return true;
    }

    void radioStateChanged(BluetoothState state)
    {
        dispatchAsyncMain([weak = weakAs<Device>(), state] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_state = state;
            if (auto delegate = self->delegate())
                delegate->peripheralManagerDidUpdateState(*self);
        });
    }

private:
    DeviceRecord* record()
    {
        auto radio = m_radio.lock();
        return radio ? radio->record(m_identifier) : nullptr;
    }

    std::weak_ptr<SimulatedBluetoothRadio> m_radio;
    std::string m_identifier;
    BluetoothState m_state { BluetoothState::Unknown };
};

// Goes by the central's m_connected. Null stands alike for a lost radio, a lost central and a
// missing link, which the discovery and signal strength calls all report as not connected.
SimulatedBluetoothRadio::DeviceRecord* SimulatedBluetoothRadio::RemotePeripheral::connectedRecord() const
{
    auto radio = m_radio.lock();
    auto central = m_central.lock();
    if (!radio || !central || !central->isConnectedTo(m_deviceId))
        return nullptr;
    return radio->record(m_deviceId);
}

void SimulatedBluetoothRadio::RemotePeripheral::discoverServices(const std::vector<std::string>& serviceUUIDs)
{
    // The filter is normalized at the call, while the link, faults and services are read when the
    // step runs, so a disconnection in between yields an error.
    later([wanted = simulatedRadioNormalized(serviceUUIDs)](RemotePeripheral& self) {
        auto delegate = self.delegate();
        const auto* record = self.connectedRecord();
        std::optional<Error> error;
        if (!record)
            error = bluetoothError(kBluetoothErrorNotConnected, "The device is not connected.");
        else if (record->faults.serviceDiscoveryError)
            error = record->faults.serviceDiscoveryError;
        if (!error) {
            // Rebuilds the list from nothing, which also discards characteristics found earlier.
            // With hidesServices set the discovery succeeds with an empty list; on an error the
            // old list is kept.
            self.m_services.clear();
            if (!record->faults.hidesServices)
                for (const auto& service : record->services)
                    if (simulatedRadioMatches(wanted, service.uuid))
                        self.m_services.push_back({ service.uuid, service.primary, {}, {} });
        }
        if (delegate)
            delegate->peripheralDidDiscoverServices(self, error);
    });
}

void SimulatedBluetoothRadio::RemotePeripheral::discoverCharacteristics(
    const std::vector<std::string>& characteristicUUIDs, const std::string& serviceUUID)
{
    later([wanted = simulatedRadioNormalized(characteristicUUIDs), serviceUUID = normalizedBluetoothUUID(serviceUUID)](
              RemotePeripheral& self) {
        auto delegate = self.delegate();
        const auto* record = self.connectedRecord();
        std::optional<Error> error;
        if (!record)
            error = bluetoothError(kBluetoothErrorNotConnected, "The device is not connected.");
        else if (record->faults.characteristicDiscoveryError)
            error = record->faults.characteristicDiscoveryError;
        if (!error) {
            // The service must be both published by the device and already found by this
            // peripheral, so discoverServices has to finish first. One that its filter left out
            // fails here even though the device has it.
            auto published = std::find_if(record->services.begin(), record->services.end(),
                [&](const BluetoothService& service) { return service.uuid == serviceUUID; });
            auto found = std::find_if(self.m_services.begin(), self.m_services.end(),
                [&](const BluetoothService& service) { return service.uuid == serviceUUID; });
            if (published == record->services.end() || found == self.m_services.end()) {
                error = bluetoothError(kBluetoothErrorOperationFailed, "The service was not discovered.");
            } else {
                // A new discovery replaces the earlier result instead of adding to it, so a
                // narrower filter shrinks the list.
                found->characteristics.clear();
                for (const auto& characteristic : published->characteristics)
                    if (simulatedRadioMatches(wanted, characteristic.uuid))
                        found->characteristics.push_back(characteristic);
            }
        }
        if (delegate)
            delegate->peripheralDidDiscoverCharacteristics(self, serviceUUID, error);
    });
}

// Takes effect at once, without waiting for a turn. The service is ignored: subscriptions are kept
// by characteristic UUID alone, and the characteristic need not have been discovered. Without a
// link the call does nothing.
void SimulatedBluetoothRadio::RemotePeripheral::setNotifyValue(bool enabled, const std::string&, const std::string& characteristicUUID)
{
    auto* record = connectedRecord();
    auto central = m_central.lock();
    if (!record || !central)
        return;
    const auto uuid = normalizedBluetoothUUID(characteristicUUID);
    auto& subscribers = record->subscribers[uuid];
    // Unsubscribing is silent: the device's delegate is not told.
    if (!enabled) {
        subscribers.erase(central->asRemote()->identifier());
        return;
    }
    // Subscribing again while subscribed changes nothing, and the device hears of it only once.
    if (!subscribers.insert(central->asRemote()->identifier()).second)
        return;
    dispatchAsyncMain([device = record->device, remote = central->asRemote(), uuid] {
        if (auto manager = device.lock())
            if (auto delegate = manager->delegate())
                delegate->peripheralManagerCentralDidSubscribe(*manager, remote, uuid);
    });
}

void SimulatedBluetoothRadio::RemotePeripheral::writeValueWithoutResponse(
    const BluetoothBytes& value, const std::string&, const std::string& characteristicUUID)
{
    // Without a link the write is dropped and no one is told, in keeping with a write that expects
    // no response.
    auto radio = m_radio.lock();
    auto central = m_central.lock();
    if (radio && central && connectedRecord())
        radio->deliverWrite(m_deviceId, central->asRemote(), normalizedBluetoothUUID(characteristicUUID), value);
}

void SimulatedBluetoothRadio::RemotePeripheral::readRSSI()
{
    later([](RemotePeripheral& self) {
        auto delegate = self.delegate();
        const auto* record = self.connectedRecord();
        // A failed read reports 0 with the error and leaves the last known m_rssi as it was.
        if (!record || record->faults.rssiError) {
            if (delegate)
                delegate->peripheralDidReadRSSI(self, 0,
                    record ? *record->faults.rssiError : bluetoothError(kBluetoothErrorNotConnected, "The device is not connected."));
            return;
        }
        self.m_rssi = record->rssi;
        if (delegate)
            delegate->peripheralDidReadRSSI(self, record->rssi, std::nullopt);
    });
}

std::shared_ptr<SimulatedBluetoothRadio> SimulatedBluetoothRadio::create()
{
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<SimulatedBluetoothRadio>(new SimulatedBluetoothRadio());
}

// Setting the current state again does nothing and sends no callbacks. A power cycle keeps
// services, faults, signal strength and counters, but devices have to advertise again and centrals
// have to scan and connect again.
void SimulatedBluetoothRadio::setState(BluetoothState state)
{
    assertMainThread();
    if (state == m_state)
        return;
    m_state = state;
    if (state != BluetoothState::PoweredOn) {
        // The records are cleared here for all devices; each central then drops its own side in
        // radioStateChanged, which copes with entries already gone.
        for (auto& [deviceId, record] : m_devices) {
            record.advertising = false;
            record.connectedCentrals.clear();
            record.subscribers.clear();
        }
    }
    for (auto& central : liveCentrals())
        central->radioStateChanged(state);
    for (auto& [deviceId, record] : m_devices)
        if (auto device = record.device.lock())
            device->radioStateChanged(state);
}

std::shared_ptr<BluetoothCentral> SimulatedBluetoothRadio::makeCentral()
{
    assertMainThread();
    // Centrals, devices and strangers draw from one counter, so no two share an identifier: a
    // device "driver" made first is "driver-1", and a central made next is "central-2".
    auto central = std::make_shared<Central>(weakAs<SimulatedBluetoothRadio>(), "central-" + std::to_string(m_nextIdentifier++));
    // Held weakly: the caller owns the central, and liveCentrals removes the entry once it is
    // released.
    m_centrals.push_back(central);
    central->radioStateChanged(m_state);
    return central;
}

BluetoothCentral::Factory SimulatedBluetoothRadio::centralFactory()
{
    // The factory does not keep the radio alive; once the radio is gone it returns null.
    return [weak = weakAs<SimulatedBluetoothRadio>()]() -> std::shared_ptr<BluetoothCentral> {
        if (auto radio = weak.lock())
            return radio->makeCentral();
        return nullptr;
    };
}

std::shared_ptr<BluetoothPeripheralManager> SimulatedBluetoothRadio::makePeripheralManager(const std::string& name)
{
    assertMainThread();
    const auto identifier = name + "-" + std::to_string(m_nextIdentifier++);
    auto device = std::make_shared<Device>(weakAs<SimulatedBluetoothRadio>(), identifier);
    // The record holds the device weakly and outlives it, so its counts and write results stay
    // while connection attempts to it fail as out of range.
    m_devices[identifier].device = device;
    device->radioStateChanged(m_state);
    return device;
}

// The pointer stays valid while other devices are added, because std::map does not move its
// elements. Null for an unknown identifier.
SimulatedBluetoothRadio::DeviceRecord* SimulatedBluetoothRadio::record(const std::string& deviceId)
{
    auto found = m_devices.find(deviceId);
    return found == m_devices.end() ? nullptr : &found->second;
}

const SimulatedBluetoothRadio::DeviceRecord* SimulatedBluetoothRadio::record(const std::string& deviceId) const
{
    auto found = m_devices.find(deviceId);
    return found == m_devices.end() ? nullptr : &found->second;
}

// Throws for a manager that is not a Device of this simulation, so setFaults, setRSSI and the
// counting calls throw as well, whereas identifierOf, dropConnections and
// writeFromStrangerForTesting quietly return.
SimulatedBluetoothRadio::DeviceRecord* SimulatedBluetoothRadio::record(const BluetoothPeripheralManager& device)
{
    auto* simulated = dynamic_cast<const Device*>(&device);
    if (!simulated)
        throw std::logic_error("SimulatedBluetoothRadio: a peripheral manager of another back-end");
    return record(simulated->identifier());
}

const SimulatedBluetoothRadio::DeviceRecord* SimulatedBluetoothRadio::record(const BluetoothPeripheralManager& device) const
{
    // Shares the type check with the non-const overload; the cast is sound because that lookup
    // changes nothing.
    return const_cast<SimulatedBluetoothRadio*>(this)->record(device);
}

// Prunes released centrals and returns strong references, so the result can be walked even if
// m_centrals changes or a caller lets go of a central meanwhile.
std::vector<std::shared_ptr<SimulatedBluetoothRadio::Central>> SimulatedBluetoothRadio::liveCentrals()
{
    std::vector<std::shared_ptr<Central>> live;
    std::erase_if(m_centrals, [](const std::weak_ptr<Central>& central) { return central.expired(); });
    for (const auto& central : m_centrals)
        if (auto strong = central.lock())
            live.push_back(strong);
    return live;
}

void SimulatedBluetoothRadio::offerToScanners(const std::string& deviceId)
{
    const auto* record = this->record(deviceId);
    if (!record)
        return;
    for (auto& central : liveCentrals())
        central->consider(deviceId, *record);
}

std::string SimulatedBluetoothRadio::identifierOf(const BluetoothPeripheralManager& device) const
{
    auto* simulated = dynamic_cast<const Device*>(&device);
    return simulated ? simulated->identifier() : std::string();
}

void SimulatedBluetoothRadio::setFaults(const BluetoothPeripheralManager& device, Faults faults)
{
    if (auto* record = this->record(device))
        record->faults = std::move(faults);
}

void SimulatedBluetoothRadio::setRSSI(const BluetoothPeripheralManager& device, int dBm)
{
    if (auto* record = this->record(device))
        record->rssi = dBm;
}

void SimulatedBluetoothRadio::dropConnections(const BluetoothPeripheralManager& device, const Error& error)
{
    auto* simulated = dynamic_cast<const Device*>(&device);
    if (!simulated)
        return;
    // The device goes on advertising and can be connected to again straight away.
    for (auto& central : liveCentrals())
        central->dropLink(simulated->identifier(), error);
}

std::size_t SimulatedBluetoothRadio::connectionCount(const BluetoothPeripheralManager& device) const
{
    const auto* record = this->record(device);
    return record ? record->connectedCentrals.size() : 0;
}

std::size_t SimulatedBluetoothRadio::connectionAttemptCount(const BluetoothPeripheralManager& device) const
{
    const auto* record = this->record(device);
    return record ? record->connectionAttempts : 0;
}

std::vector<BluetoothATTResult> SimulatedBluetoothRadio::writeResults(const BluetoothPeripheralManager& device) const
{
    const auto* record = this->record(device);
    return record ? record->writeResults : std::vector<BluetoothATTResult> {};
}

void SimulatedBluetoothRadio::writeFromStrangerForTesting(
    const BluetoothPeripheralManager& device, const std::string& characteristicUUID, const BluetoothBytes& value)
{
    auto* simulated = dynamic_cast<const Device*>(&device);
    if (!simulated)
        return;
    // The stranger is not in m_centrals and holds no link, so it is missing from connectionCount
    // and cannot receive notifications.
    deliverWrite(simulated->identifier(), std::make_shared<BluetoothRemoteCentral>("stranger-" + std::to_string(m_nextIdentifier++)),
        normalizedBluetoothUUID(characteristicUUID), value);
}

void SimulatedBluetoothRadio::deliverWrite(const std::string& deviceId, const std::shared_ptr<BluetoothRemoteCentral>& central,
    const std::string& characteristicUUID, const BluetoothBytes& value)
{
    auto* record = this->record(deviceId);
    if (!record)
        return;
    // The number identifies the write across the whole radio; respond uses it to recognise a
    // second answer. Neither a link nor the characteristic's existence is checked here.
    BluetoothWriteRequest request { central, characteristicUUID, value, m_nextWrite++ };
    dispatchAsyncMain([device = record->device, request = std::move(request)] {
        if (auto manager = device.lock())
            if (auto delegate = manager->delegate())
                delegate->peripheralManagerDidReceiveWriteRequests(*manager, { request });
    });
}

void SimulatedBluetoothRadio::notify(const std::string& deviceId, const std::string& characteristicUUID,
    const BluetoothBytes& value, const std::optional<std::vector<std::shared_ptr<BluetoothRemoteCentral>>>& centrals)
{
    auto* record = this->record(deviceId);
    if (!record)
        return;
    // Looked up by normalized UUID, the form in which setNotifyValue stored it.
    const auto subscribers = record->subscribers[characteristicUUID];
    for (auto& central : liveCentrals()) {
        const auto& id = central->asRemote()->identifier();
        if (!subscribers.contains(id) || !central->isConnectedTo(deviceId))
            continue;
        // No list means every subscriber, while an empty list means none, since none_of over an
        // empty range is true. A listed central that has not subscribed was already passed over
        // above.
        if (centrals
            && std::none_of(centrals->begin(), centrals->end(),
                [&](const std::shared_ptr<BluetoothRemoteCentral>& wanted) { return wanted && wanted->identifier() == id; }))
            continue;
        central->peripheralFor(deviceId)->receiveValue(characteristicUUID, value);
    }
}

} // namespace platform
