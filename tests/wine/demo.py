#!/usr/bin/env python3
"""make demo: the updater's main job on a demo Tilo installation, in a Wine prefix of its own (build/demo).

It prepares the installation (the uninstall entry, the stand-in "tilo.exe" running, the language files of
demo/language, an older "mavu.3bs"), runs tilo-update.exe there with /log and says in a few plain lines what
happened, then prints the run log as an administrator reads it (%TEMP%\tilo-update.log of the prefix's user).
With a DISPLAY the boxes appear on it and you answer them; without one it starts its own Xvfb and runs the
silent update "modest runapp".
"""
import os
import sys
import time
from pathlib import Path

import winelib
from winelib import DOWNLOADS, HOST_FOLDER, UNINSTALL_KEY

DEMO_DIR = Path(os.environ.get("TILO_DEMO_DIR", winelib.SOURCE_DIR / "build" / "demo"))
OLD_PACKAGE = b"mavu\x02\x00" + bytes(range(256)) * 16  # version 0: older than the carried version 1

# README, "Exit codes".
EXIT_CODES = {0: "the package was installed", 1: "declined by the user", 2: "refused before installing",
              3: "the updater's self-check failed", 4: "the installed package stayed in use",
              5: "the package could not be written", 6: "an unexpected error"}


def prepare(prefix):
    languages = sorted(winelib.LANGUAGE_DIR.glob("*.lng"))
    return languages, prefix.prepare_installation(package=OLD_PACKAGE, estimated_size=1)


def main():
    try:
        winelib.require_build()
    except winelib.HarnessError as error:
        print(f"demo: {error}", file=sys.stderr)
        return 1
    interactive = bool(os.environ.get("DISPLAY"))
    xvfb_pid = None
    prefix = None
    try:
        if interactive:
            display = os.environ["DISPLAY"]
        else:
            DEMO_DIR.mkdir(parents=True, exist_ok=True)
            xvfb_pid, display = winelib.start_display(DEMO_DIR / "xvfb.log")
        prefix = winelib.Prefix(DEMO_DIR / "prefix", "win64", display)
        started = time.monotonic()
        if (prefix.path / "system.reg").exists():
            prefix.wineserver("-p")
            prefix.install(winelib.BOXBOT, winelib.HARNESS_FOLDER + "\\boxbot.exe")
        else:
            print(f"Making a 64-bit Windows (Wine prefix) in {prefix.path} ...")
            prefix.create()
        languages, updater = prepare(prefix)
        host = prefix.start_host(HOST_FOLDER, ["show"] if interactive else [])
        size_before = prefix.reg_query(UNINSTALL_KEY, "EstimatedSize", view=64)
        print(f"Demo installation in {HOST_FOLDER} ({time.monotonic() - started:.0f} s): the stand-in tilo.exe "
              f"running, {len(OLD_PACKAGE):,}-byte mavu.3bs of version 0, language files: "
              f"{', '.join(language.name for language in languages) or 'none (demo/language is missing)'}.")

        log = prefix.run("cmd", ["/c", "echo", "%TEMP%"]).stdout.strip() + "\\tilo-update.log"
        prefix.unix_path(log).unlink(missing_ok=True)  # the log is appended to: this run's lines only
        arguments = ["/log"] if interactive else ["/log", "modest", "runapp"]
        print(f"Running: tilo-update.exe {' '.join(arguments)}"
              + ("  (answer the boxes on your display)" if interactive else ""))
        run = prefix.run_answering(updater, arguments, cwd=DOWNLOADS, observe=interactive, timeout=900)

        for box in run.boxes:
            answer = {winelib.IDYES: "Yes", winelib.IDNO: "No", winelib.IDOK: "OK"}.get(box.clicked, "")
            text = box.text.replace("\r\n", " / ")
            print(f"  Box \"{box.caption}\": {text}" + (f"  -> {answer}" if answer else ""))
        if not run.boxes:
            print("  No box was shown.")
        host_quit = host.process.poll() is not None or any(line[0] == "quit" for line in host.lines())
        print(f"  The running host was {'asked to quit and quit' if host_quit else 'left running'}.")
        written = prefix.unix_path(HOST_FOLDER + "mavu.3bs").read_bytes()
        carried = winelib.CARRIED_PACKAGE.read_bytes()
        print(f"  mavu.3bs: {len(written):,} bytes, "
              + ("equal to the carried package." if written == carried else
                 "still the old one." if written == OLD_PACKAGE else "different from the carried package!"))
        size_after = prefix.reg_query(UNINSTALL_KEY, "EstimatedSize", view=64)
        print(f"  EstimatedSize: {size_before[1] if size_before else 'none'} KiB before, "
              f"{size_after[1] if size_after else 'none'} KiB after.")
        deadline = time.monotonic() + (5 if "runapp" in arguments and run.code == 0 else 0)
        while True:  # the host that the updater started may take a moment to write its first line
            restarts = [line for line in host.lines()[1:] if line[0] == "started"]
            if restarts or time.monotonic() >= deadline:
                break
            time.sleep(0.05)
        print(f"  The host was {'started again from ' + restarts[-1][1] if restarts else 'not started again'}.")
        print(f"Exit code {run.code}: {EXIT_CODES.get(run.code, 'unknown')}.")
        log_file = prefix.unix_path(log)
        if log_file.exists():
            print(f"The run log, {log}:")
            for line in log_file.read_text(encoding="utf-8-sig", errors="replace").splitlines():
                print(f"  {line}")
        else:
            print(f"No run log at {log}.")
        if host.process.poll() is None:
            prefix.stop_host(host)
        return 0
    except winelib.HarnessError as error:
        print(f"demo: {error}", file=sys.stderr)
        return 1
    finally:
        if prefix:
            prefix.shut_down()
        if xvfb_pid:
            winelib.stop_pid(xvfb_pid)


if __name__ == "__main__":
    sys.exit(main())
