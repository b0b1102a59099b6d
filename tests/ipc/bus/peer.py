"""A DDE service on the session bus, written with python3-dbus, for the DDECONV tests.

It owns org.qor.dde.Peer and serves the topics "System" and "Data" with the interfaces
org.qor.Dde.Server and org.qor.Dde.Conversation. Items keep whatever is poked to them, by
format; advise loops get the Advise signal when an item changes. Each call is written to
standard output as one line, data in hex, so that the test can check the bytes.

Executes: "emit ITEM" sends the advise of ITEM again; "quit" ends the peer after its reply.
"""
import struct
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

CONV_IFACE = "org.qor.Dde.Conversation"
SERVER_IFACE = "org.qor.Dde.Server"
ERROR = "org.qor.Dde.Error.NotProcessed"


class Refused(dbus.DBusException):
    _dbus_error_name = ERROR


def log(*words):
    print(" ".join(str(w) for w in words), flush=True)


class Conversation(dbus.service.Object):
    def __init__(self, bus, path, topic, peer, server):
        super().__init__(bus, path)
        self.topic = topic
        self.peer = peer
        self.server = server
        self.links = {}  # (item, format) -> withData

    def advise(self, item):
        for (linked, fmt), with_data in list(self.links.items()):
            if linked != item:
                continue
            data = self.server.items.get((item, fmt), b"")
            self.Advise(self.topic, item, fmt, dbus.ByteArray(data if with_data else b""), with_data)

    @dbus.service.method(CONV_IFACE, in_signature="ss", out_signature="ay", byte_arrays=True)
    def Request(self, item, fmt):
        log("REQUEST", item, fmt)
        if (item, fmt) not in self.server.items:
            raise Refused("no such item")
        return dbus.ByteArray(self.server.items[(item, fmt)])

    @dbus.service.method(CONV_IFACE, in_signature="ssay", out_signature="", byte_arrays=True)
    def Poke(self, item, fmt, data):
        log("POKE", item, fmt, bytes(data).hex())
        if item == "readonly":
            raise Refused("read-only item")
        self.server.items[(item, fmt)] = bytes(data)
        for conv in self.server.conversations.values():
            conv.advise(item)

    @dbus.service.method(CONV_IFACE, in_signature="s", out_signature="")
    def Execute(self, command):
        log("EXECUTE", command)
        if command == "quit":
            GLib.timeout_add(100, self.server.loop.quit)
        elif command.startswith("emit "):
            self.advise(command[5:])
        elif command == "refuse":
            raise Refused("refused")

    @dbus.service.method(CONV_IFACE, in_signature="ssb", out_signature="")
    def StartAdvise(self, item, fmt, with_data):
        log("STARTADVISE", item, fmt, bool(with_data))
        if item == "noadvise":
            raise Refused("no advise on this item")
        self.links[(item, fmt)] = bool(with_data)

    @dbus.service.method(CONV_IFACE, in_signature="ss", out_signature="")
    def StopAdvise(self, item, fmt):
        log("STOPADVISE", item, fmt)
        if self.links.pop((item, fmt), None) is None:
            raise Refused("no such advise loop")

    @dbus.service.method(CONV_IFACE, in_signature="", out_signature="")
    def Disconnect(self):
        log("DISCONNECT")
        self.server.conversations.pop(self._object_path, None)
        self.remove_from_connection()

    @dbus.service.signal(CONV_IFACE, signature="sssayb")
    def Advise(self, topic, item, fmt, data, has_data):
        pass


class Server(dbus.service.Object):
    def __init__(self, bus, loop):
        super().__init__(bus, "/org/qor/dde")
        self.bus = bus
        self.loop = loop
        self.items = {}
        self.conversations = {}
        self.count = 0

    @dbus.service.method(SERVER_IFACE, in_signature="", out_signature="as")
    def Topics(self):
        return ["System", "Data"]

    @dbus.service.method(SERVER_IFACE, in_signature="s", out_signature="o", sender_keyword="sender")
    def Connect(self, topic, sender=None):
        log("CONNECT", topic)
        if topic not in ("System", "Data"):
            raise dbus.DBusException("no such topic", name="org.qor.Dde.Error.UnknownTopic")
        self.count += 1
        path = "/org/qor/dde/conv/%d" % self.count
        self.conversations[path] = Conversation(self.bus, path, topic, sender, self)
        return dbus.ObjectPath(path)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    server = Server(bus, loop)
    # A table for the hot XlTable advise: 2 rows x 2 columns of floats 1.5 2 / 3 4.
    server.items[("tbl", "XlTable")] = bytes.fromhex(
        "100004000200020001002000000000000000f83f000000000000004000000000000008400000000000001040")
    # Answers that end early or hold a string longer than its record: floats (1, 2, 3) and a
    # stray byte; a float 1 and a record claiming 16 bytes with 8 present; the string "hi"
    # and a string claiming 5 bytes with 3 left in its record.
    def record(kind, data, size=None):
        return struct.pack("<HH", kind, len(data) if size is None else size) + data

    table = record(0x10, struct.pack("<HH", 2, 2))
    server.items[("stray", "XlTable")] = table + record(1, struct.pack("<3d", 1, 2, 3)) + b"\0"
    server.items[("cut", "XlTable")] = table + record(1, struct.pack("<d", 1)) + record(1, struct.pack("<d", 1), 16)
    server.items[("cutstring", "XlTable")] = table + record(2, b"\2hi") + record(2, b"\5abc")
    name = dbus.service.BusName("org.qor.dde.Peer", bus, do_not_queue=True)
    log("READY")
    loop.run()
    del name
    log("END")


if __name__ == "__main__":
    sys.exit(main())
