#!/usr/bin/env python3
"""End-to-end scenarios: the real Windows build under Wine, in the prefixes of this test run.

    scenarios.py NAME     runs one scenario (ctest runs each as its own test, see CMakeLists.txt)
    scenarios.py --list   names them, with the prefix each needs

A scenario raises on the first wrong thing it sees and prints what it saw.
"""
import contextlib
import hashlib
import re
import shutil
import subprocess
import sys
import threading
import time
from contextlib import contextmanager

import winelib
from check_exe import PeImage
from winelib import DOWNLOADS, HARNESS_FOLDER, HOST_FOLDER, IDNO, IDOK, IDYES, UNINSTALL_KEY

SCENARIOS = {}

NO_HOST_BOX = ("Tilo update", "There's no Tilo installed.\r\nPlease install the program first.")
# README, "Exit codes".
EXIT_INSTALLED, EXIT_DECLINED, EXIT_REFUSED, EXIT_SELF_CHECK, EXIT_WRITE_FAILED, EXIT_UNEXPECTED = 0, 1, 2, 3, 5, 6
EXIT_USAGE = 1639

PACKAGE_TARGET = HOST_FOLDER + "mavu.3bs"
PACKAGE_TEMPORARIES = "~mavu.3bs*.tmp"  # each run's own temporary file, and the one name of older updaters
PACKAGE_VERSION = "1"  # the version that the updater states for its package
OLDER_PACKAGE = b"mavu\x02\x00" + bytes(range(256)) * 16
NEWER_PACKAGE = b"mavu\x02\x02" + bytes(range(256)) * 16
# The stand-in hosts of the update scenarios log outside the host folder, which the updater measures.
HOST_LOG = HARNESS_FOLDER + "\\started.log"
# The file whose appearance tells a holder of the tests (tilo.exe hold until, core-driver hold-file) to let go.
RELEASE_SIGNAL = HARNESS_FOLDER + "\\release"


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


@scenario("language-scan", "64")
def language_scan(prefix):
    # The language reader of the 32-bit Windows build scans with the vectors that this processor has (AVX2
    # where Linux reports it, else SSE2), and every width finds what the byte scan finds.
    run = prefix.run(winelib.CORE_DRIVER, ["language-scan"])
    print(run.stdout.strip().replace("\n", "; "))
    flags = set(re.search(r"^flags\s*:(.*)$", open("/proc/cpuinfo").read(), re.MULTILINE).group(1).split())
    result = fields(run.stdout)
    expect_equal(result.get("reader"), "avx2" if "avx2" in flags else "sse2", "the width the reader scans with")
    expect_equal((run.code, [result.get(width) for width in ("bytes", "sse2")]), (0, ["agrees"] * 2),
                 "every width against the byte scan")


@scenario("oem-to-char", "64")
def oem_to_char(prefix):
    # The console output's conversion from the OEM to the ANSI code page, done without user32, gives what
    # user32's OemToCharBuffA gives, for every byte, in an English and a Russian Windows.
    for lang, pages in (("C.UTF-8", "437 1252"), (RUSSIAN_LOCALE, "866 1251")):
        run = prefix.run(winelib.CORE_DRIVER, ["oem-to-char"], env={"LANG": lang})
        print(lang, run.stdout.strip().replace("\n", "; "))
        expect_equal((run.code, fields(run.stdout).get("code pages"), fields(run.stdout).get("differ")),
                     (0, pages, "0"), f"{lang}: exit code, code pages, bytes that differ")


@scenario("own-frame-lookup", "64")
def own_frame_lookup(prefix):
    # The exe finds its frame descriptions in its own unwind table instead of the runtime's registry, and keeps
    # thrown exceptions in its own way: exceptions thrown through 50 frames, rethrown, thrown inside the C++
    # library, caught inside a destructor while another unwinds and thrown on a second thread inside a handler
    # all arrive where they should, the thread's last Windows error survives a throw, and one that leaves a
    # noexcept function reaches the terminate handler, in a program linked as tilo-update.exe is.
    run = prefix.run(winelib.UNWIND_CHECK)
    print(run.stdout.strip().replace("\n", "; "))
    expect_equal((run.code, fields(run.stdout)), (0, {name: "ok" for name in
                 ("deep", "rethrown", "library", "nested", "lookup", "threads", "last-error")}),
                 "exit code and checks")
    run = prefix.run(winelib.UNWIND_CHECK, ["terminate"])
    expect_equal((run.code, run.stdout.strip()), (7, "terminated"), "an exception leaving a noexcept function")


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
    try:
        host = prefix.start_host(folder, ["hold"])
        lines = host.lines()
        print(lines)
        expect_equal(lines[0][:2], ["started", folder.rstrip("\\")], "start line (current directory)")
        expect_equal(lines[1], ["ready", "holding"], "ready line")
        expect_equal(prefix.stop_host(host), 0, "exit code")
        expect_equal(host.lines()[-1], ["quit"], "last line")
    finally:
        # The default folder with a tilo.exe would be found by every later run that expects no Tilo.
        prefix.remove_installation(folder)


# ---------------------------------------------------------------------------------------------- discovery and
#                                                                                                the package write


def expect_package(prefix, expected, what):
    """The package file holds exactly the bytes `expected`, and no temporary file is left beside it."""
    target = prefix.unix_path(PACKAGE_TARGET)
    expect(target.is_file(), f"{what}: {PACKAGE_TARGET} is missing")
    actual = target.read_bytes()
    expect_equal(len(actual), len(expected), f"{what}: length of {PACKAGE_TARGET}")
    if actual != expected:
        first = next(i for i, (a, b) in enumerate(zip(actual, expected)) if a != b)
        raise AssertionError(f"{what}: {PACKAGE_TARGET} differs from the expected bytes at byte {first}")
    left = sorted(path.name for path in prefix.unix_path(HOST_FOLDER).glob(PACKAGE_TEMPORARIES))
    expect(not left, f"{what}: temporary files were left behind: {left}")


@contextlib.contextmanager
def holder_released(prefix, when_logged=None):
    """A fresh RELEASE_SIGNAL for a holder started in the block. With `when_logged` (a run log's Windows path and
    the start of a line), the signal is made as soon as that line is in the log: the holder lets go at the
    updater's first refused attempt. At the end it is made in any case, so that no holder is left waiting."""
    signal = prefix.unix_path(RELEASE_SIGNAL)
    signal.unlink(missing_ok=True)
    done = threading.Event()

    def watch(log, start):
        while not done.wait(0.01):
            try:
                texts = prefix.unix_path(log).read_bytes().decode("utf-8", errors="replace").split("\r\n")
            except FileNotFoundError:
                continue
            if any(LOG_LINE.match(text) and LOG_LINE.match(text).group(1).startswith(start) for text in texts):
                signal.touch()
                return

    watcher = threading.Thread(target=watch, args=when_logged, daemon=True) if when_logged else None
    if watcher:
        watcher.start()
    try:
        yield
    finally:
        done.set()
        if watcher:
            watcher.join()
        signal.touch()


def attempts_in_log(texts):
    """The count of write attempts that the run log's "Package written" or "not written" line states."""
    line = next((text for text in texts if text.startswith(("Package written: ", "Package not written: "))), "")
    match = re.search(r", (\d+) attempts?\b", line)
    expect(match, f"no count of attempts in the log: {line!r}")
    return int(match.group(1))


def wait_for_log_line(host, line, timeout=5):
    """Whether the host's log gets the line (the host writes it just after the fact)."""
    deadline = time.monotonic() + timeout
    while line not in host.lines():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


DISCOVERY_CASES = [
    # what, view of the entry (None: no entry), UninstallString, expected folder (None: ProgramFilesDir\Tilo\)
    ("entry in the 64-bit view", 64, "C:\\Program Files\\Tilo Native\\uninstall.exe",
     "C:\\Program Files\\Tilo Native\\"),
    ("entry only in the 32-bit view (WOW6432Node)", 32, "C:\\Program Files (x86)\\Tilo Old\\uninst.exe",
     "C:\\Program Files (x86)\\Tilo Old\\"),
    ("no entry: the default folder", None, None, None),
]


