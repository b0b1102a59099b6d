#!/usr/bin/python3
"""Runs one example of examples/ the way a user runs it and checks what it prints against
values computed here (closed forms, numpy, scipy, SoX, Praat), never against the program's
own output.

Usage: check_example.py NAME QOR EXAMPLES_DIR SCRATCH_DIR
Ends with 0 when every check holds; prints a line per check.
"""
import math
import os
import re
import subprocess
import sys

import numpy as np
from scipy.io import wavfile

FAILED = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        FAILED.append(what)


def near(got, expected, tol, what):
    check(abs(got - expected) <= tol, "%s: got %.9g, expected %.9g (within %g)" % (what, got, expected, tol))


def run(qor, script, args=(), env=None, status=0):
    """The example's standard output; its exit status must be the one given."""
    proc = subprocess.run([qor, "-platform", "offscreen", script, *args], capture_output=True, text=True,
                          timeout=100, env=env)
    print(proc.stdout)
    print(proc.stderr, file=sys.stderr)
    check(proc.returncode == status, "%s %s ends with status %d (got %d)" % (os.path.basename(script),
                                                                             " ".join(args), status, proc.returncode))
    return proc.stdout


def number(text, pattern):
    """The number matched by the group of pattern in text (NaN when it is missing)."""
    found = re.search(pattern, text, re.M)
    check(found is not None, "the output has /%s/" % pattern)
    return float(found.group(1)) if found else math.nan


# --- measure: duration, rate, channels, RMS and peak ------------------------------------------

def measure_output(out, channels):
    """rate, channel count, frames, duration and [(rms, peak)] per channel as printed."""
    rows = []
    for c in range(1, channels + 1):
        rows.append((number(out, r"^channel %d: RMS (\S+) " % c), number(out, r"^channel %d: .*peak (\S+) " % c)))
    return (number(out, r"^rate: (\S+) Hz"), number(out, r"^channels: (\S+)"), number(out, r"^frames: (\S+)"),
            number(out, r"^duration: (\S+) s"), rows)


def measure(qor, examples, scratch):
    script = os.path.join(examples, "measure.qor")
    # Its own file: a 440 Hz tone of amplitudes 0.5 and 0.25, 16 kHz, one second.
    out = run(qor, script, env=dict(os.environ, TMPDIR=scratch))
    rate, channels, frames, duration, rows = measure_output(out, 2)
    near(rate, 16000, 0, "its own file's rate")
    near(channels, 2, 0, "its own file's channels")
    near(duration, 1, 1e-9, "its own file's duration")
    for (rms, peak), a in zip(rows, (0.5, 0.25)):
        # A sine of amplitude A has the RMS A/sqrt(2); 16-bit rounding moves it by < 1e-4.
        near(rms, a / math.sqrt(2), 1e-4, "RMS of the sine of amplitude %g" % a)
        near(peak, a, 1e-4, "peak of the sine of amplitude %g" % a)

    # A file made here: three channels of 0.75 s at 11025 Hz, noise, a ramp and a square wave.
    rng = np.random.default_rng(5)
    n = 8269
    data = np.stack([rng.normal(0, 0.2, n).clip(-0.9, 0.9),
                     np.linspace(-0.3, 0.6, n),
                     np.where(np.arange(n) % 50 < 25, 0.4, -0.4)], axis=1)
    pcm = np.round(data * 32767).astype("<i2")
    path = os.path.join(scratch, "three.wav")
    wavfile.write(path, 11025, pcm)
    out = run(qor, script, [path])
    rate, channels, frames, duration, rows = measure_output(out, 3)
    near(rate, 11025, 0, "rate")
    near(channels, 3, 0, "channels")
    near(frames, n, 0, "frames")
    near(duration, n / 11025, 1e-9, "duration")
    x = pcm.astype(float) / 32768
    for c, (rms, peak) in enumerate(rows):
        near(rms, math.sqrt(np.mean(x[:, c] ** 2)), 1e-9, "RMS of channel %d (numpy)" % (c + 1))
        near(peak, np.max(np.abs(x[:, c])), 1e-9, "peak of channel %d (numpy)" % (c + 1))

    # A file that is not there: a message and status 1.
    out = run(qor, script, [os.path.join(scratch, "missing.wav")], status=1)
    check(re.search(r"^cannot open .*missing\.wav", out, re.M) is not None, "a missing file is named")


