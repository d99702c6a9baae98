/*
 * Finds devices offering one Bluetooth service, connects to them, brings back links lost with an
 * error, and passes events on to a delegate. Calls go down to the platform central and its
 * peripherals, whose reports come back through the callbacks in the second half. A device moves
 * from discovered to connecting, and counts as connected only once its link, service and
 * characteristics have been reported in turn. The sets of peripherals and the reconnection records
 * are shared by all these steps without a lock, and the public calls that act on devices assert
 * the main thread.
 */
#include "rider/Accessories/RQBluetoothCentralManager.h"

#include "rider/Models/RQException.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace rider {

namespace {

platform::Error centralManagerMissingServiceError()
{
    return platform::Error { kRQBluetoothErrorDomain, kRQBluetoothErrorMissingService,
        "The device does not offer the proximity service.", {} };
}

} // namespace

// The length of this list is also the limit on drops: reconnectLater uses the drop count as an
// index and lets the device go once the count reaches the size. Adding an entry therefore allows
// one more attempt.
const std::vector<platform::Duration>& RQBluetoothCentralManager::reconnectionDelays()
{
    using namespace std::chrono_literals;
    // The first attempt follows at once, as a short dropout is the common case.
    static const std::vector<platform::Duration> delays { 0s, 1s, 2s, 4s, 8s };
    return delays;
}

// Always throws, since a manager cannot search without a service UUID. The other overload relies
// on this to reject an unusable one.
std::shared_ptr<RQBluetoothCentralManager> RQBluetoothCentralManager::create()
{
    throw RQException(kObjectNotAvailableException,
        "RQBluetoothCentralManager must be initialized with UUIDs (via initWithServiceUUID:characteristicUUIDs:)");
}

std::shared_ptr<RQBluetoothCentralManager> RQBluetoothCentralManager::create(const std::string& serviceUUID,
    const std::vector<std::string>& characteristicUUIDs, std::shared_ptr<platform::BluetoothCentral> central)
{
    // This call does not return: the overload without arguments throws, so past this point the
    // service UUID has a non-empty normalized form.
    if (platform::normalizedBluetoothUUID(serviceUUID).empty())
        create();
    if (!central)
        central = platform::BluetoothCentral::create();
    if (!central)
        throw std::logic_error("RQBluetoothCentralManager: the Bluetooth back-end made no central");
    std::vector<std::string> characteristics;
    // UUIDs are kept in normalized form, so that different spellings of the same UUID match in
    // later lookups.
    for (const auto& uuid : characteristicUUIDs)
        characteristics.push_back(platform::normalizedBluetoothUUID(uuid));
    auto manager = std::shared_ptr<RQBluetoothCentralManager>(
        new RQBluetoothCentralManager(platform::normalizedBluetoothUUID(serviceUUID), std::move(characteristics), std::move(central)));
    // The delegate can be set only now, not in the constructor, because a weak reference to the
    // manager needs a shared pointer that already owns it.
    manager->m_centralManager->setDelegate(manager->weakAs<RQBluetoothCentralManager>());
    return manager;
}

RQBluetoothCentralManager::RQBluetoothCentralManager(
    std::string serviceUUID, std::vector<std::string> characteristicUUIDs, std::shared_ptr<platform::BluetoothCentral> central)
    : m_centralManager(std::move(central))
    , m_serviceUUID(std::move(serviceUUID))
    , m_characteristicUUIDs(std::move(characteristicUUIDs))
{
}

RQBluetoothCentralManager::~RQBluetoothCentralManager()
{
    // No reconnection may outlive the wrapper that asked for it.
    for (auto& [peripheral, reconnection] : m_reconnections)
        if (reconnection.pending)
            reconnection.pending->cancel();
}

// May be called before the radio is on. The wish is remembered in either case, and
// centralDidUpdateState starts the scan when the state becomes PoweredOn, also after the radio was
// switched off and on again.
void RQBluetoothCentralManager::startScanning()
{
    platform::assertMainThread();
    if (m_centralManager->state() == platform::BluetoothState::PoweredOn)
        m_centralManager->scanForPeripherals({ m_serviceUUID });
    m_shouldStartScanning = true;
}

