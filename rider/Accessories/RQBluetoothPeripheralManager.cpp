/*
 * Turns the wish to advertise one service into calls on a platform peripheral manager. Starting
 * and stopping record that wish in a flag, and the state callback reads it when the radio comes
 * on, so both routes to the air meet in advertise(). Incoming writes and outgoing updates look
 * characteristics up in the same list, whose UUIDs are normalized once in the constructor; a write
 * is echoed, answered and then passed to the delegate.
 */
#include "rider/Accessories/RQBluetoothPeripheralManager.h"

#include "rider/Models/RQException.h"

#include "platform/foundation/Clock.h"

#include <algorithm>

namespace rider {

std::shared_ptr<RQBluetoothPeripheralManager> RQBluetoothPeripheralManager::create()
{
    throw RQException(kObjectNotAvailableException,
        "RQBluetoothPeripheralManager must be initialized with UUIDs (via initWithServiceUUID:characteristicUUIDs:)");
}

std::shared_ptr<RQBluetoothPeripheralManager> RQBluetoothPeripheralManager::create(const std::string& serviceUUID,
    const std::vector<std::string>& characteristicUUIDs, std::shared_ptr<platform::BluetoothPeripheralManager> peripheralManager)
{
    // The overload without arguments does not return, so the code below runs only with a UUID that
    // survives normalization.
    if (platform::normalizedBluetoothUUID(serviceUUID).empty())
        create();
    if (!peripheralManager)
        throw std::logic_error("RQBluetoothPeripheralManager: no peripheral manager to publish on");
    auto manager = std::shared_ptr<RQBluetoothPeripheralManager>(new RQBluetoothPeripheralManager(
        platform::normalizedBluetoothUUID(serviceUUID), characteristicUUIDs, std::move(peripheralManager)));
    // Done here and not in the constructor, because a weak reference to the object needs a
    // shared_ptr that already owns it.
    manager->m_peripheralManager->setDelegate(manager->weakAs<RQBluetoothPeripheralManager>());
    return manager;
}

RQBluetoothPeripheralManager::RQBluetoothPeripheralManager(std::string serviceUUID, std::vector<std::string> characteristicUUIDs,
    std::shared_ptr<platform::BluetoothPeripheralManager> peripheralManager)
    : m_peripheralManager(std::move(peripheralManager))
    , m_serviceUUID(std::move(serviceUUID))
{
    // Lookups normalize their argument the same way, so a plain == matches however the caller
    // spelled the UUID.
    for (const auto& uuid : characteristicUUIDs)
        m_characteristics.push_back({ platform::normalizedBluetoothUUID(uuid), kCharacteristicProperties });
}

void RQBluetoothPeripheralManager::advertise()
{
    // A filled m_service marks the service as added, so later starts only advertise. The
    // permissions run parallel to the characteristics: two characteristics give two equal entries.
    if (!m_service) {
        m_service = platform::BluetoothService { m_serviceUUID, true, m_characteristics,
            std::vector<unsigned>(m_characteristics.size(), kCharacteristicPermissions) };
        m_peripheralManager->addService(*m_service);
    }
    m_peripheralManager->startAdvertising({ m_serviceUUID });
}

void RQBluetoothPeripheralManager::startAdvertising()
{
    platform::assertMainThread();
    if (m_peripheralManager->state() == platform::BluetoothState::PoweredOn)
        advertise();
    // Set whether or not the radio is on; with it off, this is all that start does, and
    // peripheralManagerDidUpdateState advertises later.
    m_shouldStartAdvertising = true;
}

void RQBluetoothPeripheralManager::stopAdvertising()
{
    platform::assertMainThread();
    if (m_peripheralManager->state() == platform::BluetoothState::PoweredOn)
        m_peripheralManager->stopAdvertising();
    // Cleared with the radio off too, or the next power-on would advertise again.
    m_shouldStartAdvertising = false;
}

bool RQBluetoothPeripheralManager::updateValue(const platform::BluetoothBytes& value, const std::string& characteristicUUID,
    const std::optional<std::vector<std::shared_ptr<platform::BluetoothRemoteCentral>>>& centrals)
{
    platform::assertMainThread();
    const auto wanted = platform::normalizedBluetoothUUID(characteristicUUID);
    auto found = std::find_if(m_characteristics.begin(), m_characteristics.end(),
        [&](const platform::BluetoothCharacteristic& c) { return c.uuid == wanted; });
    if (found == m_characteristics.end())
        return false;
    return m_peripheralManager->updateValue(value, found->uuid, centrals);
}

void RQBluetoothPeripheralManager::peripheralManagerDidUpdateState(platform::BluetoothPeripheralManager& manager)
{
    if (manager.state() == platform::BluetoothState::PoweredOn && m_shouldStartAdvertising)
        advertise();
}

void RQBluetoothPeripheralManager::peripheralManagerDidReceiveWriteRequests(
    platform::BluetoothPeripheralManager& manager, const std::vector<platform::BluetoothWriteRequest>& requests)
{
    // Keeps the object alive to the end of the loop, even if a delegate drops the last outside
    // reference to it.
    auto protector = sharedAs<RQBluetoothPeripheralManager>();
    for (const auto& request : requests) {
        const auto uuid = platform::normalizedBluetoothUUID(request.characteristicUUID);
        auto found = std::find_if(m_characteristics.begin(), m_characteristics.end(),
            [&](const platform::BluetoothCharacteristic& c) { return c.uuid == uuid; });
        // An unknown characteristic gets an error answer, and the remaining requests are still
        // handled.
        if (found == m_characteristics.end()) {
            manager.respond(request, platform::BluetoothATTResult::AttributeNotFound);
            continue;
        }
        // The list holds the writer alone; nullopt here would notify every subscriber.
        manager.updateValue(request.value, found->uuid, std::vector { request.central });
        manager.respond(request, platform::BluetoothATTResult::Success);
        if (auto delegate = m_delegate.lock())
            delegate->bluetoothPeripheralManagerDidWriteValue(*this, request.value, found->uuid, request.central);
    }
}

} // namespace rider
