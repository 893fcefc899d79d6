#!/usr/bin/env python3
"""End-to-end scenarios: the real Windows build under Wine, in the prefixes of this test run.

    scenarios.py NAME     runs one scenario (ctest runs each as its own test, see CMakeLists.txt)
    scenarios.py --list   names them, with the prefix each needs

A scenario raises on the first wrong thing it sees and prints what it saw.
"""
import hashlib
import sys
import time

import winelib
from winelib import IDNO, IDOK, IDYES

SCENARIOS = {}

NO_HOST_BOX = ("Tilo update", "There's no Tilo installed.\r\nPlease install the program first.")
EXIT_REFUSED = 2  # README, "Exit codes"


def scenario(name, bits):
    def register(function):
        SCENARIOS[name] = (bits, function)
        return function
    return register


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def expect_equal(actual, expected, what):
    expect(actual == expected, f"{what}: expected {expected!r}, got {actual!r}")


def fields(output):
    """The "name: value" lines that core-driver prints."""
    return dict(line.split(": ", 1) for line in output.splitlines() if ": " in line)


# ---------------------------------------------------------------------------------------------- start-up


def starts_without_host(prefix):
    # A fresh Windows with no Tilo: the updater starts, runs the core up to its host check, says so in the one
    # bilingual error box (English here) and ends with its "refused" exit code.
    run = prefix.run_answering(winelib.UPDATER, cwd=winelib.HARNESS_FOLDER)
    print(f"exit code {run.code} after {run.seconds:.2f} s; boxes: {[str(box) for box in run.boxes]}")
    expect_equal([(box.caption, box.text, box.buttons) for box in run.boxes], [(*NO_HOST_BOX, [IDOK])], "boxes")
    expect_equal(run.code, EXIT_REFUSED, "exit code")


@scenario("starts-64", "64")
def starts_64(prefix):
    starts_without_host(prefix)


@scenario("starts-32", "32")
def starts_32(prefix):
    starts_without_host(prefix)


# ---------------------------------------------------------------------------------------------- the core on Windows


def describe_windows(prefix, sixty_four):
    run = prefix.run(winelib.CORE_DRIVER, ["describe-windows"])
    print(run.stdout.strip())
    expect_equal(run.code, 0, "exit code")
    result = fields(run.stdout)
    expect(result.get("description", "unknown").startswith("Microsoft Windows "),
           f"no Windows description: {run.stdout!r}")
    expect_equal(result.get("64-bit"), "true" if sixty_four else "false", "64-bit flag")


@scenario("describe-windows-64", "64")
def describe_windows_64(prefix):
    describe_windows(prefix, True)


@scenario("describe-windows-32", "32")
def describe_windows_32(prefix):
    describe_windows(prefix, False)


@scenario("carried-package", "64")
def carried_package(prefix):
    # The package resource as Windows finds it (lower-case "mavu" / "3bs" for "MAVU" of type "3BS"), hashed
    # by the system's SHA-256 in two pieces: the bytes that the build was given, nothing more or less.
    package = winelib.CARRIED_PACKAGE.read_bytes()
    for name, kind in (("mavu", "3bs"), ("MAVU", "3BS")):
        run = prefix.run(winelib.CORE_DRIVER, ["resource-digest", name, kind])
        print(name, kind, run.stdout.strip().replace("\n", "; "))
        result = fields(run.stdout)
        expect_equal(result.get("found"), "yes", f"resource {name}/{kind} found")
        expect_equal(result.get("size"), str(len(package)), "resource size")
        expect_equal(result.get("sha256"), hashlib.sha256(package).hexdigest(), "resource digest")
    run = prefix.run(winelib.CORE_DRIVER, ["resource-digest", "mavu", "3bt"])
    expect_equal((run.code, fields(run.stdout).get("found")), (1, "no"), "another resource type")


# ---------------------------------------------------------------------------------------------- the harness itself


@scenario("boxes-answered", "64")
def boxes_answered(prefix):
    # What every later scenario relies on: boxbot reads a box's caption and text and clicks the button asked
    # for, here a question (MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL | MB_TOPMOST) in Russian.
    for answer in (IDYES, IDNO):
        started = time.monotonic()
        run = prefix.run_answering(winelib.CORE_DRIVER, ["message-box", "ex", "0x42024", "0x419", "Question",
                                                         "Line one\r\nLine two"], answers=[answer])
        print(f"answer {answer}: {run.stdout.strip()}; {[str(box) for box in run.boxes]}; "
              f"{time.monotonic() - started:.2f} s")
        expect_equal([(box.caption, box.text, box.buttons, box.clicked) for box in run.boxes],
                     [("Question", "Line one\r\nLine two", [IDYES, IDNO], answer)], "boxes")
        expect_equal(fields(run.stdout).get("result"), str(answer), "the button that closed the box")


@scenario("stand-in-host", "64")
def stand_in_host(prefix):
    # The stand-in host starts in its folder, holds "mavu.3bs" when asked, and quits on WM_QUIT.
    folder = "C:\\Program Files\\Tilo\\"
    prefix.prepare_host_folder(folder, package=b"mavu\x02\x00old")
    host = prefix.start_host(folder, ["hold"])
    lines = host.lines()
    print(lines)
    expect_equal(lines[0][:2], ["started", folder.rstrip("\\")], "start line (current directory)")
    expect_equal(lines[1], ["ready", "holding"], "ready line")
    expect_equal(prefix.stop_host(host), 0, "exit code")
    expect_equal(host.lines()[-1], ["quit"], "last line")


# ---------------------------------------------------------------------------------------------- main


def main(arguments):
    if arguments == ["--list"]:
        for name, (bits, _) in SCENARIOS.items():
            print(name, bits)
        return 0
    if len(arguments) != 1 or arguments[0] not in SCENARIOS:
        print(__doc__, file=sys.stderr)
        return 2
    bits, function = SCENARIOS[arguments[0]]
    winelib.require_build()
    started = time.monotonic()
    function(winelib.prefix(bits))
    print(f"{arguments[0]}: passed in {time.monotonic() - started:.2f} s")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (AssertionError, winelib.HarnessError) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
