#!/usr/bin/env python3
"""Start-up cost of a conversion, against `true`, in one alternating run.

A conversion is mostly process start-up, so it is measured against the
cheapest process there is.  Runs of `true` and of paxlor alternate, so that
a noisy machine slows both alike; the script prints the median wall times
and their ratios, in stream mode (stdout a file) and in a pseudo-terminal.
Several binaries (say, before and after a change) alternate in the same
run.

    bench/startup.py [runs] [paxlor ...]      (default: 300 build/paxlor)
"""
import os
import pty
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
runs = int(sys.argv[1]) if len(sys.argv) > 1 else 300
binaries = [os.path.abspath(b) for b in sys.argv[2:]] or [os.path.join(here, "..", "build", "paxlor")]
true = shutil.which("true")
home = os.path.join(here, "..", "examples", "bbs")
node = tempfile.mkdtemp(prefix="paxlor-bench-")
env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")


def stream_run(argv):
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(argv, stdout=sink, stdin=subprocess.DEVNULL, cwd=node, env=env, check=False)
        return time.perf_counter() - start


def pty_run(argv):
    master, slave = pty.openpty()
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=node, env=env)
    os.close(slave)
    while True:
        try:
            if not os.read(master, 65536):
                break
        except OSError:
            break
    child.wait()
    elapsed = time.perf_counter() - start
    os.close(master)
    return elapsed


def measure(run):
    base, ours = [], [[] for _ in binaries]
    for _ in range(runs):
        base.append(run([true]))
        for times, binary in zip(ours, binaries):
            times.append(run([binary, home]))
    return statistics.median(base), [statistics.median(times) for times in ours]


for name, run in (("stream mode", stream_run), ("pseudo-terminal", pty_run)):
    base, ours = measure(run)
    for binary, median in zip(binaries, ours):
        print(f"{name:16} true {base * 1e3:7.3f} ms   {binary}: {median * 1e3:7.3f} ms   ratio {median / base:5.2f}")
shutil.rmtree(node, ignore_errors=True)
