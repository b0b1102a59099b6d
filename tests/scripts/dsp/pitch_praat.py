#!/usr/bin/python3
"""Compares the pitch atoms' results, written by pitchpraat.qor, with Praat's on the same file.

    pitch_praat.py sound.wav folder

The folder holds f0.txt (the F0AC track, one frame per 10 ms from 0 s), marks.txt (PERIODS'
pulses: sample position, amplitude, marker) and local.txt, rap.txt, ppq5.txt (PERTURBATION's
jitter per stretch: first and last pulse position, measure). Praat runs on the sound and, for
the jitter, on the same pulse times. Exits 1 when an agreement fails; prints what it compared.
"""
import os
import subprocess
import sys

import numpy as np

FS = 16000
PITCH = 'To Pitch (ac): 0.01, 75, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 400'
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def praat(script, folder):
    path = os.path.join(folder, "compare.praat")
    with open(path, "w") as f:
        f.write(script)
    out = subprocess.run(["praat", "--run", path], capture_output=True, text=True, timeout=100)
    if out.returncode != 0:
        sys.exit("praat failed: " + out.stderr)
    sections, name = {}, None
    for line in out.stdout.splitlines():
        if line.startswith("#"):
            name = line[1:].strip()
            sections[name] = []
        elif line.strip():
            sections[name].append([float(v) if v != "--undefined--" else np.nan for v in line.split()])
    return {k: np.array(v) for k, v in sections.items()}


def stretches(marks):
    """(first row, last row) of every stretch of at least two pulses."""
    found, start = [], None
    for i, m in enumerate(marks[:, 2]):
        if m == 0:
            start = i
        elif m == 2 and start is not None:
            found.append((start, i))
            start = None
        elif m == 3:
            start = None
    return found


