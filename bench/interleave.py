#!/usr/bin/env python3
"""Times shell commands side by side, runs interleaved.

    interleave.py RUNS WARMUP NAME PREPARE COMMAND [NAME PREPARE COMMAND ...]

Each round runs every command once, in an order that rotates from round to
round, so that a slow phase of the machine (another job, a cache flush)
falls on all sides alike. PREPARE (may be empty) runs untimed before each
run of its command, for example to make a fresh image. WARMUP rounds are
not counted. Prints one line per command: name, median, min and max in
seconds, and the number of timed runs. A command that fails stops the
measurement with its output.
"""
import statistics
import subprocess
import sys
import time


def run(cmd):
    r = subprocess.run(["bash", "-c", cmd], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        sys.stderr.write("command failed (%d): %s\n%s" % (r.returncode, cmd, r.stdout.decode(errors="replace")))
        sys.exit(1)


def main():
    if len(sys.argv) < 6 or (len(sys.argv) - 3) % 3 != 0:
        sys.stderr.write(__doc__)
        return 2
    runs, warmup = int(sys.argv[1]), int(sys.argv[2])
    args = sys.argv[3:]
    sides = [(args[i], args[i + 1], args[i + 2]) for i in range(0, len(args), 3)]
    times = {name: [] for name, _, _ in sides}
    for round_no in range(warmup + runs):
        shift = round_no % len(sides)
        for name, prepare, cmd in sides[shift:] + sides[:shift]:
            if prepare:
                run(prepare)
            start = time.perf_counter()
            run(cmd)
            elapsed = time.perf_counter() - start
            if round_no >= warmup:
                times[name].append(elapsed)
    for name, _, _ in sides:
        t = times[name]
        print("%s\t%.6f\t%.6f\t%.6f\t%d" % (name, statistics.median(t), min(t), max(t), len(t)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