@scenario("discover-host", "64")
def discover_host(prefix):
    # DiscoverHost on a 64-bit Windows, through the shared registry's 64-bit view: the native entry, else its
    # WOW6432Node twin, else "Tilo" in ProgramFilesDir of the 64-bit view.
    program_files = prefix.reg_query("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                                     view=64)[1]
    try:
        for what, view, uninstall_string, folder in DISCOVERY_CASES:
            prefix.remove_installation_keys()
            if view:
                prefix.import_reg(f"""Windows Registry Editor Version 5.00

[{UNINSTALL_KEY}]
"UninstallString"="{uninstall_string.replace(chr(92), chr(92) * 2)}"
""", view=view)
            run = prefix.run(winelib.CORE_DRIVER, ["discover-host"])
            print(f"{what}: {run.stdout.strip()!r}")
            result = fields(run.stdout)
            expect_equal((run.code, result.get("discovered")), (0, "yes"), f"{what}: discovery ran")
            expect_equal(result.get("host folder"), folder or program_files + "\\Tilo\\", f"{what}: host folder")
            expect_equal(result.get("uninstall key path"), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
                         f"{what}: uninstall key path")
            expect_equal(result.get("admin"), "true", f"{what}: administrator (Wine's user is one)")
    finally:
        prefix.remove_installation_keys()


def install_package(prefix, expect_installed=True):
    """core-driver install-package onto the package target; the boxes it showed."""
    run = prefix.run_answering(winelib.CORE_DRIVER, ["install-package", PACKAGE_TARGET])
    print(f"install-package: exit code {run.code}, {run.stdout.strip()!r}, {run.seconds:.2f} s; "
          f"boxes: {[str(box) for box in run.boxes]}")
    expect_equal((run.code, fields(run.stdout).get("result")), (0, "installed") if expect_installed else
                 (1, "target-locked"), "the write's result")
    return run.boxes


@scenario("install-package", "64")
def install_package_cases(prefix):
    # The carried package written by InstallEmbeddedFile into a host folder without one, and over a larger
    # file: afterwards the file is the package, byte for byte and of its exact length.
    package = winelib.CARRIED_PACKAGE.read_bytes()
    try:
        for what, old in (("empty host folder", None), ("over a larger file", bytes(range(256)) * 8192)):
            prefix.prepare_host_folder(HOST_FOLDER, host=False, package=old)
            expect_equal(install_package(prefix), [], f"{what}: boxes")
            expect_package(prefix, package, what)
    finally:
        prefix.remove_installation()


@scenario("install-package-held", "64")
def install_package_held(prefix):
    # Another process (the stand-in host) keeps the package open, sharing nothing, for longer than the write
    # waits (17 attempts, 256 ms apart): the one error box with the path, the old file as it was, no
    # temporary file.
    try:
        prefix.prepare_host_folder(HOST_FOLDER, package=OLDER_PACKAGE)
        host = prefix.start_host(HOST_FOLDER, ["hold"])
        expect_equal(host.lines()[1], ["ready", "holding"], "the host holds the package")
        boxes = install_package(prefix, expect_installed=False)
        expect_equal([(box.caption, box.text, box.buttons) for box in boxes],
                     [("Tilo update", "Can't install file " + PACKAGE_TARGET, [IDOK])], "boxes")
        expect_equal(host.process.poll(), None, "the host still runs")
        expect_package(prefix, OLDER_PACKAGE, "after the failed write")
    finally:
        prefix.remove_installation()


@scenario("install-package-held-briefly", "64")
def install_package_held_briefly(prefix):
    # The host lets go of the package once the write's first replacement was refused, as a host that is closing
    # does: the write waits for it and succeeds. Without a refused attempt there was no wait to show.
    try:
        with holder_released(prefix):
            prefix.prepare_host_folder(HOST_FOLDER, package=OLDER_PACKAGE)
            host = prefix.start_host(HOST_FOLDER, ["hold", "until", RELEASE_SIGNAL])
            expect_equal(host.lines()[1], ["ready", "holding"], "the host holds the package")
            run = prefix.run_answering(winelib.CORE_DRIVER,
                                       ["install-package-signalling", PACKAGE_TARGET, RELEASE_SIGNAL])
        print(f"install-package-signalling: exit code {run.code}, {run.stdout.strip()!r}")
        result = fields(run.stdout)
        expect_equal((run.code, result.get("result"), run.boxes), (0, "installed", []), "the write's result, boxes")
        expect(int(result.get("attempts", "0")) >= 2, f"the write did not wait: {result.get('attempts')} attempt(s)")
        expect(wait_for_log_line(host, ["released"]), f"the host let go of the package: {host.lines()}")
        expect_package(prefix, winelib.CARRIED_PACKAGE.read_bytes(), "after the write")
    finally:
        prefix.remove_installation()


# ---------------------------------------------------------------------------------------------- the update


ENGLISH = winelib.LanguageFile("english.lng")


def install_question(language):
    return (language.text("soundquest"),
            language.block("installask", language.text("liveupdatecaption"),
                           language.text("diduvud") + " " + PACKAGE_VERSION))


def start_question(language):
    update = language.text("liveupdatecaption")
    done = language.text("installdone", f"{update} ({language.text('diduvud')} {PACKAGE_VERSION})")
    return update, done + "\r\n\r\n" + language.text("asktorun")


def run_updater(prefix, updater, arguments=(), answers=(), env=None):
    run = prefix.run_answering(updater, arguments, answers=answers, cwd=DOWNLOADS, env=env)
    print(f"tilo-update.exe {' '.join(arguments)}: exit code {run.code} after {run.seconds:.2f} s")
    for box in run.boxes:
        print(f"  {box} labels {box.labels}")
    return run


def expect_boxes(run, expected):
    """The boxes (caption, text, buttons, answer) in their order."""
    expect_equal([(box.caption, box.text, box.buttons, box.clicked) for box in run.boxes], expected, "boxes")


def estimated_size(prefix, view=64):
    value = prefix.reg_query(UNINSTALL_KEY, "EstimatedSize", view=view)
    return value and value[1]


def expect_installed(prefix, view=64, temporary_left=False):
    """The package in place and "EstimatedSize" the host folder's size in KiB, in the entry of `view`."""
    package = winelib.CARRIED_PACKAGE.read_bytes()
    if temporary_left:
        expect_equal(prefix.unix_path(PACKAGE_TARGET).read_bytes() == package, True, "the package is in place")
    else:
        expect_package(prefix, package, "after the update")
    size = prefix.folder_size(HOST_FOLDER)
    expect_equal(estimated_size(prefix, view), size >> 10, f"EstimatedSize ({view}-bit view) for {size} bytes")


def expect_host_quit(host):
    try:
        code = host.process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"the running host was not asked to quit: {host.lines()}") from None
    expect_equal((code, ["quit"] in host.lines()), (0, True), f"the host quit (exit code, log {host.lines()})")


def expect_host_restarted(host, parent=None):
    """A second host started (by the updater), with the host folder as its current directory, and by `parent`
    when given (the exe name of the process that started it)."""
    deadline = time.monotonic() + 10
    while True:
        lines = host.lines()
        restarts = [line for line in lines[1:] if line[0] == "started"]
        if restarts or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    print(f"host log: {lines}")
    expect_equal([line[1] for line in restarts], [HOST_FOLDER.rstrip("\\")], "the host started again from")
    if parent:
        expect_equal(restarts[0][3].lower(), parent, "the process that started the host again")


@scenario("update-interactive", "64")
def update_interactive(prefix):
    # The whole update as a user sees it, answered Yes and Yes with Tilo running: Tilo is asked to quit and
    # quits, the package is written, its size recorded, and Tilo started again from its folder. Every process
    # under Wine has an elevated token, so Tilo is started through the desktop shell: explorer.exe starts it.
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        host = prefix.start_host(HOST_FOLDER, log=HOST_LOG)
        run = run_updater(prefix, updater, answers=[IDYES, IDYES], env=host.env)
        expect_boxes(run, [(*install_question(ENGLISH), [IDYES, IDNO], IDYES),
                           (*start_question(ENGLISH), [IDYES, IDNO], IDYES)])
        expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect_host_quit(host)
        expect_installed(prefix)
        expect_host_restarted(host, parent="explorer.exe")


@scenario("update-modest-runapp", "64")
def update_modest_runapp(prefix):
    # The silent update: not one box; Tilo, which holds its package until it has quit, is asked to quit. It is
    # slow to close: it lets go only once the run log shows the write refused, so the write waits for it (the
    # log's count of attempts shows the wait). Then Tilo is started again.
    fresh_log(prefix)
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        with holder_released(prefix, when_logged=(LOG, "Package in use: " + PACKAGE_TARGET)):
            host = prefix.start_host(HOST_FOLDER, ["hold", "until", RELEASE_SIGNAL], log=HOST_LOG)
            run = run_updater(prefix, updater, ["modest", "runapp", "/log=" + LOG], env=host.env)
        expect_boxes(run, [])
        expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect_host_quit(host)
        expect_installed(prefix)
        expect_host_restarted(host)
        attempts = attempts_in_log(log_texts(prefix, LOG))
        expect(attempts >= 2, f"the write did not wait for Tilo: {attempts} attempt(s)")