def main():
    wav, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    ours = np.loadtxt(os.path.join(folder, "f0.txt"), ndmin=1)
    marks = np.loadtxt(os.path.join(folder, "marks.txt"), ndmin=2)
    # Praat's sample k lies at (k + 0.5) / fs; ours at k / fs.
    times = (marks[:, 0] + 0.5) / FS
    runs = stretches(marks)
    # Praat's jitter of our stretches, on our pulse times.
    adds = "".join(f"Add point: {t:.9f}\n" for t in times)
    measures = ""
    for kind in ("local", "rap", "ppq5"):
        measures += f'appendInfoLine: "# {kind}"\n'
        for a, b in runs:
            t0, t1 = times[a] - 1e-6, times[b] + 1e-6
            measures += (f"selectObject: ours\nj = Get jitter ({kind}): {t0:.9f}, {t1:.9f}, 0.0001, 0.02, 1.3\n"
                         f'appendInfoLine: fixed$ (j, 12)\n')
    script = f"""sound = Read from file: "{wav}"
duration = Get total duration
pitch = {PITCH}
n = Get number of frames
writeInfoLine: "# pitch"
for i to n
  t = Get time from frame number: i
  f = Get value in frame: i, "Hertz"
  if f = undefined
    f = 0
  endif
  appendInfoLine: fixed$ (t, 6), " ", fixed$ (f, 6)
endfor
selectObject: sound, pitch
points = To PointProcess (cc)
n = Get number of points
appendInfoLine: "# points"
for i to n
  t = Get time from index: i
  appendInfoLine: fixed$ (t, 9)
endfor
ours = Create empty PointProcess: "ours", 0, duration
{adds}{measures}"""
    p = praat(script, folder)

    # F0AC: frames matched by time (our frame k at k * 10 ms + half a sample in Praat's time).
    track = p["pitch"]
    matched = agree = both = within1 = within5 = 0
    for k, f in enumerate(ours):
        t = 0.01 * k + 0.5 / FS
        near = np.nonzero(np.abs(track[:, 0] - t) <= 0.003)[0]
        if len(near) == 0:
            continue
        fp = track[near[0], 1]
        matched += 1
        agree += (f > 0) == (fp > 0)
        if f > 0 and fp > 0:
            both += 1
            within1 += abs(f - fp) <= 0.01 * fp
            within5 += abs(f - fp) <= 0.05 * fp
    print(f"F0AC: {matched} frames matched of Praat's {len(track)}, voicing agrees in {agree}, "
          f"both voiced {both}, within 1 % {within1}, within 5 % {within5}")
    check(matched >= len(track) - 2, "F0AC frames match Praat's by time")
    check(agree >= 0.95 * matched, "F0AC voicing agrees with Praat's in 95 % of the frames")
    check(both > matched / 4, "the sentence is voiced in a quarter of the frames at least")
    # Praat refines the lag by sinc interpolation, F0AC by a parabola: on speech a few frames
    # differ by a little more than 1 %, none by an octave.
    check(within1 >= 0.95 * both, "F0 within 1 % of Praat's in 95 % of the frames voiced in both")
    check(within5 == both, "F0 within 5 % of Praat's wherever both are voiced")

    # PERIODS: the mean period of each stretch of at least four periods against the mean of
    # Praat's intervals over the same span (Praat's points of its own voiced parts: intervals
    # across its unvoiced gaps are left out). PERIODS sets each step's lag range from the
    # period it found last, Praat from the pitch track: where the voice fades at the end of a
    # stretch PERIODS may follow the lengthening periods a little longer, so a stretch may
    # differ by a few per cent, while the typical stretch agrees within 1 %.
    points = p["points"].ravel()
    deviations = []
    for a, b in runs:
        if b - a < 4:
            continue
        mean = (times[b] - times[a]) / (b - a)
        inside = points[(points >= times[a] - mean / 4) & (points <= times[b] + mean / 4)]
        steps = np.diff(inside)
        steps = steps[steps < 1.5 * mean]
        if len(steps) < (b - a) // 2:
            print(f"  stretch {times[a]:.3f} ... {times[b]:.3f} s: Praat has {len(steps)} periods there")
            continue
        deviations.append(abs(mean - steps.mean()) / steps.mean())
        print(f"  stretch {times[a]:.3f} ... {times[b]:.3f} s: {b - a} periods of {1000 * mean:.3f} ms, "
              f"Praat {len(steps)} of {1000 * steps.mean():.3f} ms ({100 * deviations[-1]:.2f} %)")
    deviations = np.array(deviations)
    check(len(deviations) >= 5, "PERIODS: five stretches or more to compare")
    check(np.median(deviations) <= 0.01, "PERIODS: the median stretch's mean period within 1 % of Praat's")
    check(np.mean(deviations <= 0.01) >= 0.75, "PERIODS: three stretches in four within 1 % of Praat's")
    check(deviations.max() <= 0.1, "PERIODS: every stretch's mean period within 10 % of Praat's")

    # PERTURBATION: the same formulas as Praat's jitter (local), RAP and PPQ5 on the same pulse
    # times. Praat leaves out periods outside 0.1 ... 20 ms or more than 1.3 times their
    # neighbour; stretches holding such a period are compared only where they hold none.
    for kind, name in (("local", "jitter (local)"), ("rap", "RAP"), ("ppq5", "PPQ5")):
        rows = np.loadtxt(os.path.join(folder, kind + ".txt"), ndmin=2)
        reference = p[kind].ravel()
        usable = exact = 0
        for (a, b), value in zip(runs, reference):
            periods = np.diff(times[a:b + 1])
            ratio = np.maximum(periods[1:] / periods[:-1], periods[:-1] / periods[1:])
            if np.isnan(value) or periods.max() > 0.02 or (len(ratio) and ratio.max() > 1.3):
                continue
            hit = rows[rows[:, 0] == marks[a, 0]]
            if len(hit) == 0:
                continue
            usable += 1
            exact += abs(hit[0, 2] - value) <= 1e-6 * value + 1e-9
            if abs(hit[0, 2] - value) > 1e-6 * value + 1e-9:
                print(f"  {name} at {times[a]:.3f} s: {hit[0, 2]:.9f}, Praat {value:.9f}")
        print(f"{name}: {usable} stretches within Praat's period limits, {exact} agree")
        check(usable >= 3, f"{name}: three stretches or more to compare")
        check(exact == usable, f"{name}: PERTURBATION equals Praat's on every such stretch")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
