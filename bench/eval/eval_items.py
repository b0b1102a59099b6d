#!/usr/bin/python3
# q := EVAL Sqrt(x?*x + y?*y) through the real program, with x and y VALUE items and with x
# and y one-field tables (q a VALUE item), against numpy's np.sqrt(x*x + y*y) on the same
# data in the same run. The program's time per evaluation is the difference between a run of
# REPS + 1 evaluations and a run of one, divided by REPS, so that start-up, loading and filling
# the operands drop out; best of three runs each.
#   bench/eval/eval_items.py [path/to/qor] [reps]
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
QOR = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "bin", "qor")
REPS = int(sys.argv[2]) if len(sys.argv) > 2 else 20

SETUP = {
    "value": "NEW VALUE x\nNEW VALUE y\nx := EVAL Fill({n}, 0, 0.001)\ny := EVAL Fill({n}, 1, 0.002)\n",
    "table": "NEW TABLE x 1 v /P\nNEW TABLE y 1 v /P\nx := EVAL Fill({n}, 0, 0.001)\n"
    "y := EVAL Fill({n}, 1, 0.002)\n",
}

SCRIPT = """[MACRO main]
{setup}NEW VALUE q
#i := 0
WHILE $#i < {count}
  q := EVAL Sqrt(x?*x + y?*y)
  #i := INT $#i + 1
END
WRITELOG 'rows $(EVAL Rows(x)) $(EVAL Rows(q)) sum $(EVAL Sum(q))'
"""


def run_script(kind, n, count):
    text = SCRIPT.format(setup=SETUP[kind].format(n=n), count=count)
    with tempfile.NamedTemporaryFile("w", suffix=".qor", delete=False) as f:
        f.write(text)
        path = f.name
    try:
        best = None
        for _ in range(3):
            start = time.perf_counter()
            out = subprocess.run([QOR, "-platform", "offscreen", path], capture_output=True, text=True,
                                 env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), check=False)
            elapsed = time.perf_counter() - start
            if f"rows {n} {n}" not in out.stdout + out.stderr:
                sys.exit(f"{kind} n={n}: the script did not run to its end:\n{out.stdout[-2000:]}{out.stderr[-2000:]}")
            best = elapsed if best is None else min(best, elapsed)
        return best
    finally:
        os.unlink(path)


def numpy_ms(n):
    x = np.arange(n) * 0.001
    y = 1 + np.arange(n) * 0.002
    times = []
    for _ in range(REPS):
        start = time.perf_counter()
        q = np.sqrt(x * x + y * y)
        times.append(time.perf_counter() - start)
    del q
    return min(times) * 1e3


for n in (1000000, 10000000):
    peer = numpy_ms(n)
    print(f"n={n:>9}  numpy np.sqrt(x*x + y*y): {peer:8.2f} ms")
    for kind in ("value", "table"):
        ms = (run_script(kind, n, REPS + 1) - run_script(kind, n, 1)) / REPS * 1e3
        print(f"n={n:>9}  QOR x, y {kind:5} items, q a VALUE item: {ms:8.2f} ms ({ms / peer:5.2f}x numpy)")
