"""A stand-in for the disk service (UDisks2) on a bus of the test's own.

usage: udisks_standin.py BUS_ADDRESS MOUNT_POINT LOG [busy]

Offers two block devices: the system's root and the one mounted at MOUNT_POINT,
whose drive can be ejected. Each Unmount and Eject is written to LOG as
"Unmount <block>" or "Eject <drive>". With "busy", Unmount answers as UDisks2 does
for a file system still in use. Prints "ready" once the name is taken.
"""

import sys

import dbus
import dbus.bus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ROOT = "/org/freedesktop/UDisks2"
FILESYSTEM = "org.freedesktop.UDisks2.Filesystem"
BLOCK = "org.freedesktop.UDisks2.Block"
PROPERTIES = "org.freedesktop.DBus.Properties"


def log(line):
    with open(sys.argv[3], "a", encoding="utf-8") as out:
        out.write(line + "\n")


def mount_points(*paths):
    return dbus.Array(
        [dbus.Array([dbus.Byte(b) for b in p.encode() + b"\0"], signature="y") for p in paths], signature="ay"
    )


class Busy(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.UDisks2.Error.DeviceBusy"


class BlockDevice(dbus.service.Object):
    def __init__(self, bus, name, mounted_at, drive):
        super().__init__(bus, ROOT + "/block_devices/" + name)
        self.name = name
        self.props = {
            FILESYSTEM: {"MountPoints": mount_points(mounted_at)},
            BLOCK: {"Drive": dbus.ObjectPath(drive)},
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props[interface][name]

    @dbus.service.method(FILESYSTEM, in_signature="a{sv}")
    def Unmount(self, options):
        if len(sys.argv) > 4 and sys.argv[4] == "busy":
            raise Busy("target is busy")
        log("Unmount " + self.name)


class Drive(dbus.service.Object):
    def __init__(self, bus, name):
        super().__init__(bus, ROOT + "/drives/" + name)
        self.name = name

    @dbus.service.method("org.freedesktop.UDisks2.Drive", in_signature="a{sv}")
    def Eject(self, options):
        log("Eject " + self.name)


class Manager(dbus.service.Object):
    def __init__(self, bus, blocks):
        super().__init__(bus, ROOT + "/Manager")
        self.blocks = blocks

    @dbus.service.method("org.freedesktop.UDisks2.Manager", in_signature="a{sv}", out_signature="ao")
    def GetBlockDevices(self, options):
        return dbus.Array([dbus.ObjectPath(b.__dbus_object_path__) for b in self.blocks], signature="o")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    blocks = [
        BlockDevice(bus, "vda1", "/", ROOT + "/drives/Disk"),
        BlockDevice(bus, "sdz2", sys.argv[2], ROOT + "/drives/Apple_iPod"),
    ]
    keep = [Drive(bus, "Disk"), Drive(bus, "Apple_iPod"), Manager(bus, blocks)]
    name = dbus.service.BusName("org.freedesktop.UDisks2", bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del keep, name


if __name__ == "__main__":
    main()
