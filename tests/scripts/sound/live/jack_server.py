#!/usr/bin/python3
"""Runs a command beside a JACK server with the dummy backend (48 kHz, 256-frame periods).

Usage: jack_server.py --run COMMAND...
The server gets a name of its own (JACK_DEFAULT_SERVER), so that parallel runs do not meet. The
names come from a small pool shared with the unit tests' servers (tests/sound/JackServer.h), each
held through a lock on a file of its own while its holder or its server lives: jackd keeps 8
server entries for the whole machine and reclaims a dead server's entry only for a server of the
same name, so servers killed outright under names never used again would leave no room for any.
JACK_NO_START_SERVER keeps clients from starting another, and JACK_NO_AUDIO_RESERVATION keeps the
server from asking the session bus for sound cards it does not use. Ends with the command's status, or
77 when no server could be started.

The server never outlives this wrapper: a wrapper ended by SIGTERM, SIGINT or SIGHUP stops it and
waits for it, and one killed outright takes it down through the kernel's parent-death signal.
"""
import ctypes
import fcntl
import os
import signal
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1
# Loaded here: the forked child before exec should only call into it.
libc = ctypes.CDLL(None, use_errno=True)


def end_with_parent(parent):
    """In the server's process before it starts: SIGTERM to it when the wrapper dies."""
    if libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0) != 0:
        os._exit(127)
    # The wrapper may have died before the signal was asked for.
    if os.getppid() != parent:
        os._exit(0)


NAME_POOL = 4  # as in tests/sound/JackServer.h


def take_name():
    """The first name of the pool that no live test or server holds, and its lock's descriptor;
    waits up to a minute for one."""
    for _ in range(600):
        for k in range(NAME_POOL):
            fd = os.open("/tmp/qor-jack-%d.lock" % k, os.O_RDWR | os.O_CREAT, 0o666)
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return "qor-jack-%d" % k, fd
            except OSError:
                os.close(fd)
        time.sleep(0.1)
    return None, -1


def leave(signum, frame):
    raise SystemExit(128 + signum)


def main():
    if len(sys.argv) < 3 or sys.argv[1] != "--run":
        print(__doc__, file=sys.stderr)
        return 2
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, leave)
    name, lock = take_name()
    if name is None:
        print("FAIL: no JACK server name is free", file=sys.stderr)
        return 77
    env = dict(os.environ, JACK_DEFAULT_SERVER=name, JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1")
    parent = os.getpid()
    server = subprocess.Popen(
        # A long client time-out: on a loaded machine the server must not drop a client whose
        # process callback was scheduled late.
        ["jackd", "-n", name, "--no-realtime", "-t", "10000", "-d", "dummy", "-r", "48000", "-p", "256"],
        # The server holds the name's lock too, for as long as it lives.
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(lock,),
        preexec_fn=lambda: end_with_parent(parent))
    try:
        ready = subprocess.run(["jack_wait", "-s", name, "-w", "-t", "10"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if not ready:
            print("FAIL: no JACK server", file=sys.stderr)
            return 77
        return subprocess.run(sys.argv[2:], env=env).returncode
    finally:
        # No second signal may cut the server's stop short.
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, signal.SIG_IGN)
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
