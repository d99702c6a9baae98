'''A stand-in BlueZ for the central's tests: python-dbusmock's BlueZ 5 template, with the GATT
objects (services and characteristics under a device) that the central reads, devices that
advertise services and resolve them when connected, and switches for the tests: a refused
connection, a link that drops, a notification from the device, the adapter's power.
'''

import dbus

from dbusmock import OBJECT_MANAGER_IFACE, mockobject
from dbusmock.templates.bluez5 import *  # noqa: F401,F403 (the template's own methods and load)
from dbusmock.templates import bluez5

BUS_NAME = bluez5.BUS_NAME
MAIN_OBJ = bluez5.MAIN_OBJ
SYSTEM_BUS = bluez5.SYSTEM_BUS
IS_OBJECT_MANAGER = bluez5.IS_OBJECT_MANAGER

GATT_SERVICE_IFACE = 'org.bluez.GattService1'
GATT_CHARACTERISTIC_IFACE = 'org.bluez.GattCharacteristic1'
DEVICE_IFACE = bluez5.DEVICE_IFACE
ADAPTER_IFACE = bluez5.ADAPTER_IFACE
MOCK_IFACE = bluez5.BLUEZ_MOCK_IFACE


def load(mock, parameters):
    bluez5.load(mock, parameters)


def _changed(obj, interface, properties):
    for name, value in properties.items():
        obj.props[interface][name] = value
    obj.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as', [interface, properties, []])


def _added(path, interface):
    manager = mockobject.objects['/']
    manager.EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}', [
        dbus.ObjectPath(path), {interface: mockobject.objects[path].props[interface]}])


def _connect(device):
    if getattr(device, 'connect_error', ''):
        raise dbus.exceptions.DBusException('Connection refused', name=device.connect_error)
    if device.props[DEVICE_IFACE]['Connected']:
        raise dbus.exceptions.DBusException('Already Connected', name='org.bluez.Error.AlreadyConnected')
    _changed(device, DEVICE_IFACE, {'Connected': dbus.Boolean(True, variant_level=1),
                                    'ServicesResolved': dbus.Boolean(True, variant_level=1)})


def _disconnect(device):
    if not device.props[DEVICE_IFACE]['Connected']:
        raise dbus.exceptions.DBusException('Not Connected', name='org.bluez.Error.NotConnected')
    _changed(device, DEVICE_IFACE, {'Connected': dbus.Boolean(False, variant_level=1),
                                    'ServicesResolved': dbus.Boolean(False, variant_level=1)})


def _start_notify(characteristic):
    _changed(characteristic, GATT_CHARACTERISTIC_IFACE, {'Notifying': dbus.Boolean(True, variant_level=1)})


def _stop_notify(characteristic):
    _changed(characteristic, GATT_CHARACTERISTIC_IFACE, {'Notifying': dbus.Boolean(False, variant_level=1)})


def _read_value(characteristic, _options):
    return characteristic.props[GATT_CHARACTERISTIC_IFACE]['Value']


def _write_value(characteristic, value, _options):
    characteristic.props[GATT_CHARACTERISTIC_IFACE]['Value'] = dbus.Array(value, signature='y', variant_level=1)


@dbus.service.method(MOCK_IFACE, in_signature='sssasn', out_signature='s')
def AddAdvertisingDevice(self, adapter_device_name, device_address, alias, uuids, rssi):
    '''A device in range that advertises `uuids`, seen at `rssi` dBm, and resolves its GATT
    services when connected.'''
    path = bluez5.AddDevice(self, adapter_device_name, device_address, alias)
    device = mockobject.objects[path]
    device.AddMethods(DEVICE_IFACE, [('Connect', '', '', _connect), ('Disconnect', '', '', _disconnect)])
    device.connect_error = ''
    device.gatt_count = 0
    _changed(device, DEVICE_IFACE, {'UUIDs': dbus.Array(uuids, signature='s', variant_level=1),
                                    'RSSI': dbus.Int16(rssi, variant_level=1)})
    return path


@dbus.service.method(MOCK_IFACE, in_signature='os', out_signature='s')
def AddGattService(_self, device_path, uuid):
    device = mockobject.objects[device_path]
    path = f'{device_path}/service{device.gatt_count:04x}'
    device.gatt_count += 1
    device.AddObject(path, GATT_SERVICE_IFACE, {
        'UUID': dbus.String(uuid, variant_level=1),
        'Primary': dbus.Boolean(True, variant_level=1),
        'Device': dbus.ObjectPath(device_path, variant_level=1),
        'Includes': dbus.Array([], signature='o', variant_level=1),
    }, [])
    _added(path, GATT_SERVICE_IFACE)
    return path


@dbus.service.method(MOCK_IFACE, in_signature='osas', out_signature='s')
def AddGattCharacteristic(_self, service_path, uuid, flags):
    service = mockobject.objects[service_path]
    device = mockobject.objects[str(service.props[GATT_SERVICE_IFACE]['Device'])]
    path = f'{service_path}/char{device.gatt_count:04x}'
    device.gatt_count += 1
    service.AddObject(path, GATT_CHARACTERISTIC_IFACE, {
        'UUID': dbus.String(uuid, variant_level=1),
        'Service': dbus.ObjectPath(service_path, variant_level=1),
        'Value': dbus.Array([], signature='y', variant_level=1),
        'Notifying': dbus.Boolean(False, variant_level=1),
        'Flags': dbus.Array(flags, signature='s', variant_level=1),
    }, [
        ('ReadValue', 'a{sv}', 'ay', _read_value),
        ('WriteValue', 'aya{sv}', '', _write_value),
        ('StartNotify', '', '', _start_notify),
        ('StopNotify', '', '', _stop_notify),
    ])
    _added(path, GATT_CHARACTERISTIC_IFACE)
    return path


@dbus.service.method(MOCK_IFACE, in_signature='oay', out_signature='')
def NotifyValue(_self, characteristic_path, value):
    '''The device sends `value` as a notification of the characteristic (to a subscriber only).'''
    characteristic = mockobject.objects[characteristic_path]
    if characteristic.props[GATT_CHARACTERISTIC_IFACE]['Notifying']:
        _changed(characteristic, GATT_CHARACTERISTIC_IFACE, {'Value': dbus.Array(value, signature='y', variant_level=1)})


@dbus.service.method(MOCK_IFACE, in_signature='os', out_signature='')
def SetConnectError(_self, device_path, error_name):
    '''Connection attempts fail with the D-Bus error `error_name` (none when empty).'''
    mockobject.objects[device_path].connect_error = error_name


@dbus.service.method(MOCK_IFACE, in_signature='o', out_signature='')
def DropLink(_self, device_path):
    '''The device goes out of range: its link drops without anyone asking.'''
    _disconnect(mockobject.objects[device_path])


@dbus.service.method(MOCK_IFACE, in_signature='sb', out_signature='')
def SetPowered(_self, adapter_device_name, powered):
    _changed(mockobject.objects['/org/bluez/' + adapter_device_name], ADAPTER_IFACE,
             {'Powered': dbus.Boolean(powered, variant_level=1)})