@scenario("update-newer-installed-declined", "64")
def update_newer_installed_declined(prefix):
    # A newer package is installed; the user answers No to replacing it: nothing changes, no size record.
    with prefix.installation(package=NEWER_PACKAGE) as updater:
        prefix.unix_path(HOST_LOG).unlink(missing_ok=True)
        run = run_updater(prefix, updater, answers=[IDNO], env={"TILO_HOST_LOG": HOST_LOG})
        expect_boxes(run, [(ENGLISH.text("soundquest"), ENGLISH.block("olderfilever", "mavu.3bs"), [IDYES, IDNO],
                            IDNO)])
        expect_equal(run.code, EXIT_DECLINED, "exit code")
        expect_package(prefix, NEWER_PACKAGE, "after No")
        expect_equal(estimated_size(prefix), None, "EstimatedSize")
        # A host of an earlier scenario that was still starting when that one ended may log its "quit" here.
        host_log = prefix.unix_path(HOST_LOG)
        started = [line for line in host_log.read_text().splitlines() if line.startswith("started")] \
            if host_log.exists() else []
        expect_equal(started, [], "hosts started")


@scenario("update-host-missing", "64")
def update_host_missing(prefix):
    # The uninstall entry names a folder without tilo.exe: the bilingual box, nothing written.
    with prefix.installation(package=OLDER_PACKAGE, host=False) as updater:
        run = run_updater(prefix, updater)
        expect_boxes(run, [(*NO_HOST_BOX, [IDOK], IDOK)])
        expect_equal(run.code, EXIT_REFUSED, "exit code")
        expect_package(prefix, OLDER_PACKAGE, "after the refusal")
        expect_equal(estimated_size(prefix), None, "EstimatedSize")


@scenario("update-leftover-language-file", "64")
def update_leftover_language_file(prefix):
    # A left-over "english.lng_old" holding no language file at all: Wine, like Windows on a volume with short
    # names, lists it for "*.lng" (its short name ends in .LNG). It is no language file of the updater's: the
    # silent update installs, with no "contains errors" box.
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        language = prefix.unix_path(HOST_FOLDER + "language")
        (language / "english.lng_old").write_bytes(b"not a language file\r\n")
        listed = prefix.run("cmd", ["/c", "dir", "/b", HOST_FOLDER + "language\\*.lng"]).stdout.split()
        expect("english.lng_old" in listed, f"Wine does not list the left-over file for *.lng: {listed}")
        fresh_log(prefix)
        run = run_updater(prefix, updater, ["modest", "/log=" + LOG])
        expect_boxes(run, [])
        expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect_installed(prefix)
        expect_in_log(log_texts(prefix, LOG), ["Language file english.lng, language id 1033"])


def changed_code_byte(exe):
    """The exe with one byte of its code changed: the last byte of the alignment padding after a function's
    ret nearest the middle of .text, made an int3, so that the program runs as before up to its self-check."""
    image = PeImage(exe)
    _, address, size, raw = next(section for section in image.sections if section[0] == ".text")
    middle = raw + size // 2
    padding = [match.end() - 1 for match in re.finditer(rb"\xc3\x90{3,}", exe[raw:raw + size])
               if (address + match.end()) % 16 == 0]
    expect(padding, "no function padding in .text to change")
    offset = raw + min(padding, key=lambda at: abs(raw + at - middle))
    return exe[:offset] + b"\xcc" + exe[offset + 1:], offset


@scenario("update-tampered", "64")
def update_tampered(prefix):
    # A copy of the updater with one byte of its code changed, under another name: its self-check refuses it
    # with the "badinstaller" text before anything is written.
    name = "tilo-update-changed.exe"
    with prefix.installation(package=OLDER_PACKAGE, downloads=("tilo-update.exe", name)):
        changed, offset = changed_code_byte(winelib.UPDATER.read_bytes())
        prefix.unix_path(DOWNLOADS + name).write_bytes(changed)
        print(f"changed the byte at file offset {offset:#x}")
        run = run_updater(prefix, DOWNLOADS + name)
        expect_boxes(run, [(ENGLISH.text("progname"), ENGLISH.block("badinstaller"), [IDOK], IDOK)])
        expect_equal(run.code, EXIT_SELF_CHECK, "exit code")
        expect_package(prefix, OLDER_PACKAGE, "after the refusal")
        expect_equal(estimated_size(prefix), None, "EstimatedSize")


@scenario("update-quoted-uninstall-string", "64")
def update_quoted_uninstall_string(prefix):
    # The uninstall entry holds the quoted path of the uninstaller and its arguments, as installers write it:
    # the updater finds Tilo in the folder inside the quotes.
    quoted = f'"{HOST_FOLDER}uninstall.exe" /SILENT /LOG="C:\\logs\\uninstall.txt"'
    with prefix.installation(package=OLDER_PACKAGE, uninstall_string=quoted) as updater:
        run = run_updater(prefix, updater, ["modest"])
        expect_boxes(run, [])
        expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect_installed(prefix)


@scenario("update-entry-only-in-wow6432node", "64")
def update_entry_only_in_wow6432node(prefix):
    # Tilo's uninstall entry exists only in the 32-bit view: "EstimatedSize" is written there, and no native
    # key is made for it.
    with prefix.installation(package=OLDER_PACKAGE, entry_view=32) as updater:
        run = run_updater(prefix, updater, ["modest"])
        expect_boxes(run, [])
        expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect_installed(prefix, view=32)
        expect_equal(prefix.reg_key_exists(UNINSTALL_KEY, view=64), False, "a native uninstall key")


@scenario("update-folder-in-the-way", "64")
def update_folder_in_the_way(prefix):
    # A folder named mavu.3bs stands where the package goes: no wait can help, so the run ends at once with the
    # error box and the "write failed" exit code, and no "done" question follows.
    fresh_log(prefix)
    with prefix.installation() as updater:
        prefix.unix_path(PACKAGE_TARGET).mkdir()
        run = run_updater(prefix, updater, ["/log=" + LOG], answers=[IDYES])
        expect_boxes(run, [(*install_question(ENGLISH), [IDYES, IDNO], IDYES),
                           ("Tilo update", "Can't install file " + PACKAGE_TARGET, [IDOK], IDOK)])
        expect_equal(run.code, EXIT_WRITE_FAILED, "exit code")
        texts = log_texts(prefix, LOG)
        expect_equal(attempts_in_log(texts), 1, "attempts: the write waited for a folder")
        expect(not [text for text in texts if text.startswith("Package in use: ")], "the log tells of a wait")
        expect(prefix.unix_path(PACKAGE_TARGET).is_dir(), "the folder is still there")
        expect(not [path.name for path in prefix.unix_path(HOST_FOLDER).glob("~*")], "a temporary file was left")


@scenario("update-single-instance-host", "64")
def update_single_instance_host(prefix):
    # Tilo is a single-instance program here: it quits at start when "tilo_memfile" already exists. The
    # updater lets go of the mapping before it starts Tilo again, so the new Tilo runs.
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        env = {"TILO_HOST_LOG": HOST_LOG, "TILO_HOST_SINGLE": "1"}
        host = prefix.start_host(HOST_FOLDER, log=HOST_LOG)
        prefix.host_environment(env)  # also for a host that the desktop shell starts
        run = run_updater(prefix, updater, ["modest", "runapp"], env=env)
        expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect_host_quit(host)
        expect_host_restarted(host)
        deadline = time.monotonic() + 10
        while host.lines().count(["ready", "not-holding"]) < 2 and ["second-copy"] not in host.lines():
            expect(time.monotonic() < deadline, f"the new host did not get ready: {host.lines()}")
            time.sleep(0.05)
        expect(["second-copy"] not in host.lines(), f"the new host took itself for a second copy: {host.lines()}")


PRODUCT_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
USER_ENVIRONMENT = "HKCU\\Environment"
SHELL_FOLDER = HARNESS_FOLDER + "\\shell\\"


