"""DDE over the session bus, end to end. Run inside a private bus:

    dbus-run-session -- /usr/bin/python3 dde_bus_test.py CASE QOR-PROGRAM

CASE "system": a GDBus client (gdbus and Gio) asks the program's System items in both text
formats, pokes and advises, and executes "hello" on the topic QOR.
CASE "peer": the script ddeconv_peer.qor drives peer.py, a python3-dbus service.
CASE "twoqor": two QOR programs talk to each other.
CASE "wild": a QOR program without a bus name of its own connects without a service name
to peer.py and to the other QOR program, by the topics each offers.
"""
import os
import subprocess
import sys
import time

from gi.repository import Gio, GLib

HERE = os.path.dirname(os.path.abspath(__file__))
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL: " + what, flush=True)


def start_qor(qor, script):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QOR_MSGBOX_ANSWER="")
    return subprocess.Popen([qor, "-platform", "offscreen", os.path.join(HERE, script)], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, env=env)


def finish_qor(proc, what):
    try:
        out, _ = proc.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, _ = proc.communicate()
        check(False, what + ": did not end")
    print(out, flush=True)
    check(proc.returncode == 0, "%s: exit status %s" % (what, proc.returncode))
    check("PASS:" in out and not any(line.startswith("FAIL") for line in out.splitlines()),
          what + ": the script passes")
    return out


def start_peer():
    """peer.py, once it serves org.qor.dde.Peer."""
    peer = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "peer.py")], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    check(peer.stdout.readline().strip() == "READY", "the peer starts")
    return peer


def finish_peer(peer):
    """The lines peer.py wrote until it quit."""
    try:
        log, _ = peer.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        peer.kill()
        log, _ = peer.communicate()
        check(False, "the peer did not quit")
    print(log, flush=True)
    return log.splitlines()


