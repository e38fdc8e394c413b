#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs a command several times after a warm-up and prints the medians of its
wall time, user CPU time and peak resident memory as one JSON line.

    measure.py RUNS COMMAND [ARG...]
"""
import json
import os
import statistics
import subprocess
import sys
import time


def run_once(command):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{command[0]} failed ({child.returncode}): {error.strip()}")
    # ru_maxrss is in KiB on Linux.
    return wall, usage.ru_utime, usage.ru_maxrss * 1024


def main():
    runs = int(sys.argv[1])
    command = sys.argv[2:]
    run_once(command)  # warm-up: file cache, fonts, dynamic linker
    samples = [run_once(command) for _ in range(runs)]
    print(json.dumps({
        "wall": statistics.median(s[0] for s in samples),
        "user": statistics.median(s[1] for s in samples),
        "rss": statistics.median(s[2] for s in samples),
    }))


if __name__ == "__main__":
    main()