@scenario("ver-ignores-user-comspec", "64")
def ver_ignores_user_comspec(prefix):
    # Windows 10 without "ProductName": the edition comes from the "ver" banner, which the system's cmd.exe writes
    # into a pipe. A per-user ComSpec names another program; the updater, which runs elevated, runs the system's
    # cmd.exe all the same, with no redirection on its command line, and no file appears in %TEMP%. Then a
    # per-user TEMP that would have ended a quoted output path and appended a command: TEMP plays no part, the
    # banner is read as before and nothing else runs.
    product = prefix.reg_query(PRODUCT_KEY, "ProductName", view=64)
    temp = prefix.reg_query(USER_ENVIRONMENT, "TEMP")
    temp_folder = prefix.unix_path(prefix.run("cmd", ["/c", "echo", "%TEMP%"]).stdout.strip())
    shell = prefix.prepare_host_folder(SHELL_FOLDER)  # a program that logs its start in started.log
    try:
        prefix.run("winecfg", ["/v", "win10"])
        prefix.run("reg", ["delete", PRODUCT_KEY, "/v", "ProductName", "/f", "/reg:64"])
        prefix.run("reg", ["add", USER_ENVIRONMENT, "/v", "ComSpec", "/d", SHELL_FOLDER + "tilo.exe", "/f"])
        described = prefix.run(winelib.CORE_DRIVER, ["describe-windows"])
        print(described.stdout.strip())
        expect(fields(described.stdout).get("description", "").startswith("Microsoft Windows 10 "),
               f"the banner of the system's cmd.exe was read: {described.stdout!r}")
        fresh_log(prefix)
        with prefix.installation(package=OLDER_PACKAGE) as updater:
            before = sorted(path.name for path in temp_folder.iterdir())
            run = run_updater(prefix, updater, ["modest", "/log=" + LOG], env={"WINEDEBUG": "trace+process"})
            expect_boxes(run, [])
            expect_equal(run.code, EXIT_INSTALLED, "exit code")
            # The system's cmd.exe printed its banner within the updater's bounded wait.
            expect_equal(sorted(path.name for path in temp_folder.iterdir()), before, "the files in %TEMP%")
            # Wine's trace of each CreateProcess: app L"..." cmdline L"...".
            started = [line.split(" cmdline ", 1)[1] for line in run.stdout.splitlines()
                       if "CreateProcessInternal" in line and " cmdline " in line]
            print("started:", started)
            ver = [line for line in started if "cmd.exe" in line.lower() and " ver" in line]
            expect_equal(len(ver), 1, f"cmd.exe runs of ver among {started}")
            expect(">" not in ver[0], f"a redirection on the command line: {ver[0]}")
            expect_in_log(log_texts(prefix, LOG), ["Windows: Microsoft Windows 10 "])
        expect(not (shell / "started.log").exists(), "the program named by the user's ComSpec ran")

        injected = f'{HARNESS_FOLDER}\\t" & {SHELL_FOLDER}tilo.exe & "'
        prefix.import_reg(f"""Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Environment]
"TEMP"="{winelib.reg_text(injected)}"
""")
        described = prefix.run(winelib.CORE_DRIVER, ["describe-windows"])
        print(f"with TEMP {injected!r}: {described.stdout.strip()!r}")
        expect(fields(described.stdout).get("description", "").startswith("Microsoft Windows 10 "),
               f"the banner was read with that TEMP: {described.stdout!r}")
        with prefix.installation(package=OLDER_PACKAGE) as updater:
            run = run_updater(prefix, updater, ["modest"])
            expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect(not (shell / "started.log").exists(), "the command appended through TEMP ran")
    finally:
        if temp:
            prefix.run("reg", ["add", USER_ENVIRONMENT, "/v", "TEMP", "/t", temp[0], "/d", temp[1], "/f"])
        prefix.run("reg", ["delete", USER_ENVIRONMENT, "/v", "ComSpec", "/f"])
        if product:
            prefix.run("reg", ["add", PRODUCT_KEY, "/v", "ProductName", "/d", product[1], "/f", "/reg:64"])
        prefix.run("winecfg", ["/v", "win7"])
        shutil.rmtree(shell, ignore_errors=True)


@scenario("update-beside-other-temporary-files", "64")
def update_beside_other_temporary_files(prefix):
    # Another process holds "~mavu.3bs.tmp" open through the whole run, as a concurrent run of an older updater
    # does: the run installs all the same and leaves that file alone. Then what a killed run leaves behind (its
    # temporary file, nobody holding it) is gone after the next run.
    legacy = HOST_FOLDER + "~mavu.3bs.tmp"
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        with holder_released(prefix):
            holder, log = prefix.start(winelib.CORE_DRIVER, ["hold-file", legacy, RELEASE_SIGNAL])
            deadline = time.monotonic() + 30
            while "holding" not in log.read_text(errors="replace"):
                expect(holder.poll() is None and time.monotonic() < deadline, f"the holder: {log.read_text()!r}")
                time.sleep(0.02)
            run = run_updater(prefix, updater, ["modest"])
            expect_equal(holder.poll(), None, "the holder holds until it is told")
        expect_equal(run.code, EXIT_INSTALLED, "exit code beside a held temporary file")
        expect_boxes(run, [])
        expect_installed(prefix, temporary_left=True)
        expect_equal(holder.wait(timeout=30), 0, "the holder's exit code")
        expect(prefix.unix_path(legacy).exists(), "the held temporary file was deleted")

        killed = HOST_FOLDER + "~mavu.3bs.qzxwvuts.tmp"
        prefix.unix_path(killed).write_bytes(OLDER_PACKAGE[:1000])
        run = run_updater(prefix, updater, ["modest"])
        expect_equal(run.code, EXIT_INSTALLED, "exit code of the next run")
        expect_installed(prefix)
        expect_equal(sorted(path.name for path in prefix.unix_path(HOST_FOLDER).glob("~*")), [],
                     "temporary files after the next run")


# Wine's trace of every module a process maps (WINEDEBUG=+pid,+loaddll): "pid:tid:trace:loaddll:... Loaded L"path"".
LOADED_MODULE = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\w+ Loaded L"(.+?)"', re.MULTILINE)
# What a run that shows nothing and starts nothing never needs: the window system, the shell, COM.
WINDOW_AND_SHELL_DLLS = {"user32.dll", "gdi32.dll", "comctl32.dll", "shell32.dll", "ole32.dll"}


def modules_loaded(run, program):
    """The Windows paths of the modules that the process of `program` mapped, in their order; the loads of
    other processes (boxbot, Wine's own) are left out."""
    loads = [(pid, path.replace("\\\\", "\\")) for pid, path in LOADED_MODULE.findall(run.stdout)]
    pids = {pid for pid, path in loads if path.lower().endswith("\\" + program)}
    expect(len(pids) == 1, f"{len(pids)} processes of {program} in the trace of its run")
    return [path for pid, path in loads if pid in pids]


def dll_names(paths):
    return {path.rsplit("\\", 1)[-1].lower() for path in paths}


@scenario("loads-only-what-it-needs", "64")
def loads_only_what_it_needs(prefix):
    # A silent update with Tilo not running shows nothing and starts nothing: it maps neither the window
    # system nor the shell. A run that asks still shows its question, with user32 from the system folder.
    trace = {"WINEDEBUG": "+pid,+loaddll"}
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        run = run_updater(prefix, updater, ["modest"], env=trace)
        loaded = modules_loaded(run, "tilo-update.exe")
        print(f"modest loaded: {', '.join(sorted(dll_names(loaded)))}")
        expect_boxes(run, [])
        expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect_installed(prefix)
        expect_equal(sorted(dll_names(loaded) & WINDOW_AND_SHELL_DLLS), [], "window-system and shell DLLs mapped")

    with prefix.installation(package=OLDER_PACKAGE) as updater:
        run = run_updater(prefix, updater, answers=[IDNO], env=trace)
        loaded = modules_loaded(run, "tilo-update.exe")
        expect_boxes(run, [(*install_question(ENGLISH), [IDYES, IDNO], IDNO)])
        expect_equal(run.code, EXIT_DECLINED, "exit code")
        user32 = [path for path in loaded if path.lower().endswith("\\user32.dll")]
        expect_equal([path.lower() for path in user32], ["c:\\windows\\system32\\user32.dll"], "user32 mapped from")
        expect("shell32.dll" not in dll_names(loaded), f"shell32 mapped without a host to start: {loaded}")