# --- tracks: pitch and formant tracks in a CSV table -------------------------------------------

def read_tracks(path):
    """The CSV table as rows of floats (None for an empty cell), after its header line."""
    lines = open(path).read().splitlines()
    check(lines[0] == "time,F0,F1,F2,F3", "the CSV header")
    return [[float(v) if v else None for v in line.split(",")] for line in lines[1:]]


def check_tracks(out, csv, f0, formants, what):
    rows = read_tracks(csv)
    check(len(rows) == number(out, r"^tracks: (\d+) frames"), what + ": a CSV row a frame")
    # Frames 10 ms apart.
    near(rows[1][0] - rows[0][0], 0.01, 1e-9, what + ": the frame step")
    voiced = [r for r in rows if r[1] and r[4] is not None]
    check(len(voiced) >= 0.8 * len(rows), what + ": F0 and F1-F3 in most frames")
    for name, column, value, tol in [("F0", 1, f0, 0.01)] + [("F%d" % (i + 1), i + 2, f, 0.05)
                                                                for i, f in enumerate(formants)]:
        mean = float(np.mean([r[column] for r in voiced]))
        near(mean, value, tol * value, "%s: the CSV's mean %s against the synthesis" % (what, name))
        near(number(out, r"^mean %s: (\S+) Hz" % name), mean, 0.01 * value, "%s: the printed mean %s" % (what, name))
    # Every voiced frame's F0 within 2 % of the synthesised one (no octave jumps).
    check(all(abs(r[1] - f0) <= 0.02 * f0 for r in voiced), what + ": F0 in every voiced frame")


def tracks(qor, examples, scratch):
    script = os.path.join(examples, "tracks.qor")
    # Its own vowel: the Klatt synthesiser with F0 120 Hz and formants 700, 1220, 2600 Hz.
    out = run(qor, script, env=dict(os.environ, TMPDIR=scratch))
    check_tracks(out, os.path.join(scratch, "qor-tracks.csv"), 120, (700, 1220, 2600), "its own vowel")

    # A vowel made here at 11025 Hz: a 110 Hz pulse train through three two-pole resonators at
    # 500, 1500 and 2500 Hz (bandwidths 60, 90, 120 Hz), 0.8 s, 16-bit.
    from scipy.signal import lfilter
    rate, f0 = 11025, 110.0
    n = int(0.8 * rate)
    x = np.zeros(n)
    x[np.arange(0, n, rate / f0).astype(int)] = 1.0
    for f, b in ((500, 60), (1500, 90), (2500, 120)):
        r = math.exp(-math.pi * b / rate)
        x = lfilter([1 - r], [1, -2 * r * math.cos(2 * math.pi * f / rate), r * r], x)
    # The glottal roll-off and the lip radiation, roughly: one pole at 0.9.
    x = lfilter([1], [1, -0.9], x)
    x = x / np.max(np.abs(x)) * 0.7
    path = os.path.join(scratch, "vowel.wav")
    wavfile.write(path, rate, np.round(x * 32767).astype("<i2"))
    csv = os.path.join(scratch, "vowel.csv")
    out = run(qor, script, [path, csv])
    check_tracks(out, csv, f0, (500, 1500, 2500), "a vowel made by scipy")


# --- spuchain: read, filter, analyse, write ---------------------------------------------------

def amplitude(x, rate, f):
    """The amplitude of the sinusoid of frequency f in x (least squares over whole periods)."""
    t = np.arange(len(x)) / rate
    basis = np.stack([np.sin(2 * np.pi * f * t), np.cos(2 * np.pi * f * t)], axis=1)
    coef = np.linalg.lstsq(basis, x, rcond=None)[0]
    return math.hypot(*coef)