void RQBluetoothCentralManager::stopScanning()
{
    platform::assertMainThread();
    if (m_centralManager->state() == platform::BluetoothState::PoweredOn)
        m_centralManager->stopScan();
    m_shouldStartScanning = false;
    // Besides forgetting what was found, this disarms delayed reconnections: their callback goes
    // on only for a peripheral that is still in this set.
    m_discoveredPeripherals.clear();
}

// The peripheral stays in Connecting after the link is up, until
// peripheralDidDiscoverCharacteristics moves it to Connected. A null peripheral is ignored.
void RQBluetoothCentralManager::connectToPeripheral(const RQBluetoothPeripheral& peripheral)
{
    platform::assertMainThread();
    if (!peripheral)
        return;
    m_centralManager->connect(peripheral);
    updateContainerForPeripheral(peripheral, Container::Connecting);
}

// Cancels a waiting reconnection first, so that its timer cannot reopen the link just given up.
// The sets are left alone here; centralDidDisconnectPeripheral updates them when the end of the
// link is reported.
void RQBluetoothCentralManager::disconnectPeripheral(const RQBluetoothPeripheral& peripheral)
{
    platform::assertMainThread();
    if (!peripheral)
        return;
    cancelReconnection(peripheral);
    m_centralManager->cancelConnection(peripheral);
}

void RQBluetoothCentralManager::disconnectAllPeripherals()
{
    platform::assertMainThread();
    // A device waiting to be connected again after a lost link is let go too: nobody wants it now.
    for (auto& [peripheral, reconnection] : m_reconnections)
        if (reconnection.pending)
            reconnection.pending->cancel();
    m_reconnections.clear();
    // Gathering into one set cancels a peripheral once even if it is both connecting and linked,
    // and keeps the loop independent of changes to the member sets.
    std::set<RQBluetoothPeripheral> held(m_connectingPeripherals.begin(), m_connectingPeripherals.end());
    held.insert(m_connectedPeripherals.begin(), m_connectedPeripherals.end());
    // Linked peripherals are added because a link can be up while its peripheral is in neither of
    // the other sets, for example after a failed service discovery has put it back among the
    // discovered.
    held.insert(m_linkedPeripherals.begin(), m_linkedPeripherals.end());
    for (const auto& peripheral : held)
        m_centralManager->cancelConnection(peripheral);
}

// Gives null for a null peripheral, and also until the service and the characteristic have been
// discovered. Callers use that as the test for whether the characteristic can be used yet.
const platform::BluetoothCharacteristic* RQBluetoothCentralManager::characteristicOf(
    const RQBluetoothPeripheral& peripheral, const std::string& uuid) const
{
    if (!peripheral)
        return nullptr;
    const auto* service = serviceForPeripheral(*peripheral, m_serviceUUID);
    return service ? characteristicForService(*service, uuid) : nullptr;
}

// Sends without asking for a response, so no confirmation of the write arrives. A characteristic
// that is not known yet makes the call log and drop the value; nothing is queued for later.
void RQBluetoothCentralManager::writeValue(
    const platform::BluetoothBytes& value, const std::string& characteristicUUID, const RQBluetoothPeripheral& peripheral)
{
    platform::assertMainThread();
    if (!characteristicOf(peripheral, characteristicUUID)) {
        platform::logDiagnostic("bluetooth: no characteristic " + characteristicUUID + " to write to");
        return;
    }
    peripheral->writeValueWithoutResponse(value, m_serviceUUID, platform::normalizedBluetoothUUID(characteristicUUID));
}

void RQBluetoothCentralManager::setNotifyUpdates(bool notify, const std::string& characteristicUUID, const RQBluetoothPeripheral& peripheral)
{
    platform::assertMainThread();
    if (!characteristicOf(peripheral, characteristicUUID)) {
        platform::logDiagnostic("bluetooth: no characteristic " + characteristicUUID + " to be notified of");
        return;
    }
    peripheral->setNotifyValue(notify, m_serviceUUID, platform::normalizedBluetoothUUID(characteristicUUID));
}

void RQBluetoothCentralManager::readRSSIForPeripheral(const RQBluetoothPeripheral& peripheral)
{
    platform::assertMainThread();
    if (peripheral)
        peripheral->readRSSI();
}