def throwaway_signer(folder):
    """A self-signed code-signing certificate made for one test, as a password-protected PKCS#12 file; returns
    (pfx, password file, certificate)."""
    key, cert, pfx, password = (folder / name for name in ("signer.key", "signer.pem", "signer.pfx", "password"))
    password.write_text("throwaway\n")
    for command in (["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                     "/CN=Tilo test signer", "-addext", "extendedKeyUsage=codeSigning", "-keyout", key, "-out", cert],
                    ["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", pfx,
                     "-passout", f"file:{password}"]):
        made = subprocess.run([str(part) for part in command], capture_output=True, text=True)
        expect(made.returncode == 0, f"{command[:2]} failed: {made.stderr}")
    return pfx, password, cert


@scenario("signed-copy", "64")
def signed_copy(prefix):
    # The release step: tools/sign.sh signs a copy of the stamped exe with a throwaway certificate;
    # osslsigncode finds the signature and, trusting that certificate, verifies it. The signed copy passes its
    # self-check and installs the package; the signed copy with one byte appended fails it.
    folder = prefix.scratch / "signing"
    folder.mkdir(parents=True, exist_ok=True)
    pfx, password, cert = throwaway_signer(folder)
    signed = folder / "tilo-update-signed.exe"
    signing = subprocess.run([str(winelib.SOURCE_DIR / "tools" / "sign.sh"), "--pfx", str(pfx), "--password-file",
                              str(password), str(winelib.UPDATER), str(signed)], capture_output=True, text=True)
    expect(signing.returncode == 0, f"sign.sh failed: {signing.stdout}{signing.stderr}")
    verified = subprocess.run(["osslsigncode", "verify", "-CAfile", str(cert), "-in", str(signed)],
                              capture_output=True, text=True)
    print("\n".join(line for line in verified.stdout.splitlines() if "verif" in line.lower()))
    expect(verified.returncode == 0 and "Signature verification: ok" in verified.stdout,
           f"osslsigncode verify: {verified.stdout}{verified.stderr}")
    image = PeImage(signed.read_bytes())
    expect(image.directories[4][1] > 0, "the signed copy has no certificate table")

    name = "tilo-update-signed.exe"
    with prefix.installation(package=OLDER_PACKAGE, downloads=("tilo-update.exe", name)):
        prefix.install(signed, DOWNLOADS + name)
        run = run_updater(prefix, DOWNLOADS + name, ["modest"])
        expect_boxes(run, [])
        expect_equal(run.code, EXIT_INSTALLED, "exit code of the signed copy")
        expect_installed(prefix)

    with prefix.installation(package=OLDER_PACKAGE, downloads=("tilo-update.exe", name)):
        prefix.unix_path(DOWNLOADS + name).write_bytes(signed.read_bytes() + b"\0")
        run = run_updater(prefix, DOWNLOADS + name)
        expect_boxes(run, [(ENGLISH.text("progname"), ENGLISH.block("badinstaller"), [IDOK], IDOK)])
        expect_equal(run.code, EXIT_SELF_CHECK, "exit code of the signed copy with one byte appended")
        expect_package(prefix, OLDER_PACKAGE, "after the refusal")


RUSSIAN_LOCALE = "ru_RU.UTF-8"
# Wine's relay trace of the message-box calls shows their raw arguments (style and language id).
RELAY_KEY = "HKEY_CURRENT_USER\\Software\\Wine\\Debug"
RELAYED_BOX = re.compile(r"Call user32\.MessageBoxExA\(.*,([0-9a-f]{8}),([0-9a-f]{8})\) ret=")


@scenario("update-russian", "64")
def update_russian(prefix):
    # A Russian Windows (locale 1049, code page 1251): the questions come from russian.lng, in Russian, with
    # its language id 0x419, which Wine shows in the buttons' labels. Yes to installing, No to starting Tilo.
    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
    expect("ru_ru.utf8" in locales, f"the {RUSSIAN_LOCALE} locale is missing: tools/install-deps.sh makes it")
    russian = winelib.LanguageFile("russian.lng", "cp1251")
    prefix.import_reg(f"""REGEDIT4

[{RELAY_KEY}]
"RelayInclude"="user32.MessageBoxA;user32.MessageBoxExA"
""")
    try:
        with prefix.installation(package=OLDER_PACKAGE) as updater:
            run = run_updater(prefix, updater, answers=[IDYES, IDNO], env={"LANG": RUSSIAN_LOCALE, "WINEDEBUG": "+relay"})
            expect_boxes(run, [(*install_question(russian), [IDYES, IDNO], IDYES),
                               (*start_question(russian), [IDYES, IDNO], IDNO)])
            expect_equal([box.labels for box in run.boxes], [["&Да", "&Нет"]] * 2, "button labels")
            expect_equal(RELAYED_BOX.findall(run.stdout), [("00042024", "00000419")] * 2,
                         "style and language id of each MessageBoxExA")
            expect_equal(run.code, EXIT_INSTALLED, "exit code")
            expect_installed(prefix)
    finally:
        prefix.run("reg", ["delete", RELAY_KEY, "/v", "RelayInclude", "/f"])


# ---------------------------------------------------------------------------------------------- the run log and
#                                                                                                unseen stations

LOG = "C:\\tilo logs\\run.log"  # a blank in the path: /log="..." takes it whole
LOG_LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+\] (.*)$")


def log_texts(prefix, path):
    """The texts of a run log's lines (UTF-8, a mark at its start, CR LF), each checked for its time stamp."""
    data = prefix.unix_path(path).read_bytes()
    expect(data.startswith(b"\xef\xbb\xbf") and data.count(b"\xef\xbb\xbf") == 1, f"one UTF-8 mark at the start of {path}")
    text = data[3:].decode("utf-8")
    expect(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), f"CR LF line ends in {path}")
    texts = []
    for line in text[:-2].split("\r\n"):
        match = LOG_LINE.match(line)
        expect(match, f"a log line without its time stamp: {line!r}")
        texts.append(match.group(1))
    print(f"{path}:\n  " + "\n  ".join(texts))
    return texts


def fresh_log(prefix):
    """LOG's folder made and the file removed, for a run to start it anew."""
    path = prefix.unix_path(LOG)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.unlink(missing_ok=True)


def expect_in_log(texts, expected):
    """The lines, in this order, among the log's texts (a line may be given by its start)."""
    position = 0
    for line in expected:
        found = next((i for i in range(position, len(texts)) if texts[i].startswith(line)), None)
        expect(found is not None, f"the log lacks {line!r} (after line {position})")
        position = found + 1


def temp_log(prefix):
    """%TEMP%\\tilo-update.log of the prefix's user, removed before a run."""
    temp = prefix.run("cmd", ["/c", "echo", "%TEMP%"]).stdout.strip()
    path = temp + "\\tilo-update.log"
    prefix.unix_path(path).unlink(missing_ok=True)
    return path


@scenario("log-modest-runapp", "64")
def log_modest_runapp(prefix):
    # A silent update with Tilo running, /log="C:\tilo logs\run.log" before the switches: the log names every
    # step, from the host folder to the exit code; a second run appends to it.
    fresh_log(prefix)
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        host = prefix.start_host(HOST_FOLDER, ["hold"], log=HOST_LOG)
        run = run_updater(prefix, updater, ["/log=" + LOG, "modest", "runapp"], env=host.env)
        expect_boxes(run, [])
        expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect_host_quit(host)
        expect_installed(prefix)
        expect_host_restarted(host, parent="explorer.exe")
        expect_in_log(log_texts(prefix, LOG), [
            f'tilo-update.exe 1.0.0.0, command line: "/log={LOG}" modest runapp',
            "Windows: Microsoft Windows 7 64-bit Service Pack 1; token elevated: yes",
            f"Host folder {HOST_FOLDER}",
            "Language file english.lng, language id 1033",
            "Tilo is running: asked to quit",
            "Self-check: the updater's file is intact",
            f"Package written: {PACKAGE_TARGET}",
            f'Size record: "EstimatedSize" {estimated_size(prefix)} KiB written to',
            f"Tilo started through the desktop shell, as the desktop user: {HOST_FOLDER}Tilo.exe",
            "Exit code 0: the package was installed",
        ])
        run = run_updater(prefix, updater, ["MODEST", "/LOG=" + LOG])
        expect_equal(run.code, EXIT_INSTALLED, "exit code of the second run")
        texts = log_texts(prefix, LOG)
        expect_equal(len([text for text in texts if text.startswith("Exit code 0")]), 2, "runs in the log")
        expect_equal(texts[-2:], ['Tilo not started: no "runapp"', "Exit code 0: the package was installed"],
                     "the second run's last lines")


