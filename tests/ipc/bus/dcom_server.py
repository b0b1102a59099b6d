"""A python3-dbus automation server for the DCOM item test: org.qor.test.Automation on the
session bus. It records every call that arrives in the JSON file named by its argument (written
after each call) and answers GetSymbol with fixed values of several bus types.

    dcom_server.py RECORD-FILE
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.qor.test.Automation"
PATH = "/org/qor/test/Automation"


def describe(value):
    """A value as (bus signature, plain python value)."""
    if isinstance(value, dbus.Double):
        return ["d", float(value)]
    if isinstance(value, dbus.String):
        return ["s", str(value)]
    if isinstance(value, (dbus.Int32, dbus.Int64, dbus.UInt32, dbus.Int16, dbus.UInt16, dbus.Byte, dbus.UInt64)):
        return [value.__class__.__name__, int(value)]
    if isinstance(value, dbus.Array):
        items = [describe(v) for v in value]
        return ["a" + (value.signature or "?"), [v[1] for v in items]]
    return ["?", repr(value)]


class Automation(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, PATH)
        self.record = record
        self.calls = []

    def note(self, *call):
        self.calls.append(list(call))
        with open(self.record, "w") as f:
            json.dump(self.calls, f)

    @dbus.service.method(NAME, in_signature="sv", out_signature="")
    def SetSymbol(self, name, value):
        if name == "fail":
            raise dbus.exceptions.DBusException("org.qor.test.Error.Refused", "refused")
        self.note("SetSymbol", str(name), describe(value))

    @dbus.service.method(NAME, in_signature="s", out_signature="v")
    def GetSymbol(self, name):
        self.note("GetSymbol", str(name))
        values = {
            "three": dbus.Array([1.5, 2.5, 3.5], signature="d"),
            "matrix": dbus.Array([dbus.Array([1.0, 2.0, 3.0, 4.0], signature="d"),
                                  dbus.Array([10.0, 20.0, 30.0, 40.0], signature="d")], signature="ad"),
            "ints": dbus.Array([7, 8, 9], signature="i"),
            "integer": dbus.Int32(7),
            "text": dbus.String("hello there"),
            "number": dbus.Double(2.25),
            "ragged": dbus.Array([dbus.Array([1.0], signature="d"), dbus.Array([1.0, 2.0], signature="d")],
                                 signature="ad"),
        }
        if name not in values:
            raise dbus.exceptions.DBusException("org.qor.test.Error.Unknown", "no such symbol")
        return values[name]

    @dbus.service.method(NAME, in_signature="ss", out_signature="")
    def Two(self, first, second):
        self.note("Two", str(first), str(second))

    @dbus.service.method(NAME, in_signature="sd", out_signature="")
    def Scale(self, name, factor):
        self.note("Scale", str(name), describe(factor))

    @dbus.service.method(NAME, in_signature="", out_signature="")
    def Quit(self):
        GLib.timeout_add(50, loop.quit)


DBusGMainLoop(set_as_default=True)
loop = GLib.MainLoop()
bus = dbus.SessionBus()
server = Automation(bus, sys.argv[1])
name = dbus.service.BusName(NAME, bus)
loop.run()
