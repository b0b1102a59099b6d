#!/usr/bin/python3
"""Times whole processes of our program and a peer, taking turns, and keeps the best of each.

    alternate.py ROUNDS "our command" "peer command"

Each command runs through the shell; a command that fails stops the run. Prints one line:
the best seconds of ours, the best of the peer, and their ratio (ours / peer). The output of
each command's best run is left in $ALTERNATE_OUT.ours and $ALTERNATE_OUT.peer when
ALTERNATE_OUT is set, so that the calling script can read the figures the processes print.
"""
import os
import subprocess
import sys
import time


def run(command, keep, best):
    start = time.perf_counter()
    done = subprocess.run(command, shell=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.stderr.write(done.stdout.decode(errors="replace"))
        sys.exit(f"failed ({done.returncode}): {command}")
    if keep and seconds < best:
        with open(keep, "wb") as f:
            f.write(done.stdout)
    return seconds


rounds, ours, peer = int(sys.argv[1]), sys.argv[2], sys.argv[3]
out = os.environ.get("ALTERNATE_OUT")
best_ours = best_peer = float("inf")
for _ in range(rounds):
    best_ours = min(best_ours, run(ours, out and out + ".ours", best_ours))
    best_peer = min(best_peer, run(peer, out and out + ".peer", best_peer))
print(f"{best_ours:.4f} {best_peer:.4f} {best_ours / best_peer:.3f}")