@scenario("update-host-without-shell", "64")
def update_host_without_shell(prefix):
    # Where the desktop shell cannot be reached (here: oleaut32, which its automation needs, disabled for the
    # updater), the elevated updater starts Tilo itself, and the log says why.
    fresh_log(prefix)
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        host = prefix.start_host(HOST_FOLDER, log=HOST_LOG)
        overrides = prefix.env()["WINEDLLOVERRIDES"].replace("=d", ",oleaut32=d")
        run = run_updater(prefix, updater, ["modest", "runapp", "/log=" + LOG],
                          env=dict(host.env, WINEDLLOVERRIDES=overrides))
        expect_equal(run.code, EXIT_INSTALLED, "exit code")
        expect_host_quit(host)
        expect_host_restarted(host)
        expect_in_log(log_texts(prefix, LOG), [
            "The desktop shell cannot start Tilo: ",
            f"Tilo started directly: {HOST_FOLDER}Tilo.exe",
            "Exit code 0: the package was installed"])


@scenario("log-stop", "64")
def log_stop(prefix):
    # The uninstall entry names a folder without tilo.exe: the box is shown as always, and the log holds its
    # text and the exit code.
    fresh_log(prefix)
    with prefix.installation(package=OLDER_PACKAGE, host=False) as updater:
        run = run_updater(prefix, updater, ["modest", "/log=" + LOG])
        expect_boxes(run, [(*NO_HOST_BOX, [IDOK], IDOK)])
        expect_equal(run.code, EXIT_REFUSED, "exit code")
        expect_equal(log_texts(prefix, LOG)[-5:], [
            f"Tilo is not installed: no file {HOST_FOLDER}tilo.exe",
            "Window station visible (UOI_FLAGS 1)",
            "Showing box [Tilo update] There's no Tilo installed. | Please install the program first.",
            "Answered: OK",
            "Exit code 2: refused before installing, nothing was written"], "the log's last lines")


@scenario("log-planted-hard-link", "64")
def log_planted_hard_link(prefix):
    # Another user plants a hard link to a file of their choice where the log goes: in %TEMP% for /log and for a
    # window station nobody sees (C:\Windows\Temp under SYSTEM), or where /log=PATH points. The updater never
    # appends to it: the other file keeps its bytes, the log goes to a new file beside the link, and the update
    # ends as it would without the link.
    other = HARNESS_FOLDER + "\\planted-target.txt"
    other_bytes = b"a file the updater must not write to\r\n"
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        for way in ("/log", "/log=PATH", "own station"):
            log = LOG if way == "/log=PATH" else temp_log(prefix)
            planted = prefix.unix_path(log)
            planted.parent.mkdir(parents=True, exist_ok=True)
            for old in planted.parent.glob(planted.stem + "-*" + planted.suffix):
                old.unlink()
            prefix.unix_path(other).write_bytes(other_bytes)
            planted.unlink(missing_ok=True)
            planted.hardlink_to(prefix.unix_path(other))  # what CreateHardLinkA makes: Wine counts 2 links
            if way == "own station":
                code = run_on_own_station(prefix, updater, ["modest"])
            else:
                code = run_updater(prefix, updater, ["modest", "/log=" + LOG if way == "/log=PATH" else "/log"]).code
            expect_equal(code, EXIT_INSTALLED, f"exit code ({way})")
            expect_installed(prefix)
            expect_equal(prefix.unix_path(other).read_bytes(), other_bytes, f"the linked file ({way})")
            beside = list(planted.parent.glob(planted.stem + "-*" + planted.suffix))
            expect_equal(len(beside), 1, f"new log files beside {log} ({way})")
            expect_in_log(log_texts(prefix, log[:-len(planted.name)] + beside[0].name), [
                f'The log file "{log}" is not written: it has 2 links; the log goes to "',
                "Exit code 0: the package was installed"])
            planted.unlink()
            beside[0].unlink()


@scenario("update-escaped-error", "64")
def update_escaped_error(prefix):
    # A "TheLastRunFolder" that is no text raises an error that no step handles: it unwinds through the exe's
    # own runtime helpers to the program entry, which shows it in the one bilingual box and ends with code 6,
    # leaving the installation as it was.
    fresh_log(prefix)
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        prefix.import_reg(f"""Windows Registry Editor Version 5.00

[{winelib.SETTINGS_KEY}]
"TheLastRunFolder"=dword:00000001
""")
        run = run_updater(prefix, updater, ["modest", "/log=" + LOG])
        expect_boxes(run, [("Tilo update", 'The registry value "TheLastRunFolder" is not a text value.\r\n'
                                           "The update has stopped.", [IDOK], IDOK)])
        expect_equal(run.code, EXIT_UNEXPECTED, "exit code")
        expect_package(prefix, OLDER_PACKAGE, "after the error")
        expect_equal(estimated_size(prefix), None, "EstimatedSize")
        expect(log_texts(prefix, LOG)[-1].startswith("Exit code 6: "), "the log ends with exit code 6")


@scenario("log-russian", "64")
def log_russian(prefix):
    # A Russian Windows: the bilingual box in Russian (Windows-1251 bytes) reaches the log as UTF-8, and so do
    # the texts of russian.lng.
    fresh_log(prefix)
    russian = winelib.LanguageFile("russian.lng", "cp1251")
    with prefix.installation(package=OLDER_PACKAGE, host=False) as updater:
        run = run_updater(prefix, updater, ["/log=" + LOG], env={"LANG": RUSSIAN_LOCALE})
        expect_equal(run.code, EXIT_REFUSED, "exit code (no tilo.exe)")
        expect_equal(log_texts(prefix, LOG)[-3], 'Showing box [Обновление программы "Тило"] Нет установленной программы '
                     '"Тило"! | Пожалуйста, сначала установите её.', "the box in the log")
    fresh_log(prefix)
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        run = run_updater(prefix, updater, ["/log=" + LOG], answers=[IDNO], env={"LANG": RUSSIAN_LOCALE})
        expect_equal(run.code, EXIT_DECLINED, "exit code (No)")
        caption, text = install_question(russian)
        expect_equal(log_texts(prefix, LOG)[-3:-1], [f"Showing question [{caption}] "
                     f"{text.replace(chr(13) + chr(10), ' | ')}", "Answered: No"], "the question in the log")


def run_waited(prefix, updater, arguments, answers=()):
    """Runs the updater as a script does, with "start /wait" in a batch file, and gives its whole exit code as
    %ERRORLEVEL% holds it (Wine hands Linux only its low 8 bits)."""
    batch = HARNESS_FOLDER + "\\run-waited.cmd"
    prefix.unix_path(batch).write_text(f'@start "" /wait "{updater}" {" ".join(arguments)}\r\n'
                                       "@echo exit code %ERRORLEVEL%\r\n")
    run = prefix.run_answering("cmd", ["/c", batch], answers=answers, cwd=DOWNLOADS, watch="tilo-update.exe")
    match = re.search(r"exit code (-?\d+)", run.stdout)
    expect(match, f"the batch file printed no exit code: {run.stdout!r}")
    run.code = int(match.group(1))
    print(f"start /wait tilo-update.exe {' '.join(arguments)}: exit code {run.code}")
    for box in run.boxes:
        print(f"  {box}")
    return run


@scenario("quiet-no-host", "64")
def quiet_no_host(prefix):
    # "modest /quiet" on the visible desktop, where tilo.exe is missing: the fully unattended install shows no
    # box, ends with exit code 2, and the default log holds the box's text, without /log.
    with prefix.installation(package=OLDER_PACKAGE, host=False) as updater:
        log = temp_log(prefix)
        run = run_updater(prefix, updater, ["modest", "/quiet"])
        expect_boxes(run, [])
        expect_equal(run.code, EXIT_REFUSED, "exit code")
        expect_package(prefix, OLDER_PACKAGE, "after the refusal")
        texts = log_texts(prefix, log)
        expect_in_log(texts, [
            "Mode: silent (modest), Tilo is not started; boxes: none (/quiet); log file: " + log,
            f"Tilo is not installed: no file {HOST_FOLDER}tilo.exe",
            "Not shown box [Tilo update] There's no Tilo installed. | Please install the program first.",
            "Exit code 2: refused before installing, nothing was written"])


@scenario("usage", "64")
def usage(prefix):
    # "/?" shows the usage and nothing else happens, even after "modest runapp"; a mistyped option shows the same
    # usage under its name. Both end with exit code 1639, the installation as it was.
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        log = temp_log(prefix)
        for arguments, start in ((["modest", "runapp", "/?"], ""), (["modest", "/quite"], "Unknown option: /quite\r\n\r\n")):
            run = run_waited(prefix, updater, arguments, answers=[IDOK])
            expect_equal(run.code, EXIT_USAGE, f"exit code of {arguments}")
            expect_equal(len(run.boxes), 1, f"boxes of {arguments}")
            box = run.boxes[0]
            expect_equal((box.caption, box.buttons), ("Tilo update", [IDOK]), f"the usage box of {arguments}")
            expect(box.text.startswith(start + "tilo-update.exe [modest [runapp]] [/quiet] [/log[=PATH]]\r\n"),
                   f"the usage text of {arguments}: {box.text!r}")
            expect("1639 this usage was shown (nothing was done)" in box.text, f"exit codes in the usage: {box.text!r}")
            expect_package(prefix, OLDER_PACKAGE, f"after {arguments}")
            expect_equal(estimated_size(prefix), None, "EstimatedSize")
        expect(not prefix.unix_path(log).exists(), "a visible run without /log writes no log")