// Both sides are normalized before comparing, so the spelling of the UUID does not matter. The
// result points at an entry of the peripheral's list rather than a copy, so use it at once and do
// not store it.
const platform::BluetoothService* RQBluetoothCentralManager::serviceForPeripheral(
    const platform::BluetoothPeripheral& peripheral, const std::string& uuid)
{
    const auto wanted = platform::normalizedBluetoothUUID(uuid);
    const auto& services = peripheral.services();
    auto found = std::find_if(services.begin(), services.end(),
        [&](const platform::BluetoothService& service) { return platform::normalizedBluetoothUUID(service.uuid) == wanted; });
    return found == services.end() ? nullptr : &*found;
}

const platform::BluetoothCharacteristic* RQBluetoothCentralManager::characteristicForService(
    const platform::BluetoothService& service, const std::string& uuid)
{
    const auto wanted = platform::normalizedBluetoothUUID(uuid);
    auto found = std::find_if(service.characteristics.begin(), service.characteristics.end(),
        [&](const platform::BluetoothCharacteristic& c) { return platform::normalizedBluetoothUUID(c.uuid) == wanted; });
    return found == service.characteristics.end() ? nullptr : &*found;
}

// Keeps a peripheral in at most one of the three sets by erasing it from all of them before
// inserting it into one. Forgotten inserts it nowhere and drops its reconnection record, drop
// count included. The set of linked peripherals is separate and follows only the link itself.
void RQBluetoothCentralManager::updateContainerForPeripheral(const RQBluetoothPeripheral& peripheral, Container container)
{
    m_discoveredPeripherals.erase(peripheral);
    m_connectingPeripherals.erase(peripheral);
    m_connectedPeripherals.erase(peripheral);
    switch (container) {
    case Container::Discovered:
        m_discoveredPeripherals.insert(peripheral);
        break;
    case Container::Connecting:
        m_connectingPeripherals.insert(peripheral);
        break;
    case Container::Connected:
        m_connectedPeripherals.insert(peripheral);
        break;
    case Container::Forgotten:
        cancelReconnection(peripheral);
        m_reconnections.erase(peripheral);
        break;
    }
}

// Peripheral callbacks hand over a plain reference, while the sets and the delegate work with
// shared pointers. Taking the pointer from the object itself shares the existing ownership and so
// compares equal to the entries in the sets.
RQBluetoothPeripheral RQBluetoothCentralManager::known(platform::BluetoothPeripheral& peripheral) const
{
    return std::static_pointer_cast<platform::BluetoothPeripheral>(peripheral.shared_from_this());
}

// Callers move the peripheral to its new set first, so the delegate sees the final state, and hold
// a shared pointer to the manager in case the delegate releases it.
void RQBluetoothCentralManager::failConnection(const RQBluetoothPeripheral& peripheral, const platform::Error& error)
{
    if (auto delegate = this->delegate())
        delegate->bluetoothCentralManagerDidFailToConnectToPeripheral(*this, peripheral, error);
}

// Stops the timer but keeps the record, so the drop count survives. Only forgetting the device or
// clearing all records resets it that way.
void RQBluetoothCentralManager::cancelReconnection(const RQBluetoothPeripheral& peripheral)
{
    auto found = m_reconnections.find(peripheral);
    if (found != m_reconnections.end() && found->second.pending) {
        found->second.pending->cancel();
        found->second.pending.reset();
    }
}