def check_levels(out, y, what):
    """The printed block count and block RMS against the filtered file, 256 frames a block."""
    blocks = len(y) // 256
    near(number(out, r"^blocks: (\d+)"), blocks, 0, what + ": blocks")
    rms = np.sqrt(np.mean(y[:blocks * 256].reshape(blocks, 256) ** 2, axis=1))
    near(number(out, r"^block RMS: mean (\S+),"), float(np.mean(rms)), 1e-6, what + ": mean block RMS (numpy)")
    near(number(out, r"^block RMS: .*max (\S+)"), float(np.max(rms)), 1e-6, what + ": largest block RMS (numpy)")


def spuchain(qor, examples, scratch):
    script = os.path.join(examples, "spuchain.qor")
    # Its own input: 300 Hz (0.5) + 3 kHz (0.25) at 16 kHz; the 1 kHz low-pass keeps the first.
    out = run(qor, script, env=dict(os.environ, TMPDIR=scratch))
    rate, y = wavfile.read(os.path.join(scratch, "qor-lowpass.wav"))
    check(rate == 16000 and len(y) == 62 * 256, "its own: the output's rate and whole blocks")
    steady = y[512:].astype(float)
    near(amplitude(steady, rate, 300), 0.5, 0.005, "its own: the 300 Hz tone passes")
    check(amplitude(steady, rate, 3000) < 0.25 * 0.01, "its own: the 3 kHz tone is 40 dB down")
    check_levels(out, y.astype(float), "its own")

    # White noise at 8 kHz in two channels (the unit takes the first), 16-bit, 1.3 s.
    rng = np.random.default_rng(11)
    n = 10400
    x = rng.uniform(-0.5, 0.5, (n, 2))
    path = os.path.join(scratch, "noise.wav")
    wavfile.write(path, 8000, np.round(x * 32767).astype("<i2"))
    target = os.path.join(scratch, "noise-lowpass.wav")
    out = run(qor, script, [path, target])
    rate, y = wavfile.read(target)
    check(rate == 8000 and len(y) == n // 256 * 256, "noise: the output's rate and whole blocks")
    from scipy.signal import welch
    f, pin = welch(x[:len(y), 0], 8000, nperseg=512)
    _, pout = welch(y.astype(float), 8000, nperseg=512)
    gain = 10 * np.log10(pout / pin)
    near(float(np.mean(gain[(f > 100) & (f < 800)])), 0, 0.5, "noise: the pass band below 800 Hz (dB)")
    check(float(np.max(gain[f > 1400])) < -30, "noise: above 1.4 kHz at least 30 dB down (got %.1f dB)"
          % float(np.max(gain[f > 1400])))
    check_levels(out, y.astype(float), "noise")


# --- loudness: level, A-weighted level and loudness of a calibrated tone -----------------------

def a_weighting(f):
    """The A-weighting in dB at f Hz, by the analogue formula of IEC 61672-1."""
    f2 = f * f
    ra = 12194.0 ** 2 * f2 * f2 / ((f2 + 20.6 ** 2) * math.sqrt((f2 + 107.7 ** 2) * (f2 + 737.9 ** 2)) * (f2 + 12194.0 ** 2))
    return 20 * math.log10(ra) + 2.00


def check_loudness(out, freq, level, what, phon=None):
    near(number(out, r"^tone: (\S+) Hz"), freq, 0.002 * freq, what + ": the frequency")
    near(number(out, r"^level: (\S+) dB SPL"), level, 0.01, what + ": the level")
    near(number(out, r"^A-weighted level: (\S+) dB"), level + a_weighting(freq), 0.1,
         what + ": the A-weighted level (IEC 61672 formula)")
    got = number(out, r"^loudness level: (\S+) phon")
    if phon is not None:
        near(got, phon, 0.5, what + ": the loudness level")
    near(number(out, r"^loudness: (\S+) sone"), 2 ** ((got - 40) / 10), 1e-6, what + ": sone from phon")


def loudness(qor, examples, scratch):
    script = os.path.join(examples, "loudness.qor")
    # Its own: a 250 Hz tone 20 dB below a 94 dB calibrator. Below 1 kHz a tone sounds softer
    # than its level says: fewer phon than dB.
    out = run(qor, script, env=dict(os.environ, TMPDIR=scratch))
    check_loudness(out, 250, 74, "its own")
    check(number(out, r"^loudness level: (\S+) phon") < 74, "its own: 250 Hz at 74 dB is below 74 phon")

    # Files made here: a 1 kHz tone of amplitude 0.2 and a calibrator of amplitude 0.3 given as
    # 90 dB, at 44.1 kHz. At 1 kHz the loudness level in phon is the level in dB by definition.
    rate = 44100
    t = np.arange(rate) / rate
    paths = []
    for name, amp in (("tone1k.wav", 0.2), ("cal.wav", 0.3)):
        paths.append(os.path.join(scratch, name))
        wavfile.write(paths[-1], rate, np.round(amp * np.sin(2 * np.pi * 1000 * t) * 32767).astype("<i2"))
    level = 90 + 20 * math.log10(0.2 / 0.3)
    out = run(qor, script, paths + ["90"])
    check_loudness(out, 1000, level, "1 kHz", phon=level)


# --- audio: play and record through the JACK server the test runs beside ------------------------

def audio(qor, examples, scratch):
    script = os.path.join(examples, "audio.qor")
    target = os.path.join(scratch, "recording.wav")
    out = run(qor, script, [target])
    check(re.search(r"^devices: JACK", out, re.M) is not None, "the JACK devices chosen")
    # Half a second at 48 kHz each way.
    near(number(out, r"^played: (\d+) frames"), 24000, 0, "frames played")
    near(number(out, r"^recorded: (\d+) frames"), 24000, 0, "frames recorded")
    # SoX reads the file back.
    info = subprocess.run(["soxi", target], capture_output=True, text=True).stdout
    check(re.search(r"Sample Rate\s*:\s*48000", info) is not None, "SoX: 48 kHz")
    check(re.search(r"Duration\s*:.*= 24000 samples", info) is not None, "SoX: 24000 frames")
    rate, y = wavfile.read(target)
    near(number(out, r"^recording: .*RMS (\S+)"), math.sqrt(np.mean((y / 32768.0) ** 2)), 1e-4,
         "the printed RMS of the recording (numpy)")


# --- array: a microphone array locates a click -------------------------------------------------

def array(qor, examples, scratch):
    script = os.path.join(examples, "array.qor")
    # (arguments, the grid point the image must peak at): on the grid, at its corners, and off
    # the grid (the nearest point).
    cases = [((), (0.2, -0.1)), (("-0.3", "0.4"), (-0.3, 0.4)), (("0", "0"), (0.0, 0.0)),
             (("0.4", "-0.4"), (0.4, -0.4)), (("0.13", "0.27"), (0.1, 0.3))]
    for args, (x, y) in cases:
        out = run(qor, script, args)
        what = "a click at %s" % (" ".join(args) or "the default point")
        near(number(out, r"^image peak: .* x (\S+) m"), x, 1e-9, what + ": x of the peak")
        near(number(out, r"^image peak: .* y (\S+) m"), y, 1e-9, what + ": y of the peak")
        near(number(out, r"^image peak: point (\d+)"), round((y + 0.4) / 0.1) * 9 + round((x + 0.4) / 0.1), 0,
             what + ": the point's number (x runs fastest)")


# --- remote: driven over D-Bus by examples/remote_peer.py, fetching over HTTP --------------------

def remote(qor, examples, scratch):
    # The peer serves a 440 Hz tone of amplitude 0.5 and asks for its RMS and peak.
    proc = subprocess.run(["/usr/bin/python3", os.path.join(examples, "remote_peer.py"), qor], capture_output=True,
                          text=True, timeout=100)
    out = proc.stdout
    print(out)
    print(proc.stderr, file=sys.stderr)
    check(proc.returncode == 0, "remote_peer.py ends with status 0 (got %d)" % proc.returncode)
    near(number(out, r"^fetch: rms \S+fetched\.wav (\S+) peak"), 0.5 / math.sqrt(2), 1e-4,
         "the RMS of the fetched tone (A/sqrt 2)")
    near(number(out, r"^fetch: rms .* peak (\S+)$"), 0.5, 1e-4, "the peak of the fetched tone")
    check(re.search(r"^missing: error \S+missing\.wav: file not found$", out, re.M) is not None,
          "a file that is not there is answered with an error")
    check(re.search(r"^QOR ended with status 0$", out, re.M) is not None, "quit ends the program with 0")
    # Without a session bus the script says why and ends with status 1.
    env = {k: v for k, v in os.environ.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
    out = run(qor, os.path.join(examples, "remote.qor"), env=env, status=1)
    check(re.search(r"^no DDE server: ", out, re.M) is not None, "without a bus: the reason")


# --- spectrogram: a display with a spectrogram saved as a PNG ----------------------------------

def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as an array of rows x columns x (R, G, B)."""
    import struct
    import zlib
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is a PNG" % os.path.basename(path))
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", data[pos + 8:pos + 8 + n])
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    width, height, depth, colour, _, _, interlace = head
    check(depth == 8 and colour in (2, 6) and interlace == 0, "8-bit RGB(A), not interlaced")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows = np.zeros((height, stride), dtype=np.int64)
    prev = np.zeros(stride, dtype=np.int64)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = np.frombuffer(raw, np.uint8, stride, y * (stride + 1) + 1).astype(np.int64)
        if kind == 0:
            cur = line
        elif kind == 2:
            cur = (line + prev) & 255
        else:
            # Sub, average and Paeth depend on the bytes just decoded: byte by byte.
            cur = np.zeros(stride, dtype=np.int64)
            for i in range(stride):
                a = cur[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                if kind == 1:
                    pred = a
                elif kind == 3:
                    pred = (a + b) // 2
                else:
                    pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                    pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                cur[i] = (line[i] + pred) & 255
        rows[y] = cur
        prev = cur
    return rows.reshape(height, width, bpp)[:, :, :3]


def spectrogram_ridge(path, what):
    """The plot area of the picture (inside its frame: the lines crossing most of it) and, per
    column of the area but the last, the brightest row's height above the area's bottom as a fraction of its
    height, with that row's green level."""
    image = read_png(path)
    check(image.shape[:2] == (400, 600), what + ": the picture is 600 x 400 (got %d x %d)"
          % (image.shape[1], image.shape[0]))
    lit = image.sum(axis=2) > 150
    columns = [x for x in range(image.shape[1]) if lit[:, x].sum() > 0.6 * image.shape[0]]
    rows = [y for y in range(image.shape[0]) if lit[y, :].sum() > 0.6 * image.shape[1]]
    check(len(columns) >= 2 and len(rows) >= 2, what + ": a frame around the plot area")
    if len(columns) < 2 or len(rows) < 2:
        return np.zeros(0), np.zeros(0)
    left, right, top, bottom = columns[0] + 1, columns[-1] - 1, rows[0] + 1, rows[-1] - 1
    check(right - left > 300 and bottom - top > 250, what + ": the plot area fills most of the picture")
    # The default palette ends in a light green: the green channel is its brightness. The
    # frame's ticks reach into the area in grey (R = G = B): they do not count.
    area = image[top:bottom + 1, left:right + 1]
    grey = (area[:, :, 0] == area[:, :, 1]) & (area[:, :, 1] == area[:, :, 2])
    green = np.where(grey, 0, area[:, :, 1])
    # The last column is the last spectrum's position, which no later spectrum completes.
    green = green[:, :-1]
    peak = np.argmax(green, axis=0)
    height = (bottom - top - peak) / (bottom - top)
    return height, green.max(axis=0)


def spectrogram(qor, examples, scratch):
    script = os.path.join(examples, "spectrogram.qor")
    # Its own chirp: 500 Hz to 7500 Hz in one second at 16 kHz, 62 spectra of 256 frames; the
    # axis runs to 8000 Hz and 62 * 256 / 16000 s.
    out = run(qor, script, env=dict(os.environ, TMPDIR=scratch))
    near(number(out, r"^spectra: (\d+) of"), 62, 0, "its own chirp: the spectra")
    height, level = spectrogram_ridge(os.path.join(scratch, "qor-spectrogram.png"), "its own chirp")
    if len(height):
        t = (np.arange(len(height)) + 0.5) / (len(height) + 1) * (62 * 256 / 16000)
        expected = (500 + 7000 * t) / 8000
        error = float(np.max(np.abs(height - expected)))
        # A spectrum spans 16 ms (112 Hz of the sweep) and a bin 62.5 Hz: 250 Hz at most.
        check(error < 250 / 8000, "its own chirp: the ridge follows 500 + 7000 t Hz in every column "
              "(largest error %.0f Hz)" % (error * 8000))
        slope = float(np.polyfit(t, height * 8000, 1)[0])
        near(slope, 7000, 350, "its own chirp: the ridge rises 7000 Hz a second (fitted)")
        check(float(np.min(level)) >= 150, "its own chirp: the ridge is bright in every column")

    # A 3 kHz tone made here at 22050 Hz, 0.6 s: a bright row at 3000 / 11025 of the height.
    rate = 22050
    t = np.arange(int(0.6 * rate)) / rate
    path = os.path.join(scratch, "tone3k.wav")
    wavfile.write(path, rate, np.round(0.3 * np.sin(2 * np.pi * 3000 * t) * 32767).astype("<i2"))
    png = os.path.join(scratch, "tone3k.png")
    out = run(qor, script, [path, png])
    near(number(out, r"^spectra: (\d+) of"), len(t) // 256, 0, "the tone: the spectra")
    height, level = spectrogram_ridge(png, "the tone")
    if len(height):
        error = float(np.max(np.abs(height - 3000 / 11025)))
        check(error < 100 / 11025, "the tone: a row at 3000 Hz in every column (largest error %.0f Hz)"
              % (error * 11025))
        check(float(np.min(level)) >= 150, "the tone: the row is bright in every column")

    # A file that is not there: a message and status 1.
    out = run(qor, script, [os.path.join(scratch, "missing.wav")], status=1)
    check(re.search(r"^cannot open .*missing\.wav", out, re.M) is not None, "a missing file is named")


# --- dialogtable: a dialog's table list filled with measurements and read back -----------------

def dialogtable(qor, examples, scratch):
    import time
    script = os.path.join(examples, "dialogtable.qor")
    # Four tones of whole periods at 16 kHz: a sine of amplitude A has the RMS A/sqrt(2) and,
    # with a sample on every quarter period, the peak A.
    tones = [(250, 0.8), (500, 0.4), (1000, 0.2), (2000, 0.1)]
    for args in ((), ("1",)):
        start = time.monotonic()
        out = run(qor, script, args)
        what = "waiting %s s" % args[0] if args else "at once"
        if args:
            check(time.monotonic() - start >= 1, what + ": the dialog stays for the second given")
        near(number(out, r"^shown: (\d+) rows"), 4, 0, what + ": the table shown has four entries")
        near(number(out, r"^selected: row (-?\d+)"), 2, 0, what + ": the selection read back (the 1 kHz tone)")
        rows = re.findall(r"^row (\d+): (\S+) Hz, amplitude (\S+), RMS (\S+), peak (\S+), (\S+) dBFS$", out, re.M)
        check(len(rows) == 4, what + ": four rows printed")
        for (index, hz, amp, rms, peak, db), (f, a) in zip(rows, tones):
            row = "%s: row %s" % (what, index)
            near(float(hz), f, 0, row + ": the frequency")
            near(float(amp), a, 5e-4, row + ": the amplitude")
            near(float(rms), a / math.sqrt(2), 1e-6, row + ": RMS A/sqrt(2)")
            near(float(peak), a, 1e-6, row + ": peak A")
            near(float(db), 20 * math.log10(a / math.sqrt(2)), 1e-3, row + ": dBFS")


CASES = {
    "dialogtable": dialogtable,
    "spectrogram": spectrogram,
    "remote": remote,
    "array": array,
    "audio": audio,
    "loudness": loudness,
    "spuchain": spuchain,
    "measure": measure,
    "tracks": tracks,
}


def main():
    name, qor, examples, scratch = sys.argv[1:5]
    os.makedirs(scratch, exist_ok=True)
    CASES[name](qor, examples, scratch)
    if FAILED:
        print("FAIL: %d checks failed" % len(FAILED))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
