#!/usr/bin/env python3
"""Figures of the updater under Wine (run by `make bench`; not a test), all from one Wine prefix in one sitting,
each the median of several runs set beside a plain program doing the same file work:

- the package write: InstallEmbeddedFile of the carried package (core-driver install-package: a temporary file,
  flushed, then moved over the target) beside CopyFileA of the same bytes (core-driver copy-file), both timed
  inside the program with QueryPerformanceCounter;
- a whole silent update (`modest`, Tilo not running) beside safe-write.exe, the least a safe installer of the
  package does (the carried package from its own resource into a temporary file beside the target, flushed,
  moved over the target), and beside write-bytes.exe writing as many bytes as the package has: each process
  timed from the spawn of `wine` to its exit, taking turns, with the prefix's wineserver warm and no box
  watcher running (a watcher costs all alike and hides the difference);
- the same silent update with a run log (`modest /log=...`), in the same rounds, to show what the log costs;
- tilo-update.exe from its start to its first question, as boxbot sees the box (within its 20 ms poll),
  beside write-bytes.exe with boxbot watching as well;
- the size of tilo-update.exe besides its package (tools/link_map_sizes.py names what makes it up).

    measure.py [--updater EXE] [--beside OTHER] [RUNS]     (default: the windows build's exe; 15 runs)

--beside times another build's exe (an older one, say) in the same rounds, taking turns with the others, so
that both meet the same load of a shared machine.

It uses the 64-bit prefix of `fixture.py up` when one is up, else makes its own display and prefix under
build/bench-wine and removes them at the end (TILO_KEEP_PREFIX=1 keeps the prefix).
"""
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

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


def write_bytes_ms(prefix, size, watched=False):
    """write-bytes.exe from start to exit; with `watched`, while boxbot watches for boxes."""
    arguments = [WORK_FOLDER + "written.bin", str(size)]
    program = HARNESS_FOLDER + "\\write-bytes.exe"
    run = prefix.run_answering(program, arguments) if watched else prefix.run(program, arguments)
    check(run.code == 0 and prefix.unix_path(WORK_FOLDER + "written.bin").stat().st_size == size,
          f"write-bytes.exe failed: {run.code}")
    return run.seconds * 1000


def safe_write_ms(prefix, package):
    """safe-write.exe from start to exit, replacing a package of its own."""
    target = WORK_FOLDER + "mavu.3bs"
    run = prefix.run(HARNESS_FOLDER + "\\safe-write.exe", [target])
    check(run.code == 0 and prefix.unix_path(target).read_bytes() == package, f"safe-write.exe failed: {run.code}")
    return run.seconds * 1000


def first_question_ms(prefix, updater):
    run = prefix.run_answering(updater, [], answers=[IDNO], cwd=DOWNLOADS)
    check(run.code == 1 and len(run.boxes) == 1, f"the declined update: exit code {run.code}, boxes {run.boxes}")
    return (run.boxes[0].seen - run.started_at) * 1000


def modest_ms(prefix, updater, options=()):
    run = prefix.run(updater, ["modest", *options], cwd=DOWNLOADS)
    check(run.code == 0, f"the silent update: exit code {run.code}")
    return run.seconds * 1000