// Picks the wait from the number of drops so far. With delays of 0, 1, 2, 4 and 8 seconds, the
// first drop reconnects at once, the second after 1 second and the fifth after 8; the sixth finds
// the count at 5, the size of the list, and the device is forgotten. A link that lasted at least
// kReconnectionResetAfter starts the count again from zero.
void RQBluetoothCentralManager::reconnectLater(const RQBluetoothPeripheral& peripheral)
{
    auto& reconnection = m_reconnections[peripheral];
    const auto now = platform::Clock::current().now();
    if (reconnection.connectedAt && now - *reconnection.connectedAt >= kReconnectionResetAfter)
        reconnection.drops = 0;
    // Cleared so that the time of one connection is judged for one drop only; the next link sets
    // it anew in centralDidConnectPeripheral.
    reconnection.connectedAt.reset();
    const auto& delays = reconnectionDelays();
    if (reconnection.drops >= delays.size()) {
        platform::logDiagnostic("bluetooth: " + peripheral->identifier() + " keeps losing its link; it is let go");
        // This erases the record that the local reference names, so nothing may use that reference
        // afterwards.
        updateContainerForPeripheral(peripheral, Container::Forgotten);
        return;
    }
    const auto delay = delays[reconnection.drops++];
    if (delay == platform::Duration::zero()) {
        connectToPeripheral(peripheral);
        return;
    }
    // The callback holds the manager weakly, so a waiting timer does not keep it alive, but holds
    // the peripheral strongly so that it still exists when the wait ends. A peripheral that has
    // left the discovered set meanwhile, being connected already or forgotten, is left alone.
    reconnection.pending = platform::dispatchAfterMain(delay, [weak = weakAs<RQBluetoothCentralManager>(), peripheral] {
        auto self = weak.lock();
        if (!self || !self->m_discoveredPeripherals.contains(peripheral))
            return;
        // The timer has fired, so its handle is dropped before connecting; a handle in the record
        // means that an attempt is still waiting.
        self->m_reconnections[peripheral].pending.reset();
        self->connectToPeripheral(peripheral);
    });
}

void RQBluetoothCentralManager::centralDidUpdateState(platform::BluetoothCentral& central)
{
    const auto state = central.state();
    if (state == platform::BluetoothState::PoweredOn) {
        if (m_shouldStartScanning)
            m_centralManager->scanForPeripherals({ m_serviceUUID });
        return;
    }
    if (state == platform::BluetoothState::Unsupported)
        platform::logDiagnostic("bluetooth: this device has no Bluetooth Low Energy adapter; the proximity search waits");
    // Off (or gone): every connection has ended with the radio.
    for (auto& [peripheral, reconnection] : m_reconnections)
        if (reconnection.pending)
            reconnection.pending->cancel();
    // Reached for every state other than PoweredOn. The wish to scan is not cleared, so the search
    // resumes by itself when the radio returns.
    m_reconnections.clear();
    m_discoveredPeripherals.clear();
    m_connectingPeripherals.clear();
    m_connectedPeripherals.clear();
    m_linkedPeripherals.clear();
}

void RQBluetoothCentralManager::centralDidDiscoverPeripheral(platform::BluetoothCentral&, const RQBluetoothPeripheral& peripheral, int)
{
    updateContainerForPeripheral(peripheral, Container::Discovered);
    peripheral->setDelegate(weakAs<RQBluetoothCentralManager>());
    auto protector = sharedAs<RQBluetoothCentralManager>();
    if (auto delegate = this->delegate())
        delegate->bluetoothCentralManagerDidDiscoverPeripheral(*this, peripheral);
}

// An open link is not yet reported to the delegate, as the service still has to be found. The time
// noted here lets reconnectLater tell a lasting link from a brief one.
void RQBluetoothCentralManager::centralDidConnectPeripheral(platform::BluetoothCentral&, const RQBluetoothPeripheral& peripheral)
{
    peripheral->setDelegate(weakAs<RQBluetoothCentralManager>());
    m_linkedPeripherals.insert(peripheral);
    m_reconnections[peripheral].connectedAt = platform::Clock::current().now();
    peripheral->discoverServices({ m_serviceUUID });
}

// The device returns to the discovered set and the delegate is told; no attempt is scheduled here,
// since reconnectLater serves only links that were up and then lost.
void RQBluetoothCentralManager::centralDidFailToConnectPeripheral(
    platform::BluetoothCentral&, const RQBluetoothPeripheral& peripheral, const platform::Error& error)
{
    updateContainerForPeripheral(peripheral, Container::Discovered);
    auto protector = sharedAs<RQBluetoothCentralManager>();
    failConnection(peripheral, error);
}

