#!/usr/bin/env python3
"""The Wine fixtures of a test run, for ctest's FIXTURES_SETUP / FIXTURES_CLEANUP (or by hand):

    fixture.py display up|down      Xvfb on a free display number
    fixture.py prefix 64|32 up|down a fresh Wine prefix of that Windows (64-bit or 32-bit); down ends its
                                    wineserver and removes it (TILO_KEEP_PREFIX=1 keeps it to look into)
    fixture.py up|down              display and 64-bit prefix together
"""
import os
import sys
import time

import winelib


def main(arguments):
    started = time.monotonic()
    if arguments == ["up"]:
        arguments_list = [["display", "up"], ["prefix", "64", "up"]]
    elif arguments == ["down"]:
        arguments_list = [["prefix", "64", "down"], ["prefix", "32", "down"], ["display", "down"]]
    else:
        arguments_list = [arguments]
    for command in arguments_list:
        if command == ["display", "up"]:
            print("display", winelib.display_up())
        elif command == ["display", "down"]:
            winelib.display_down()
        elif len(command) == 3 and command[0] == "prefix" and command[1] in winelib.PREFIX_ARCHES:
            if command[2] == "up":
                winelib.require_build()
                print("prefix", winelib.prefix_up(command[1]).path)
            elif command[2] == "down":
                winelib.prefix_down(command[1], keep=os.environ.get("TILO_KEEP_PREFIX") == "1")
            else:
                return usage()
        else:
            return usage()
    print(f"{' '.join(arguments)}: {time.monotonic() - started:.1f} s")
    return 0


def usage():
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except winelib.HarnessError as error:
        print(f"error: {error}", file=sys.stderr)
        sys.exit(1)
