/*
 * Hands out centrals: create() asks the installed factory, or without one makes a central that
 * ignores every request and only reports Unsupported. setFactory() and create() share one factory,
 * so a change affects later centrals, not existing ones. The free functions give state names,
 * errors and UUID text one common form.
 */
#include "platform/bluetooth/Bluetooth.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// A device without Bluetooth: the state settles on Unsupported and every call does nothing.
class UnsupportedBluetoothCentral final : public BluetoothCentral {
public:
    BluetoothState state() const override { return m_state; }
    void scanForPeripherals(const std::vector<std::string>&) override { }
    void stopScan() override { }
    bool isScanning() const override { return false; }
    void connect(const std::shared_ptr<BluetoothPeripheral>&) override { }
    void cancelConnection(const std::shared_ptr<BluetoothPeripheral>&) override { }

    void settle()
    {
        // Queued, so a caller on the main thread can still set its delegate after create()
        // returns; the weak reference lets the central die first.
        dispatchAsyncMain([weak = weakAs<UnsupportedBluetoothCentral>()] {
            auto self = weak.lock();
            if (!self)
                return;
            // Stored before the delegate is called, so state() already answers Unsupported inside
            // the callback.
            self->m_state = BluetoothState::Unsupported;
            if (auto delegate = self->delegate())
                delegate->centralDidUpdateState(*self);
        });
    }

private:
    BluetoothState m_state { BluetoothState::Unknown };
};

BluetoothCentral::Factory& bluetoothCentralFactory()
{
    static BluetoothCentral::Factory factory;
    return factory;
}

} // namespace

const char* bluetoothStateName(BluetoothState state)
{
    switch (state) {
    case BluetoothState::Unknown:
        return "unknown";
    case BluetoothState::Resetting:
        return "resetting";
    case BluetoothState::Unsupported:
        return "unsupported";
    case BluetoothState::Unauthorized:
        return "unauthorized";
    case BluetoothState::PoweredOff:
        return "poweredOff";
    case BluetoothState::PoweredOn:
        return "poweredOn";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

Error bluetoothError(long code, std::string description)
{
    return Error { kBluetoothErrorDomain, code, std::move(description), {} };
}

std::string normalizedBluetoothUUID(std::string_view text)
{
    // The cast matters: isspace is undefined for negative char values. Text of spaces alone ends
    // up empty.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    std::string uuid(text);
    // " 180d " becomes "180D"; no dashes are added.
    std::transform(uuid.begin(), uuid.end(), uuid.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return uuid;
}

std::shared_ptr<BluetoothCentral> BluetoothCentral::create()
{
    // An empty factory tests false; an installed one has its result returned unchecked.
    if (const auto& factory = bluetoothCentralFactory())
        return factory();
    auto central = std::make_shared<UnsupportedBluetoothCentral>();
    central->settle();
    return central;
}

void BluetoothCentral::setFactory(Factory factory)
{
    assertMainThread();
    bluetoothCentralFactory() = std::move(factory);
}

} // namespace platform
