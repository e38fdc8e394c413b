#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs one or more commands several times, taking turns, after a warm-up
run of each, and prints for each command one JSON line with the medians of
its wall time, user CPU time, user and system CPU time together, and peak
resident memory.

    measure.py RUNS CASE TOOL COMMAND [ARG...] [--also TOOL COMMAND [ARG...]]...

A COMMAND may start with settings of its own, each one word:
@env=NAME=VALUE runs it with that environment variable set, and
@fresh=FOLDER removes that folder before each of its runs, outside the
time measured (a cache it would otherwise find filled).

Taking turns puts every command under the same load of the machine, so the
ratios between them hold even when the absolute figures drift; the turns
rotate, so that no command always runs after the same one.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import time


def run_once(command):
    environment = dict(os.environ)
    while command and command[0].startswith("@"):
        setting, value = command[0][1:].split("=", 1)
        if setting == "env":
            name, value = value.split("=", 1)
            environment[name] = value
        elif setting == "fresh":
            shutil.rmtree(value, ignore_errors=True)
        else:
            sys.exit(f"unknown setting {command[0]}")
        command = command[1:]
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             env=environment)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{command[0]} failed ({child.returncode}): {error.strip()}")
    # ru_maxrss is in KiB on Linux.
    return wall, usage.ru_utime, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024


def split_tools(words):
    """TOOL COMMAND... [--also TOOL COMMAND...]... as [(tool, command)]."""
    tools = []
    current = None
    for word in words:
        if word == "--also" or current is None:
            current = []
            tools.append(current)
            if word == "--also":
                continue
        current.append(word)
    return [(group[0], group[1:]) for group in tools]


def main():
    runs = int(sys.argv[1])
    case = sys.argv[2]
    tools = split_tools(sys.argv[3:])
    for _, command in tools:
        run_once(command)  # warm-up: file cache, fonts, dynamic linker
    samples = {tool: [] for tool, _ in tools}
    # Each round starts one tool further on, so that every tool follows
    # every other equally often: a run right after a heavy one (ImageMagick
    # freeing 400 MB and leaving its files to be written out) costs more
    # system time, and a fixed order would lay that on one tool alone.
    for turn in range(runs):
        for k in range(len(tools)):
            tool, command = tools[(turn + k) % len(tools)]
            samples[tool].append(run_once(command))
    for tool, _ in tools:
        taken = samples[tool]
        print(json.dumps({"case": case, "tool": tool, "m": {
            "wall": statistics.median(s[0] for s in taken),
            "user": statistics.median(s[1] for s in taken),
            "cpu": statistics.median(s[2] for s in taken),
            "rss": statistics.median(s[3] for s in taken),
        }}))


if __name__ == "__main__":
    main()
