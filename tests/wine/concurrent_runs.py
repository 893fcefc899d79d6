#!/usr/bin/env python3
"""Figures of concurrent silent updates under Wine (not a test): PAIRS times, two `tilo-update.exe modest` runs
are started together on one installation whose package is older; it prints how the pairs ended (both installed,
or which exit codes), whether the package was then the carried one byte for byte, and whether any temporary
file was left.

    concurrent_runs.py [PAIRS]     (default 50)

It needs the display and the 64-bit prefix of `fixture.py up`.
"""
import collections
import sys
import time

import winelib
from winelib import DOWNLOADS, HARNESS_FOLDER, HOST_FOLDER

OLDER_PACKAGE = b"mavu\x02\x00" + bytes(range(256)) * 16


def main(arguments):
    pairs = int(arguments[0]) if arguments else 50
    winelib.require_build()
    prefix = winelib.prefix("64")
    package = winelib.CARRIED_PACKAGE.read_bytes()
    target = prefix.unix_path(HOST_FOLDER + "mavu.3bs")
    endings = collections.Counter()
    wrong_package = left_behind = 0
    stop = prefix.scratch / "concurrent-stop"
    stop.unlink(missing_ok=True)
    updater = prefix.prepare_installation(package=OLDER_PACKAGE)
    # boxbot closes any box of either run with OK and records it.
    watcher, watch_log = prefix.start(HARNESS_FOLDER + "\\boxbot.exe",
                                      ["watch", "tilo-update.exe", "Z:" + str(stop).replace("/", "\\")])
    started = time.monotonic()
    try:
        while "READY" not in watch_log.read_text(errors="replace"):
            time.sleep(0.02)
        for _ in range(pairs):
            target.write_bytes(OLDER_PACKAGE)
            runs = [prefix.start(updater, ["modest"], cwd=DOWNLOADS)[0] for _ in range(2)]
            codes = tuple(sorted(run.wait(timeout=120) for run in runs))
            endings[codes] += 1
            wrong_package += target.read_bytes() != package
            left = list(prefix.unix_path(HOST_FOLDER).glob("~mavu.3bs*.tmp"))
            left_behind += bool(left)
            for path in left:
                path.unlink()
    finally:
        stop.touch()
        watcher.wait(timeout=30)
        prefix.remove_installation()
    boxes = winelib.parse_boxes(watch_log.read_text(encoding="utf-8", errors="replace"))
    print(f"{pairs} pairs of `tilo-update.exe modest` started together, {time.monotonic() - started:.0f} s")
    for codes, count in sorted(endings.items()):
        print(f"  exit codes {codes[0]} and {codes[1]}: {count} pairs")
    print(f"  package not the carried one afterwards: {wrong_package} pairs")
    print(f"  temporary files left: {left_behind} pairs")
    print(f"  error boxes: {len(boxes)}" + "".join(f"\n    {box}" for box in boxes[:5]))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except winelib.HarnessError as error:
        print(f"concurrent_runs: {error}", file=sys.stderr)
        sys.exit(1)