@scenario("log-missing-folder", "64")
def log_missing_folder(prefix):
    # /log into a folder that does not exist: the update runs as without /log, and the log lands in the default
    # file, whose lines say why; so does a /log that names the package, which stays the carried one.
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        # Wine's text of error 3 is its own ("Path not found"); Windows says "The system cannot find the path
        # specified".
        for option, why in (("/log=C:\\no such folder\\run.log", 'The log file "C:\\no such folder\\run.log" cannot '
                             "be written (Windows error 3 ("),
                            ("/log:" + PACKAGE_TARGET, f'The log file "{PACKAGE_TARGET}" is not written: the update '
                             "writes package files of this kind (.3bs)")):
            log = temp_log(prefix)
            run = run_updater(prefix, updater, ["modest", option])
            expect_boxes(run, [])
            expect_equal(run.code, EXIT_INSTALLED, f"exit code with {option}")
            expect_installed(prefix)
            texts = log_texts(prefix, log)
            expect(texts[2].startswith(why) and texts[2] != why + "))", f"the reason at the top: {texts[2]!r}")
            expect_equal(texts[3], f'The log goes to the default file "{log}" instead', "the fallback at the top")
            expect_in_log(texts, [f"Mode: silent (modest), Tilo is not started; boxes: shown; log file: {log}",
                                  f"Package written: {PACKAGE_TARGET}", "Exit code 0: the package was installed"])


@scenario("host-folder-with-percent", "64")
def host_folder_with_percent(prefix):
    # A host folder named C:\pct\%USERNAME%\ (a literal variable name, as some installers leave behind), and a
    # decoy Tilo where the name expands to, C:\pct\<user>\. Wine's ShellExecute, and the desktop shell's, expand
    # %USERNAME% in a path: "modest runapp" must start the installed folder's tilo.exe and no other. Each stand-in
    # host logs to started.log in its own folder (no TILO_HOST_LOG), so the folder of the one started shows.
    user = prefix.run("cmd", ["/c", "echo", "%USERNAME%"]).stdout.strip()
    folder, decoy = "C:\\pct\\%USERNAME%\\", f"C:\\pct\\{user}\\"
    expect(user and "%" not in user, f"USERNAME in the prefix: {user!r}")
    prefix.host_environment({})
    try:
        with prefix.installation(folder=folder, package=OLDER_PACKAGE) as updater:
            prefix.prepare_host_folder(decoy)
            fresh_log(prefix)
            run = run_updater(prefix, updater, ["modest", "runapp", "/log=" + LOG])
            expect_boxes(run, [])
            expect_equal(run.code, EXIT_INSTALLED, "exit code")
            started = prefix.unix_path(folder + "started.log")
            deadline = time.monotonic() + 10
            while not started.exists() and time.monotonic() < deadline:
                time.sleep(0.05)
            expect(started.exists(), f"the tilo.exe of {folder} was not started")
            expect(not prefix.unix_path(decoy + "started.log").exists(), f"the decoy in {decoy} was started")
            expect_equal(started.read_text().split("\t")[1], folder.rstrip("\\"), "the started host's folder")
            expect_in_log(log_texts(prefix, LOG), [
                f"Host folder {folder} from the uninstall entry",
                'The path of Tilo holds "%", which the shell\'s ways may read as a variable: starting it by '
                "CreateProcess, the path as it stands",
                f"Tilo started directly: {folder}Tilo.exe",
                "Exit code 0: the package was installed"])
    finally:
        prefix.stop_all_hosts()
        shutil.rmtree(prefix.unix_path("C:\\pct"), ignore_errors=True)


STATION_RUN = HARNESS_FOLDER + "\\station-run.exe"


def run_on_own_station(prefix, updater, arguments=(), via=()):
    """Runs the updater on a window station of its own, which nobody sees (through the programs `via`, which
    pass the station on without naming it); its exit code, or "hung" when it waited on something for 30 s."""
    prefix.install(winelib.TEST_PROGRAMS / "station-run.exe", STATION_RUN)
    run = prefix.run(STATION_RUN, ["30000", *via, updater, *arguments], timeout=60)
    print(f"on its own station: tilo-update.exe {' '.join(arguments)}: {run.stdout.strip()!r}, {run.seconds:.2f} s")
    expect_equal(run.code, 0, f"station-run.exe: {run.stdout!r}")
    return "hung" if "hung" in run.stdout else int(re.search(r"exit: (\d+)", run.stdout).group(1))


@scenario("station-no-box", "64")
def station_no_box(prefix):
    # The updater on a window station of its own, as under a service: no box anywhere, the process ends on its
    # own, and %TEMP%\tilo-update.log holds what the boxes would have said, without /log. The station is known
    # from the start (named in the process's start-up information), or asked of user32 when a box is due
    # (started through cmd.exe, which passes the station on without naming it).
    with prefix.installation(package=OLDER_PACKAGE, host=False) as updater:
        for via, why in (((), 'the window station "tilo-test-station" is not the interactive one'),
                         (("C:\\windows\\system32\\cmd.exe", "/c"), "UOI_FLAGS 0")):
            log = temp_log(prefix)
            expect_equal(run_on_own_station(prefix, updater, via=via), EXIT_REFUSED, "exit code (no tilo.exe)")
            expect_in_log(log_texts(prefix, log), [
                f"Window station not visible ({why}): no box is shown, every question counts as No",
                "Not shown box [Tilo update] There's no Tilo installed. | Please install the program first.",
                "Exit code 2: refused before installing, nothing was written"])
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        log = temp_log(prefix)
        expect_equal(run_on_own_station(prefix, updater), EXIT_DECLINED, "exit code (the question counts as No)")
        expect_package(prefix, OLDER_PACKAGE, "after the question nobody saw")
        expect_in_log(log_texts(prefix, log), [
            "Not shown question [" + install_question(ENGLISH)[0] + "] " +
            install_question(ENGLISH)[1].replace("\r\n", " | ") + " -> counts as No",
            "Exit code 1: declined, nothing was written"])


@scenario("station-modest-runapp", "64")
def station_modest_runapp(prefix):
    # A silent update with runapp on a station nobody sees: Tilo is started in the console session as the user
    # logged on there (Wine has one: its own user in session 1), on the interactive desktop, from its folder.
    with prefix.installation(package=OLDER_PACKAGE) as updater:
        log = temp_log(prefix)
        host = prefix.start_host(HOST_FOLDER, log=HOST_LOG)
        prefix.stop_host(host)
        expect_equal(run_on_own_station(prefix, updater, ["modest", "runapp"]), EXIT_INSTALLED, "exit code")
        expect_installed(prefix)
        expect_host_restarted(host)  # its parent, the updater, has ended by then: the log tells the way
        expect_in_log(log_texts(prefix, log), [
            f"Package written: {PACKAGE_TARGET}",
            "Tilo started in console session 1 as the user logged on there",
            "Exit code 0: the package was installed"])


# ---------------------------------------------------------------------------------------------- a package that
#                                                                                                stays held

EXIT_PACKAGE_HELD, EXIT_RESTART_COMPLETES = 4, 3010
SESSION_MANAGER = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager"
PENDING_RENAMES = "PendingFileRenameOperations"
OTHER_PROGRAM = HARNESS_FOLDER + "\\other program\\"
# Another program's work for the next restart, scheduled before ours: a deletion and a replacement.
OTHER_PENDING = ["\\??\\" + OTHER_PROGRAM + "stale.tmp", "",
                 "\\??\\" + OTHER_PROGRAM + "agent.new", "!\\??\\" + OTHER_PROGRAM + "agent.dll"]


def multi_sz(strings):
    """A REG_MULTI_SZ's bytes: each string in UTF-16 with its NUL, then one more NUL."""
    return b"".join(text.encode("utf-16-le") + b"\0\0" for text in strings) + b"\0\0"


