"""The DCOM item against a python3-dbus automation server, inside a private session bus:

    dbus-run-session -- /usr/bin/python3 dcom_test.py QOR-PROGRAM

dcom.qor drives dcom_server.py; this script then checks what arrived at the server (its
record), the prompt texts in the program's output, and a program without a session bus.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL: " + what, flush=True)


def run_qor(qor, script, env=None):
    env = dict(env or os.environ, QT_QPA_PLATFORM="offscreen", QOR_MSGBOX_ANSWER="")
    proc = subprocess.run([qor, "-platform", "offscreen", os.path.join(HERE, script)], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, env=env, timeout=90)
    print(proc.stdout, flush=True)
    return proc


def main():
    qor = sys.argv[1]
    record = os.path.join(tempfile.mkdtemp(), "calls.json")
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "dcom_server.py"), record])
    bus = dbus.SessionBus()
    deadline = time.time() + 20
    while not bus.name_has_owner("org.qor.test.Automation") and time.time() < deadline:
        time.sleep(0.05)
    check(bus.name_has_owner("org.qor.test.Automation"), "the server is on the bus")

    proc = run_qor(qor, "dcom.qor")
    check(proc.returncode == 0, "exit status %s" % proc.returncode)
    check("PASS:" in proc.stdout and not any(line.startswith("FAIL") for line in proc.stdout.splitlines()),
          "the script passes")
    check("Error creating ShellDCOM org.qor.test.Nobody" in proc.stdout, "an unknown ProgID is shown")

    with open(record) as f:
        calls = json.load(f)
    sets = {c[1]: c[2] for c in calls if c[0] == "SetSymbol"}
    check(sets.get("pair") == ["aad", [[float(r) for r in range(10)], [r * 0.5 for r in range(10)]]],
          "a table of 10 entries with count 2 goes as 2 x 10 doubles: %s" % sets.get("pair"))
    check(sets.get("column") == ["ad", [float(r) for r in range(10)]], "one column as a vector")
    check(sets.get("c") == ["d", 3.5], "/C 3.5 is a double: %s" % sets.get("c"))
    check(sets.get("s") == ["s", "abc"], "/C abc is a text: %s" % sets.get("s"))
    check(sets.get("var") == ["d", 1.25], "a variable's number: %s" % sets.get("var"))
    check(sets.get("port") == ["ad", [1.0, 1.0, 1.0]], "a VALUE item's vector: %s" % sets.get("port"))
    check(["Two", "second", "first"] in calls, "the first text reaches the last parameter")
    check(["Scale", "gain", ["d", 2.5]] in calls, "a number parameter receives the converted text")
    check(not any(c[0] == "Scale" and c[1] == "loss" for c in calls), "a text that is no number is not sent")
    server.terminate()
    server.wait(10)

    # Without a session bus.
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus")
    proc = run_qor(qor, "dcom_nobus.qor", env)
    check(proc.returncode == 0, "without a bus: exit status %s" % proc.returncode)
    check("Error initializing COM library" in proc.stdout, "without a bus the library error is shown")
    check("PASS:" in proc.stdout, "without a bus the script passes")
    return 1 if FAILURES else 0


sys.exit(main())