void RQBluetoothCentralManager::centralDidDisconnectPeripheral(
    platform::BluetoothCentral&, const RQBluetoothPeripheral& peripheral, const std::optional<platform::Error>& error)
{
    // The delegate may release the last outside reference to the manager during its call; this one
    // keeps the object alive until the method ends. The other callbacks do the same.
    auto protector = sharedAs<RQBluetoothCentralManager>();
    m_linkedPeripherals.erase(peripheral);
    // An error means the link was lost, so it is to be restored; none means it was ended on
    // purpose, and the device is forgotten.
    if (error) {
        // Must come before reconnectLater, whose delayed callback requires the peripheral to be in
        // the discovered set, and which may itself move it on to Connecting or Forgotten.
        updateContainerForPeripheral(peripheral, Container::Discovered);
        reconnectLater(peripheral);
    } else {
        updateContainerForPeripheral(peripheral, Container::Forgotten);
    }
    if (auto delegate = this->delegate())
        delegate->bluetoothCentralManagerDidDisconnectFromPeripheral(*this, peripheral, error);
}

void RQBluetoothCentralManager::peripheralDidDiscoverServices(
    platform::BluetoothPeripheral& reported, const std::optional<platform::Error>& error)
{
    auto peripheral = known(reported);
    auto protector = sharedAs<RQBluetoothCentralManager>();
    if (error) {
        updateContainerForPeripheral(peripheral, Container::Discovered);
        failConnection(peripheral, *error);
        return;
    }
    // Discovery can succeed and still not find the service, so its presence is checked apart from
    // the error.
    if (!serviceForPeripheral(*peripheral, m_serviceUUID)) {
        updateContainerForPeripheral(peripheral, Container::Forgotten);
        // Forgotten, the device must not keep a link open either.
        m_centralManager->cancelConnection(peripheral);
        failConnection(peripheral, centralManagerMissingServiceError());
        return;
    }
    peripheral->discoverCharacteristics(m_characteristicUUIDs, m_serviceUUID);
}

// Last step of connecting: only here does the delegate hear of a connection. An answer without
// error is enough, and writeValue and setNotifyUpdates check for the characteristic they need at
// each call.
void RQBluetoothCentralManager::peripheralDidDiscoverCharacteristics(
    platform::BluetoothPeripheral& reported, const std::string&, const std::optional<platform::Error>& error)
{
    auto peripheral = known(reported);
    auto protector = sharedAs<RQBluetoothCentralManager>();
    if (error) {
        updateContainerForPeripheral(peripheral, Container::Discovered);
        failConnection(peripheral, *error);
        return;
    }
    updateContainerForPeripheral(peripheral, Container::Connected);
    if (auto delegate = this->delegate())
        delegate->bluetoothCentralManagerDidConnectToPeripheral(*this, peripheral);
}

void RQBluetoothCentralManager::peripheralDidUpdateValue(platform::BluetoothPeripheral& reported,
    const std::string& characteristicUUID, const platform::BluetoothBytes& value, const std::optional<platform::Error>& error)
{
    if (error) {
        platform::logDiagnostic("bluetooth: a value of " + characteristicUUID + " could not be read: " + error->localizedDescription);
        return;
    }
    auto peripheral = known(reported);
    auto protector = sharedAs<RQBluetoothCentralManager>();
    // The UUID is passed on in normalized form, so the delegate should compare it with a
    // normalized one.
    if (auto delegate = this->delegate())
        delegate->bluetoothCentralManagerDidUpdateValue(*this, value, platform::normalizedBluetoothUUID(characteristicUUID), peripheral);
}

// The reading itself is not passed on; the delegate is given only the peripheral it belongs to.
void RQBluetoothCentralManager::peripheralDidReadRSSI(platform::BluetoothPeripheral& reported, int, const std::optional<platform::Error>& error)
{
    // A failed reading has no value to report; the device asks again.
    if (error) {
        platform::logDiagnostic("bluetooth: the signal strength of " + reported.identifier() + " could not be read: "
            + error->localizedDescription);
        return;
    }
    auto peripheral = known(reported);
    auto protector = sharedAs<RQBluetoothCentralManager>();
    if (auto delegate = this->delegate())
        delegate->bluetoothCentralManagerDidReadRSSIForPeripheral(*this, peripheral);
}

} // namespace rider