def pending_renames(prefix):
    """The (source, target) strings of PendingFileRenameOperations, in order; [] when there is none."""
    value = prefix.reg_raw(SESSION_MANAGER, PENDING_RENAMES)
    if value is None:
        return []
    expect_equal(value[0], 7, f"the type of {PENDING_RENAMES}")
    parts, strings = value[1].decode("utf-16-le").split("\0"), []
    while len(parts) >= 2 and parts[0]:  # an empty source ends the list
        strings += parts[:2]
        parts = parts[2:]
    return strings


def schedule_other_program(prefix):
    """Another program's files and its pending entries (OTHER_PENDING); their raw bytes."""
    folder = prefix.unix_path(OTHER_PROGRAM)
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    (folder / "stale.tmp").write_bytes(b"to be deleted at the restart")
    (folder / "agent.new").write_bytes(b"the agent's new library")
    (folder / "agent.dll").write_bytes(b"the agent's old library")
    data = multi_sz(OTHER_PENDING)
    prefix.import_reg(f'Windows Registry Editor Version 5.00\n\n[{SESSION_MANAGER}]\n'
                      f'"{PENDING_RENAMES}"=hex(7):{",".join(f"{byte:02x}" for byte in data)}\n')
    return data


def expect_other_program_done(prefix):
    folder = prefix.unix_path(OTHER_PROGRAM)
    expect_equal(sorted(path.name for path in folder.iterdir()), ["agent.dll"], "the other program's files")
    expect_equal((folder / "agent.dll").read_bytes(), b"the agent's new library", "the other program's library")


def beside_package(prefix):
    return sorted(path.name for path in prefix.unix_path(HOST_FOLDER).glob(PACKAGE_TEMPORARIES))


def our_pending(name):
    return ["\\??\\" + HOST_FOLDER + name, "!\\??\\" + PACKAGE_TARGET]


class Holder:
    """core-driver holding an existing file open for reading and sharing nothing, as a program that is not Tilo
    does, until `release`."""

    def __init__(self, prefix, path):
        self.stop = prefix._scratch_file("release")
        self.process, self.log = prefix.start(winelib.CORE_DRIVER, ["hold-until", path,
                                                                    "Z:" + str(self.stop).replace("/", "\\")])
        deadline = time.monotonic() + 30
        while "holding" not in self.log.read_text(errors="replace"):
            expect(self.process.poll() is None and time.monotonic() < deadline,
                   f"the holder: {self.log.read_text()!r}")
            time.sleep(0.02)

    def release(self):
        self.stop.touch()
        try:
            code = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            winelib.stop_pid(self.process.pid)
            raise AssertionError("the holder did not let go") from None
        expect_equal(code, 0, "the holder's exit code")


def run_updater_whole_code(prefix, updater, arguments):
    """run_updater with the whole exit code, as a distribution agent reads it (GetExitCodeProcess)."""
    run = prefix.run_answering(winelib.EXIT_CODE, [updater, *arguments], cwd=DOWNLOADS, watch="tilo-update.exe")
    expect_equal(run.code, 0, f"exit-code.exe: {run.stdout!r}")
    run.code = int(fields(run.stdout)["exit"])
    print(f"tilo-update.exe {' '.join(arguments)}: exit code {run.code} after {run.seconds:.2f} s; boxes "
          f"{[str(box) for box in run.boxes]}")
    return run


def held_run(prefix, updater, others):
    """A silent run while another program holds the package: 3010, no box, the installed package as it was,
    the carried one complete beside it, and its replacement pending after the other program's entries. The
    name of the file beside."""
    run = run_updater_whole_code(prefix, updater, ["modest", "/log=" + LOG])
    expect_equal(run.code, EXIT_RESTART_COMPLETES, "exit code of a held run")
    expect_boxes(run, [])
    expect_equal(prefix.unix_path(PACKAGE_TARGET).read_bytes(), OLDER_PACKAGE, "the held package")
    names = beside_package(prefix)
    expect_equal(len(names), 1, f"files beside the package: {names}")
    expect(prefix.unix_path(HOST_FOLDER + names[0]).read_bytes() == winelib.CARRIED_PACKAGE.read_bytes(),
           "the file beside the package is the carried package")
    expect_equal(pending_renames(prefix), OTHER_PENDING + our_pending(names[0]), "the pending renames")
    expect_in_log(log_texts(prefix, LOG)[-6:], [
        f"Holders of {PACKAGE_TARGET}: the Restart Manager names none",  # Wine's Restart Manager names nobody
        f"Package written beside the held one: {HOST_FOLDER}{names[0]} replaces {PACKAGE_TARGET} at the next "
        "restart; a restart completes the update",
        "Exit code 3010: the package replaces the held one at the next restart"])
    return names[0]


@contextmanager
def held_package(prefix):
    """An installation whose package another program holds, beside that program's pending work; the updater,
    the other program's pending bytes and the holder. Whatever is left pending goes at the end."""
    fresh_log(prefix)
    try:
        with prefix.installation(package=OLDER_PACKAGE) as updater:
            others = schedule_other_program(prefix)
            holder = Holder(prefix, PACKAGE_TARGET)
            try:
                yield updater, others, holder
            finally:
                holder.stop.touch()
    finally:
        prefix.run("reg", ["delete", SESSION_MANAGER, "/v", PENDING_RENAMES, "/f"])
        shutil.rmtree(prefix.unix_path(OTHER_PROGRAM), ignore_errors=True)


def expect_restart_installs(prefix):
    prefix.restart()
    expect_package(prefix, winelib.CARRIED_PACKAGE.read_bytes(), "after the restart")
    expect_other_program_done(prefix)
    expect_equal(prefix.reg_raw(SESSION_MANAGER, PENDING_RENAMES), None, "pending renames after the restart")


@scenario("held-package-restart", "64")
def held_package_restart(prefix):
    # Another program holds the package through the whole silent run: 3010, and `wineboot -r` (Wine's restart)
    # then leaves the carried package in place, nothing beside it, and the other program's work done.
    with held_package(prefix) as (updater, others, holder):
        held_run(prefix, updater, others)
        holder.release()
        expect_restart_installs(prefix)


@scenario("held-package-twice", "64")
def held_package_twice(prefix):
    # Two held runs leave one pending replacement, the second run's; one restart installs it.
    with held_package(prefix) as (updater, others, holder):
        first = held_run(prefix, updater, others)
        second = held_run(prefix, updater, others)
        expect(first != second, f"the second run wrote a file of its own: {second}")
        holder.release()
        expect_restart_installs(prefix)


@scenario("held-package-then-direct", "64")
def held_package_then_direct(prefix):
    # A held run, then the holder ends and a second run installs at once: nothing of ours is pending any more,
    # the other program's entries are as it wrote them, and a restart does not touch the package.
    with held_package(prefix) as (updater, others, holder):
        held_run(prefix, updater, others)
        holder.release()
        run = run_updater_whole_code(prefix, updater, ["modest", "/log=" + LOG])
        expect_equal(run.code, EXIT_INSTALLED, "exit code once the holder is gone")
        expect_installed(prefix)
        expect_equal(prefix.reg_raw(SESSION_MANAGER, PENDING_RENAMES), (7, others), "the pending renames")
        expect_in_log(log_texts(prefix, LOG)[-4:], [f"Pending replacement of {PACKAGE_TARGET} cancelled (1)"])
        expect_restart_installs(prefix)


@scenario("held-package-interactive", "64")
def held_package_interactive(prefix):
    # Without `modest` the user is there to close the holder and try again: the installed version cannot be
    # read, the box says so, the run ends with 4, the log names what the Restart Manager said, and nothing of ours
    # is left beside the package or pending.
    with held_package(prefix) as (updater, others, holder):
        run = run_updater(prefix, updater, ["/log=" + LOG], answers=[IDOK])
        expect_equal(run.code, EXIT_PACKAGE_HELD, "exit code")
        expect_boxes(run, [(ENGLISH.text("progname"), ENGLISH.block("filecantopen", PACKAGE_TARGET), [IDOK], IDOK)])
        expect_equal(prefix.unix_path(PACKAGE_TARGET).read_bytes(), OLDER_PACKAGE, "the held package")
        expect_equal(beside_package(prefix), [], "files beside the package")
        expect_equal(prefix.reg_raw(SESSION_MANAGER, PENDING_RENAMES), (7, others), "the pending renames")
        expect_in_log(log_texts(prefix, LOG), [
            f"The installed package {PACKAGE_TARGET} stayed in use; its version cannot be read",
            f"Holders of {PACKAGE_TARGET}: the Restart Manager names none",
            "Exit code 4"])
        holder.release()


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
