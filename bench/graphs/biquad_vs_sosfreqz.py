#!/usr/bin/python3
"""The parametric EQ curve against scipy.signal.sosfreqz, in one run.

Both evaluate the same eight sections (designed by the C++ program) on the
graph's 201-point grid: the C++ side as the graph does it (design, whole-grid
magnitude, sum and clip: BM_PeqCurveOnGrid), scipy its sosfreqz and the level
in dB. The two alternate for several rounds on the same (shared, noisy)
machine; the medians and their ratio are printed, with the largest difference
between the two curves in dB.

Needs Debian's scipy (apt-get install python3-scipy); run with Debian's
Python from the build folder:
  /usr/bin/python3 bench/graphs/biquad_vs_sosfreqz.py build/bench/graphs/graphs_biquad_bench
"""

import json
import statistics
import subprocess
import sys
import timeit

import numpy as np
from scipy import signal

ROUNDS = 7


def sections(program):
    out = subprocess.run([program, "--sections"], check=True, capture_output=True, text=True).stdout
    sos, hz, db = [], [], []
    for line in out.splitlines():
        word, *values = line.split()
        if word == "section":
            sos.append([float(v) for v in values])
        elif word == "point":
            hz.append(float(values[0]))
            db.append(float(values[1]))
    return np.array(sos), np.array(hz), np.array(db)


def cpp_microseconds(program):
    out = subprocess.run([program, "--benchmark_filter=^BM_PeqCurveOnGrid$", "--benchmark_min_time=0.3",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[run["time_unit"]]
    return run["cpu_time"] * scale


def scipy_microseconds(sos, hz):
    def once():
        _, h = signal.sosfreqz(sos, worN=hz, fs=48000.0)
        return 20.0 * np.log10(np.abs(h))
    timer = timeit.Timer(once)
    count, _ = timer.autorange()
    return min(timer.repeat(repeat=3, number=count)) / count * 1e6


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/graphs/graphs_biquad_bench"
    sos, hz, db = sections(program)
    _, h = signal.sosfreqz(sos, worN=hz, fs=48000.0)
    difference = np.max(np.abs(20.0 * np.log10(np.abs(h)) - db))
    cpp, scipy = [], []
    for _ in range(ROUNDS):
        cpp.append(cpp_microseconds(program))
        scipy.append(scipy_microseconds(sos, hz))
    ratios = [s / c for s, c in zip(scipy, cpp)]
    print(f"sections: {len(sos)}, points: {len(hz)}, rounds: {ROUNDS}")
    print(f"C++ curve (design, magnitude, sum, clip): median {statistics.median(cpp):.2f} us")
    print(f"scipy sosfreqz + dB:                      median {statistics.median(scipy):.2f} us")
    print(f"ratio scipy / C++: median {statistics.median(ratios):.1f}x (rounds {min(ratios):.1f}x to {max(ratios):.1f}x)")
    print(f"largest difference of the summed curve: {difference:.5f} dB")


if __name__ == "__main__":
    main()
