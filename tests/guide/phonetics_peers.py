#!/usr/bin/python3
"""Checks the guide's phonetics chapter against its peers: runs the chapter's script in a
scratch folder, then compares what it printed and wrote with Praat (RMS, the F0 track of the
atom and of the built-in, frame by frame at the times the chapter states), numpy (the
long-term spectrum's strongest bin), SciPy (the low-pass filtered WAVE file), the synthesis
values (the formants) and the PDF's own text (the axis titles).

Usage: phonetics_peers.py QOR SNIPPET SCRATCH
"""
import os
import re
import shutil
import subprocess
import sys

import numpy as np
from scipy.io import wavfile
from scipy.signal import butter, lfilter

# Praat is run as the pitch tests run it: a script whose "# name" lines open sections of numbers.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "dsp"))
from pitch_praat import praat  # noqa: E402

FAILED = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        FAILED.append(what)


def main():
    qor, snippet, scratch = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    run = subprocess.run([qor, "-platform", "offscreen", snippet], cwd=scratch, capture_output=True, text=True,
                         timeout=100, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    out = run.stdout
    print(out[out.find("voice.wav:"):])
    check(run.returncode == 0, "the chapter's script ends with status 0")
    wav = os.path.join(scratch, "voice.wav")
    rate, x = wavfile.read(wav)
    x = x.astype(np.float64) / 32768

    # Praat: RMS, and To Pitch (ac) with the chapter's settings; its frames lie at 0.02 s +
    # i * 0.01 s on this 0.8 s sound.
    sections = praat(f"""s = Read from file: "{wav}"
rms = Get root-mean-square: 0, 0
writeInfoLine: "# rms"
appendInfoLine: fixed$ (rms, 9)
p = To Pitch (ac): 0.01, 75, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 600
n = Get number of frames
appendInfoLine: "# pitch"
for i to n
  t = Get time from frame number: i
  f = Get value in frame: i, "Hertz"
  if f = undefined
    f = 0
  endif
  appendInfoLine: fixed$ (t, 6), " ", fixed$ (f, 6)
endfor
""", scratch)
    rms = float(re.search(r"^RMS (\S+),", out, re.M).group(1))
    peer_rms = float(sections["rms"][0, 0])
    check(abs(rms - peer_rms) <= 1e-6, "RMS %.6f as Praat's Get root-mean-square %.9f" % (rms, peer_rms))
    check(abs(rms - np.sqrt(np.mean(x * x))) <= 1e-6, "RMS as numpy's")
    peer = {round(float(t), 3): float(f) for t, f in sections["pitch"]}

    # pitch.txt: time k * 0.01 s, the atom's frame k, the built-in's frame k - 2.
    track = np.loadtxt(os.path.join(scratch, "pitch.txt"))
    for column, name in ((1, "atom"), (2, "built-in")):
        matched = agree = 0
        differences = []
        for row in track:
            t = round(row[0], 3)
            if t not in peer:
                continue
            matched += 1
            ours, theirs = row[column], peer[t]
            agree += (ours > 0) == (theirs > 0)
            if ours > 0 and theirs > 0:
                differences.append(abs(ours - theirs))
        check(matched == len(peer), "%s: every Praat frame has ours at its time (%d of %d)" % (name, matched, len(peer)))
        check(agree == matched, "%s: voicing as Praat's in every frame (%d of %d)" % (name, agree, matched))
        check(len(differences) >= 55, "%s: voiced in 55 frames or more (%d)" % (name, len(differences)))
        # Praat refines a peak by sinc interpolation, F0AC by a parabola: a few hundredths of
        # a hertz apart, a little more where the formants glide.
        if differences:
            check(max(differences) <= 0.2, "%s: within 0.2 Hz of Praat's (largest %.4f)" % (name, max(differences)))
            check(np.percentile(differences, 90) <= 0.05,
                  "%s: within 0.05 Hz in 9 frames of 10 (%.4f)" % (name, np.percentile(differences, 90)))

    # The long-term spectrum: 25 Hann-windowed frames of 512 samples, their power averaged.
    frames = x[:25 * 512].reshape(25, 512) * np.hanning(514)[1:-1]
    ltas = np.mean(np.abs(np.fft.rfft(frames, axis=1)) ** 2, axis=0)
    strongest = float(re.search(r"strongest at (\S+) Hz", out).group(1))
    check(abs(strongest - np.argmax(ltas) * rate / 512) <= rate / 512,
          "the strongest bin %g Hz as numpy's %g Hz (within a bin)" % (strongest, np.argmax(ltas) * rate / 512))

    # Formants by linear prediction: within 10 % (F1) and 5 % (F2, F3) of the synthesis.
    for vowel, formants in (("a", (700, 1220, 2600)), ("i", (300, 2300, 3000))):
        found = re.search(r"^%s: F1 (\d+) Hz, F2 (\d+) Hz, F3 (\d+) Hz" % vowel, out, re.M)
        check(found is not None, "formants of [%s] printed" % vowel)
        if found:
            for i, (value, target, tol) in enumerate(zip(map(float, found.groups()), formants, (0.1, 0.05, 0.05))):
                check(abs(value - target) <= tol * target, "[%s] F%d %g Hz near %d Hz" % (vowel, i + 1, value, target))

    # The low-pass: SciPy's 4th-order Butterworth at 1 kHz on the same samples, within one
    # 16-bit step.
    low_rate, low = wavfile.read(os.path.join(scratch, "low.wav"))
    b, a = butter(4, 1000 / (rate / 2))
    expected = np.clip(np.round(lfilter(b, a, x) * 32768), -32768, 32767)
    worst = int(np.max(np.abs(low.astype(np.int64) - expected.astype(np.int64))))
    check(low_rate == rate and len(low) == len(x), "low.wav has the recording's rate and length")
    check(worst <= 1, "low.wav within one 16-bit step of SciPy's Butterworth (%d)" % worst)

    # The figure: the PDF holds the display with one title per axis.
    pdf = os.path.join(scratch, "voice.pdf")
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout if os.path.exists(pdf) else ""
    for title, count in (("Time (s)", 2), ("Frequency (Hz)", 1), ("F0 (Hz)", 1)):
        check(text.count(title) == count, "voice.pdf has %r %d times (got %d)" % (title, count, text.count(title)))
    check(os.path.exists(os.path.join(scratch, "voice.png")), "voice.png written")

    if FAILED:
        print("%d checks failed" % len(FAILED))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
