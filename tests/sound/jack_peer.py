#!/usr/bin/python3
"""A JACK peer for the driver host's tests.

  jack_peer.py record SERVER PORT SECONDS REFERENCE.wav
      Connects PORT (an output such as "qor:out_1") to its input as soon as PORT exists,
      records SECONDS from then on, and prints "corr C overlap N": the normalised
      correlation of the recording with the reference at the best lag, over N frames.
  jack_peer.py play SERVER PORT FREQ AMPLITUDE
      Plays a sine into PORT (an input such as "qor:in_1") as soon as it exists, until
      stopped (at most 60 s).
  jack_peer.py slow SERVER SECONDS
      Takes SECONDS over every period, until stopped (at most 60 s): a synchronous server,
      which waits for it, then runs its periods late, as the audio thread of a busy machine.
Prints "ready" once its own client runs.
"""
import re
import signal as signals
import sys
import threading
import time

import jack
import numpy as np
from scipy import signal
from scipy.io import wavfile


def wait_for_port(client, pattern, is_output, limit=30.0):
    regex = re.compile(pattern)
    end = time.monotonic() + limit
    while time.monotonic() < end:
        for port in client.get_ports(is_audio=True, is_output=is_output, is_input=not is_output):
            if regex.fullmatch(port.name):
                return port
        time.sleep(0.001)
    return None


def connect(client, source, target, limit=30.0):
    """Connects as soon as the owner of the ports is active (true when done)."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        try:
            client.connect(source, target)
            return True
        except jack.JackError:
            time.sleep(0.001)
    return False


def record(server, pattern, seconds, reference):
    client = jack.Client("qor-peer", servername=server, no_start_server=True)
    port = client.inports.register("in")
    total = int(seconds * client.samplerate)
    buffer = np.zeros(total, dtype=np.float32)
    state = {"at": -1}
    done = threading.Event()

    @client.set_process_callback
    def process(frames):
        at = state["at"]
        if at < 0 or at >= total:
            return
        n = min(frames, total - at)
        buffer[at:at + n] = port.get_array()[:n]
        state["at"] = at + n
        if at + n >= total:
            done.set()

    client.activate()
    print("ready", flush=True)
    source = wait_for_port(client, pattern, True)
    if source is None:
        print("no port", flush=True)
        return 1
    if not connect(client, source, port):
        print("no connection", flush=True)
        return 1
    state["at"] = 0
    done.wait(seconds + 20)
    client.deactivate()
    client.close()
    _, ref = wavfile.read(reference)
    ref = ref.astype(np.float64) / 32768.0
    got = buffer.astype(np.float64)
    # The best lag of the reference in the recording (the peer may connect a few periods
    # after playback started, so the reference may also begin before the recording).
    full = signal.correlate(got, ref, mode="full", method="fft")
    lag = int(np.argmax(np.abs(full))) - (len(ref) - 1)
    if lag >= 0:
        a, b = got[lag:lag + len(ref)], ref[:len(got) - lag]
    else:
        a, b = got[:len(ref) + lag], ref[-lag:]
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    corr = float(np.dot(a, b) / np.sqrt(np.dot(a, a) * np.dot(b, b))) if n else 0.0
    print(f"corr {corr:.6f} overlap {n}", flush=True)
    return 0


def play(server, pattern, freq, amplitude):
    client = jack.Client("qor-peer", servername=server, no_start_server=True)
    port = client.outports.register("out")
    rate = client.samplerate
    state = {"phase": 0}

    @client.set_process_callback
    def process(frames):
        n = np.arange(state["phase"], state["phase"] + frames)
        port.get_array()[:] = (amplitude * np.sin(2 * np.pi * freq * n / rate)).astype(np.float32)
        state["phase"] += frames

    # Stopped by SIGTERM: the client leaves the server cleanly, so that the server does not
    # wait for it when it is stopped itself.
    stop = threading.Event()
    signals.signal(signals.SIGTERM, lambda *_: stop.set())
    client.activate()
    print("ready", flush=True)
    target = wait_for_port(client, pattern, False)
    if target is not None:
        connect(client, port, target)
    stop.wait(60)
    client.deactivate()
    client.close()
    return 0


def slow(server, seconds):
    client = jack.Client("qor-slow-peer", servername=server, no_start_server=True)

    @client.set_process_callback
    def process(frames):
        time.sleep(seconds)

    stop = threading.Event()
    signals.signal(signals.SIGTERM, lambda *_: stop.set())
    client.activate()
    print("ready", flush=True)
    stop.wait(60)
    client.deactivate()
    client.close()
    return 0


def main(argv):
    if argv[1] == "record":
        return record(argv[2], argv[3], float(argv[4]), argv[5])
    if argv[1] == "slow":
        return slow(argv[2], float(argv[3]))
    return play(argv[2], argv[3], float(argv[4]), float(argv[5]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