def measure(prefix, exe, runs, beside=None):
    package = winelib.CARRIED_PACKAGE.read_bytes()
    prefix.install(winelib.CARRIED_PACKAGE, HARNESS_FOLDER + "\\package.3bs")
    prefix.install(winelib.WRITE_BYTES, HARNESS_FOLDER + "\\write-bytes.exe")
    prefix.install(winelib.SAFE_WRITE, HARNESS_FOLDER + "\\safe-write.exe")
    shutil.rmtree(prefix.unix_path(WORK_FOLDER), ignore_errors=True)
    prefix.unix_path(WORK_FOLDER).mkdir(parents=True)
    samples = {name: [] for name in ("install", "copy", "modest", "modest-log", "write", "safe", "question",
                                     "write-watched", "modest-beside", "question-beside")}

    def take(name, value, keep):
        if keep:
            samples[name].append(value)

    other = DOWNLOADS + "tilo-update-beside.exe"
    try:
        with prefix.installation(package=OLDER_PACKAGE, downloads=("tilo-update.exe", other[len(DOWNLOADS):])) \
                as updater:
            prefix.install(exe, updater)
            if beside:
                prefix.install(beside, other)
            # The first round of each kind warms Wine up (fonts, the desktop, the file cache) and is dropped.
            for index in range(runs + 1):
                keep = index > 0
                take("install", timed_by_driver(prefix, ["install-package", WORK_FOLDER + "mavu.3bs"], "installed"),
                     keep)
                take("copy", timed_by_driver(prefix, ["copy-file", HARNESS_FOLDER + "\\package.3bs",
                                                      WORK_FOLDER + "copy.3bs"], "copied"), keep)
            turns = [("modest", lambda: modest_ms(prefix, updater)),
                     ("modest-log", lambda: modest_ms(prefix, updater, ["/log=" + WORK_FOLDER + "run.log"])),
                     ("write", lambda: write_bytes_ms(prefix, len(package))),
                     ("safe", lambda: safe_write_ms(prefix, package))]
            if beside:
                turns.append(("modest-beside", lambda: modest_ms(prefix, other)))
            for index in range(runs + 1):  # taking turns, each going first in its own rounds
                for name, timed in turns[index % len(turns):] + turns[:index % len(turns)]:
                    take(name, timed(), index > 0)
            turns = [("question", lambda: first_question_ms(prefix, updater)),
                     ("write-watched", lambda: write_bytes_ms(prefix, len(package), watched=True))]
            if beside:
                turns.append(("question-beside", lambda: first_question_ms(prefix, other)))
            for index in range(max(3, runs // 2) + 1):
                for name, timed in turns[index % len(turns):] + turns[:index % len(turns)]:
                    take(name, timed(), index > 0)
            check(prefix.unix_path(HOST_FOLDER + "mavu.3bs").read_bytes() == package, "the update wrote other bytes")
            log = prefix.unix_path(WORK_FOLDER + "run.log").read_text(encoding="utf-8-sig").splitlines()
            check(len([line for line in log if "Exit code 0" in line]) == runs + 1, "one run log per logged run")
    finally:
        shutil.rmtree(prefix.unix_path(WORK_FOLDER), ignore_errors=True)
    return samples


def report(samples, exe, beside, wine_version):
    median = {name: statistics.median(values) for name, values in samples.items() if values}

    def line(label, name):
        values = samples[name]
        return (f"  {label:<62} median {median[name]:7.1f} ms   "
                f"(min {min(values):.1f}, max {max(values):.1f}, {len(values)} runs)")

    def ratios(label, name, yardstick, goal=""):
        # Beside the ratio of the medians, two that a busy machine disturbs less: the median of the ratios of
        # the runs of one round, and the ratio of the fastest runs.
        per_round = statistics.median(a / b for a, b in zip(samples[name], samples[yardstick]))
        fastest = min(samples[name]) / min(samples[yardstick])
        return (f"  {label}: {median[name] / median[yardstick]:.2f} (of the medians; per round {per_round:.2f}, "
                f"fastest runs {fastest:.2f}){goal}")

    exe_size = exe.stat().st_size
    package_size = winelib.CARRIED_PACKAGE.stat().st_size
    print(f"{exe} under {wine_version}, 64-bit prefix, warm wineserver:")
    if beside:
        print(f"and beside it, in the same rounds, the other exe {beside}:")
    print(f"Package write, {package_size:,} bytes, timed inside the program (QueryPerformanceCounter):")
    print(line("InstallEmbeddedFile (temporary file, flush, move)", "install"))
    print(line("CopyFileA of the same bytes", "copy"))
    print("Whole processes from the spawn of `wine` to their exit, taking turns, no box watcher:")
    print(line("tilo-update.exe modest (Tilo not running)", "modest"))
    print(line("tilo-update.exe modest /log=... (the same, with its run log)", "modest-log"))
    if beside:
        print(line("the other exe, modest", "modest-beside"))
    print(line(f"write-bytes.exe writing {package_size:,} bytes", "write"))
    print(line("safe-write.exe (the package to a temporary file, flushed, moved over)", "safe"))
    print(ratios("modest / safe-write", "modest", "safe", " (goal: at most 1.2)"))
    print(ratios("modest / write-bytes", "modest", "write"))
    print(ratios("modest with the log / without", "modest-log", "modest"))
    if beside:
        print(ratios("the other exe, modest / safe-write", "modest-beside", "safe"))
    print("With boxbot watching for boxes (it polls every 20 ms):")
    print(line("tilo-update.exe to its first question", "question"))
    if beside:
        print(line("the other exe, to its first question", "question-beside"))
    print(line("write-bytes.exe, start to exit", "write-watched"))
    print(ratios("first question / write-bytes", "question", "write-watched"))
    if beside:
        print(ratios("the other exe, first question / write-bytes", "question-beside", "write-watched"))
    for path in [exe] + ([beside] if beside else []):
        size = path.stat().st_size
        print(f"{path}: {size:,} bytes, of which the package {package_size:,} and the program "
              f"{size - package_size:,} ({(size - package_size) / 1024:.1f} KB; goal: at most 128 KB)")


def main(arguments):
    exe, beside = winelib.UPDATER, None
    while arguments[:1] in (["--updater"], ["--beside"]):
        if arguments[0] == "--updater":
            exe = Path(arguments[1]).resolve()
        else:
            beside = Path(arguments[1]).resolve()
        arguments = arguments[2:]
    runs = int(arguments[0]) if arguments else 15
    winelib.require_build()
    for program in (winelib.WRITE_BYTES, winelib.SAFE_WRITE):
        if not program.exists():
            raise winelib.HarnessError(f"{program} is missing: build the windows preset first")
    wine_version = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    if all((winelib.STATE_DIR / f"{name}.json").exists() for name in ("display", "prefix64")):
        prefix = winelib.prefix("64")
        print(f"Using the prefix of the fixture: {prefix.path}")
        report(measure(prefix, exe, runs, beside), exe, beside, wine_version)
        return 0
    BENCH_DIR.mkdir(parents=True, exist_ok=True)
    xvfb_pid, display = winelib.start_display(BENCH_DIR / "xvfb.log")
    prefix = winelib.Prefix(BENCH_DIR / "prefix", "win64", display)
    try:
        started = time.monotonic()
        prefix.create()
        print(f"Made a prefix in {prefix.path} ({time.monotonic() - started:.0f} s)")
        report(measure(prefix, exe, runs, beside), exe, beside, wine_version)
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