def new_connection():
    address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def wait_for_name(conn, name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        reply = conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", GLib.Variant("(s)", (name,)), None, 0, 1000, None)
        if reply.unpack()[0]:
            return True
        time.sleep(0.05)
    return False


class Client:
    """One GDBus connection talking to the DDE server of a bus name."""

    def __init__(self, name="org.qor.dde.QOR"):
        self.conn = new_connection()
        self.name = name
        self.advises = []

    def call(self, path, iface, method, args, reply_type=None):
        """The reply's values, or the D-Bus error name."""
        try:
            reply = self.conn.call_sync(self.name, path, iface, method, args,
                                        GLib.VariantType(reply_type) if reply_type else None, 0, 5000, None)
            return reply.unpack() if reply is not None else ()
        except GLib.Error as error:
            return Gio.DBusError.get_remote_error(error)

    def connect(self, topic):
        answer = self.call("/org/qor/dde", "org.qor.Dde.Server", "Connect", GLib.Variant("(s)", (topic,)), "(o)")
        return answer[0] if isinstance(answer, tuple) else answer

    def request(self, conv, item, fmt):
        answer = self.call(conv, "org.qor.Dde.Conversation", "Request", GLib.Variant("(ss)", (item, fmt)), "(ay)")
        return bytes(answer[0]) if isinstance(answer, tuple) else answer

    def poke(self, conv, item, fmt, data):
        return self.call(conv, "org.qor.Dde.Conversation", "Poke", GLib.Variant("(ssay)", (item, fmt, data)))

    def execute(self, conv, command):
        return self.call(conv, "org.qor.Dde.Conversation", "Execute", GLib.Variant("(s)", (command,)))

    def start_advise(self, conv, item, fmt, with_data):
        self.conn.signal_subscribe(None, "org.qor.Dde.Conversation", "Advise", conv, None, 0, self.on_advise)
        return self.call(conv, "org.qor.Dde.Conversation", "StartAdvise",
                         GLib.Variant("(ssb)", (item, fmt, with_data)))

    def on_advise(self, conn, sender, path, iface, member, params):
        topic, item, fmt, data, has_data = params.unpack()
        self.advises.append((topic, item, fmt, bytes(data), has_data))

    def pump(self, seconds):
        context = GLib.MainContext.default()
        deadline = time.time() + seconds
        while time.time() < deadline:
            while context.pending():
                context.iteration(False)
            time.sleep(0.01)


def utf16(text):
    return text.encode("utf-16-le") + b"\0\0"


def case_system(qor):
    proc = start_qor(qor, "dde_execute.qor")
    a = Client()
    check(wait_for_name(a.conn, "org.qor.dde.QOR"), "the program owns org.qor.dde.QOR")
    topics = subprocess.run(["gdbus", "call", "--session", "-d", "org.qor.dde.QOR", "-o", "/org/qor/dde",
                             "-m", "org.qor.Dde.Server.Topics"], capture_output=True, text=True)
    check(topics.stdout.strip() == "(['System', 'QOR'],)", "gdbus: Topics answers " + repr(topics.stdout))

    system = a.connect("System")
    check(isinstance(system, str) and system.startswith("/org/qor/dde/conv/"), "Connect System: " + repr(system))
    items = "TopicItemList\tFormats\tTopics\tSysItems"
    cases = [
        (system, "Topics", "TEXT", b"System\tQOR\0"),
        (system, "Topics", "UNICODETEXT", utf16("System\tQOR")),
        (system, "SysItems", "TEXT", items.encode() + b"\0"),
        (system, "SysItems", "UNICODETEXT", utf16(items)),
        (system, "TopicItemList", "TEXT", items.encode() + b"\0"),
        (system, "Formats", "TEXT", b"TEXT\tUNICODETEXT\0"),
        (system, "Formats", "UNICODETEXT", utf16("TEXT\tUNICODETEXT")),
        (system, "Topics", "CSV", b""),
    ]
    qor_topic = a.connect("QOR")
    cases += [
        (qor_topic, "TopicItemList", "TEXT", items.encode() + b"\0"),
        (qor_topic, "CommandList", "TEXT", b"OPEN\0"),
        (qor_topic, "commandlist", "UNICODETEXT", utf16("OPEN")),
        (qor_topic, "SysItems", "TEXT", "org.qor.Dde.Error.NotProcessed"),
    ]
    for conv, item, fmt, expected in cases:
        got = a.request(conv, item, fmt)
        check(got == expected, "Request %s %s: %r, expected %r" % (item, fmt, got, expected))
    check(a.connect("Nope") == "org.qor.Dde.Error.UnknownTopic", "Connect to an unknown topic is refused")

    # Only the peer that opened a conversation may use it.
    b = Client()
    check(b.request(qor_topic, "CommandList", "TEXT") == "org.qor.Dde.Error.AccessDenied",
          "another peer cannot use the conversation")

    # A poke from our own client conversation posts no advise; one from another program does.
    check(a.start_advise(qor_topic, "CommandList", "TEXT", True) == (), "StartAdvise CommandList")
    check(a.execute(qor_topic, "go") == (), "Execute go")
    deadline = time.time() + 10
    while time.time() < deadline and a.request(qor_topic, "CommandList", "TEXT") != b"from self\0":
        a.pump(0.05)
    check(a.request(qor_topic, "CommandList", "TEXT") == b"from self\0", "the program poked its own item")
    a.pump(0.3)
    check(a.advises == [], "a poke of the program's own conversation posts no advise: %r" % a.advises)
    b_conv = b.connect("QOR")
    check(b.poke(b_conv, "CommandList", "TEXT", b"OPEN b\0") == (), "Poke from another client")
    a.pump(0.5)
    check(a.advises == [("QOR", "CommandList", "TEXT", b"OPEN b\0", True)],
          "the poke of another client reaches the advise loop: %r" % a.advises)
    check(b.request(b_conv, "CommandList", "UNICODETEXT") == utf16("OPEN b"), "the poked value")

    check(a.execute(system, "hello") == "org.qor.Dde.Error.NotProcessed", "Execute on System is refused")
    check(a.execute(qor_topic, "hello") == (), "Execute hello on QOR")
    finish_qor(proc, "dde_execute.qor")


def case_peer(qor):
    peer = start_peer()
    proc = start_qor(qor, "ddeconv_peer.qor")
    finish_qor(proc, "ddeconv_peer.qor")
    lines = finish_peer(peer)
    expected = [
        "POKE greeting TEXT " + b"Hello\0".hex(),
        "POKE wide UNICODETEXT " + utf16("Wide text").hex(),
        "POKE sheet XlTable 100004000200020001002000000000000000f83f000000000000004000000000000008400000000000001040",
        "POKE sheet CSV " + b'"1.5","2"\r\n"3","4"\0'.hex(),
        "STARTADVISE tbl XlTable True",
        "STARTADVISE greeting TEXT False",
        "REQUEST sheet XlTable",
        "EXECUTE do it",
        "STOPADVISE tbl XlTable",
        "STOPADVISE greeting TEXT",
        "EXECUTE quit",
        "END",
    ]
    for line in expected:
        check(line in lines, "the peer saw: " + line)
    check(not any(line.startswith("STARTADVISE greeting TEXT True") for line in lines),
          "a hot link without target never reaches the peer")


def case_twoqor(qor):
    server = start_qor(qor, "dde_twoqor_server.qor")
    conn = new_connection()
    check(wait_for_name(conn, "org.qor.dde.QOR"), "the first program owns org.qor.dde.QOR")
    client = start_qor(qor, "dde_twoqor_client.qor")
    out = finish_qor(client, "dde_twoqor_client.qor")
    check("DDE server is off: another program owns the bus name org.qor.dde.QOR" in out,
          "the second program says that its DDE server is off")
    finish_qor(server, "dde_twoqor_server.qor")


def case_wild(qor):
    peer = start_peer()
    server = start_qor(qor, "dde_twoqor_server.qor")
    conn = new_connection()
    check(wait_for_name(conn, "org.qor.dde.QOR"), "the first program owns org.qor.dde.QOR")
    client = start_qor(qor, "dde_wild_client.qor")
    finish_qor(client, "dde_wild_client.qor")
    finish_qor(server, "dde_twoqor_server.qor")
    lines = finish_peer(peer)
    check(lines.count("CONNECT Data") == 1 and lines.count("CONNECT System") == 1,
          "the peer took the conversations on Data and System")
    check("CONNECT QOR" not in lines and "CONNECT Nope" not in lines,
          "no connect for a topic the peer does not offer")


def main():
    case, qor = sys.argv[1], sys.argv[2]
    {"system": case_system, "peer": case_peer, "twoqor": case_twoqor, "wild": case_wild}[case](qor)
    if FAILURES:
        print("FAILED: %d checks" % len(FAILURES), flush=True)
        return 1
    print("PASS", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
