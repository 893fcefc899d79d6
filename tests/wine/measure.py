#!/usr/bin/env python3
"""Figures of the updater under Wine (run by `make bench`; not a test): each timing is the median of several
runs in one Wine prefix, set beside a plain program doing the same file work.

- the package write: InstallEmbeddedFile of the carried package (core-driver install-package: a temporary file,
  flushed, then moved over the target) beside CopyFileA of the same bytes (core-driver copy-file), both timed
  inside the program with QueryPerformanceCounter;
- tilo-update.exe from its start (the spawn of `wine`) to its first question, as boxbot sees the box (within
  its 20 ms poll), and a whole silent update (`modest`, Tilo not running) from start to exit, each beside
  write-bytes.exe writing as many bytes as the package has, from start to exit;
- the size of tilo-update.exe.

    measure.py [RUNS]     (default 7)

It uses the 64-bit prefix of `fixture.py up` when one is up, else makes its own display and prefix under
build/bench-wine and removes them at the end (TILO_KEEP_PREFIX=1 keeps the prefix).
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

import winelib
from winelib import DOWNLOADS, HARNESS_FOLDER, HOST_FOLDER, IDNO

BENCH_DIR = winelib.SOURCE_DIR / "build" / "bench-wine"
WORK_FOLDER = "C:\\tilo-bench\\"
OLDER_PACKAGE = b"mavu\x02\x00" + bytes(range(256)) * 16


def fields(output):
    return dict(line.split(": ", 1) for line in output.splitlines() if ": " in line)


def check(condition, message):
    if not condition:
        raise winelib.HarnessError(message)


def timed_by_driver(prefix, arguments, expected):
    """Milliseconds that core-driver measured for one command."""
    run = prefix.run(winelib.CORE_DRIVER, arguments)
    result = fields(run.stdout)
    check(run.code == 0 and result.get("result") == expected, f"core-driver {' '.join(arguments)}: {run.stdout!r}")
    return float(result["ms"])


def write_bytes_seconds(prefix, size):
    run = prefix.run_answering(HARNESS_FOLDER + "\\write-bytes.exe", [WORK_FOLDER + "written.bin", str(size)])
    check(run.code == 0 and prefix.unix_path(WORK_FOLDER + "written.bin").stat().st_size == size,
          f"write-bytes.exe failed: {run.code}")
    return run.seconds


def first_question_seconds(prefix, updater):
    run = prefix.run_answering(updater, [], answers=[IDNO], cwd=DOWNLOADS)
    check(run.code == 1 and len(run.boxes) == 1, f"the declined update: exit code {run.code}, boxes {run.boxes}")
    return run.boxes[0].seen - run.started_at


def modest_seconds(prefix, updater):
    run = prefix.run_answering(updater, ["modest"], cwd=DOWNLOADS)
    check(run.code == 0 and not run.boxes, f"the silent update: exit code {run.code}, boxes {run.boxes}")
    return run.seconds


def measure(prefix, runs):
    package = winelib.CARRIED_PACKAGE.read_bytes()
    prefix.install(winelib.CARRIED_PACKAGE, HARNESS_FOLDER + "\\package.3bs")
    prefix.install(winelib.WRITE_BYTES, HARNESS_FOLDER + "\\write-bytes.exe")
    shutil.rmtree(prefix.unix_path(WORK_FOLDER), ignore_errors=True)
    prefix.unix_path(WORK_FOLDER).mkdir(parents=True)
    samples = {name: [] for name in ("install", "copy", "question", "modest", "write")}
    try:
        with prefix.installation(package=OLDER_PACKAGE) as updater:
            for index in range(runs + 1):  # the first round warms Wine up (fonts, the desktop) and is dropped
                round_samples = {
                    "install": timed_by_driver(prefix, ["install-package", WORK_FOLDER + "mavu.3bs"], "installed"),
                    "copy": timed_by_driver(prefix, ["copy-file", HARNESS_FOLDER + "\\package.3bs",
                                                     WORK_FOLDER + "copy.3bs"], "copied"),
                    "question": first_question_seconds(prefix, updater) * 1000,
                    "write": write_bytes_seconds(prefix, len(package)) * 1000,
                    "modest": modest_seconds(prefix, updater) * 1000,
                }
                if index > 0:
                    for name, value in round_samples.items():
                        samples[name].append(value)
            check(prefix.unix_path(HOST_FOLDER + "mavu.3bs").read_bytes() == package, "the update wrote other bytes")
    finally:
        shutil.rmtree(prefix.unix_path(WORK_FOLDER), ignore_errors=True)
    return samples


def report(samples, runs, wine_version):
    def line(label, name):
        values = samples[name]
        return (f"  {label:<58} median {statistics.median(values):8.1f} ms   "
                f"(min {min(values):.1f}, max {max(values):.1f})")

    exe_size = winelib.UPDATER.stat().st_size
    package_size = winelib.CARRIED_PACKAGE.stat().st_size
    print(f"Under {wine_version}, 64-bit prefix, {runs} runs each (medians):")
    print(f"Package write, {package_size:,} bytes, timed inside the program (QueryPerformanceCounter):")
    print(line("InstallEmbeddedFile (temporary file, flush, move)", "install"))
    print(line("CopyFileA of the same bytes", "copy"))
    print("Whole processes, from the start of `wine` (tilo-update.exe from the Downloads folder):")
    print(line("tilo-update.exe to its first question (boxbot, +-20 ms)", "question"))
    print(line("tilo-update.exe modest, start to exit (Tilo not running)", "modest"))
    print(line(f"write-bytes.exe writing {package_size:,} bytes, start to exit", "write"))
    print(f"tilo-update.exe: {exe_size:,} bytes, of which the package {package_size:,} "
          f"and the program {exe_size - package_size:,}")


def main(arguments):
    runs = int(arguments[0]) if arguments else 7
    winelib.require_build()
    if not winelib.WRITE_BYTES.exists():
        raise winelib.HarnessError(f"{winelib.WRITE_BYTES} is missing: build the windows preset first")
    wine_version = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    if all((winelib.STATE_DIR / f"{name}.json").exists() for name in ("display", "prefix64")):
        prefix = winelib.prefix("64")
        print(f"Using the prefix of the fixture: {prefix.path}")
        report(measure(prefix, runs), runs, wine_version)
        return 0
    BENCH_DIR.mkdir(parents=True, exist_ok=True)
    xvfb_pid, display = winelib.start_display(BENCH_DIR / "xvfb.log")
    prefix = winelib.Prefix(BENCH_DIR / "prefix", "win64", display)
    try:
        started = time.monotonic()
        prefix.create()
        print(f"Made a prefix in {prefix.path} ({time.monotonic() - started:.0f} s)")
        report(measure(prefix, runs), runs, wine_version)
        return 0
    finally:
        prefix.shut_down()
        if os.environ.get("TILO_KEEP_PREFIX") != "1":
            prefix.remove()
        winelib.stop_pid(xvfb_pid)


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except winelib.HarnessError as error:
        print(f"measure: {error}", file=sys.stderr)
        sys.exit(1)
