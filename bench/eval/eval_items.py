#!/usr/bin/python3
# q := EVAL Sqrt(x?*x + y?*y) through the real program, with x and y VALUE items and with x
# and y one-field tables (q a VALUE item), against numpy's np.sqrt(x*x + y*y) on the same
# data in the same run. The script times its own loop of REPS evaluations with TSET and
# TGET /M after one evaluation outside the loop, so start-up, loading and filling the operands
# stay out of the figure; numpy runs the same REPS evaluations, each making its result anew.
# Both figures are the mean per evaluation of the best of three runs. A 10-element
# evaluation is timed the same way (10,000 times) to show the cost of a short expression.
#   bench/eval/eval_items.py [path/to/qor] [reps]
import os
import re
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
q := EVAL Sqrt(x?*x + y?*y)
#i := 0
TSET
WHILE $#i < {count}
  q := EVAL Sqrt(x?*x + y?*y)
  #i := INT $#i + 1
END
#ms := TGET /M
WRITELOG 'rows $(EVAL Rows(x)) $(EVAL Rows(q)) sum $(EVAL Sum(q)) ms $#ms'
"""


def run_script(kind, n, count):
    """Milliseconds per evaluation measured by the script itself, best of three runs."""
    text = SCRIPT.format(setup=SETUP[kind].format(n=n), count=count)
    with tempfile.NamedTemporaryFile("w", suffix=".qor", delete=False) as f:
        f.write(text)
        path = f.name
    try:
        best = None
        for _ in range(3):
            out = subprocess.run([QOR, "-platform", "offscreen", path], capture_output=True, text=True,
                                 env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), check=False)
            found = re.search(rf"rows {n} {n} sum \S+ ms (\d+)", out.stdout + out.stderr)
            if not found:
                sys.exit(f"{kind} n={n}: the script did not run to its end:\n{out.stdout[-2000:]}{out.stderr[-2000:]}")
            ms = int(found.group(1)) / count
            best = ms if best is None else min(best, ms)
        return best
    finally:
        os.unlink(path)


def numpy_ms(n, count):
    x = np.arange(n) * 0.001
    y = 1 + np.arange(n) * 0.002
    best = None
    for _ in range(3):
        start = time.perf_counter()
        for _ in range(count):
            q = np.sqrt(x * x + y * y)
        ms = (time.perf_counter() - start) / count * 1e3
        best = ms if best is None else min(best, ms)
    del q
    return best


with open("/proc/loadavg") as f:
    print(f"load average {f.read().split()[0]}, {REPS} evaluations per run, best of 3")
for n, count in ((10, 10000), (1000000, REPS), (10000000, max(2, REPS // 4))):
    peer = numpy_ms(n, count)
    print(f"n={n:>9}  numpy np.sqrt(x*x + y*y): {peer:9.4f} ms")
    for kind in ("value", "table"):
        ms = run_script(kind, n, count)
        print(f"n={n:>9}  QOR x, y {kind:5} items, q a VALUE item: {ms:9.4f} ms ({ms / peer:6.2f}x numpy)")
