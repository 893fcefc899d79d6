"""The Wine test machinery: an Xvfb display, one Wine prefix per test run, the Windows build's programs inside
it, the registry, and the message boxes of a program read and answered through boxbot.exe.

Standard library only. Every process this module starts writes to files, never to a pipe: Wine's own
background processes (wineserver, services.exe, explorer.exe) inherit the standard handles of the program
that started them and outlive it, and would keep a pipe (and so ctest or the caller) waiting.
"""

import json
import os
import shutil
import signal
import subprocess
import threading
import time
from contextlib import contextmanager
from dataclasses import dataclass, field
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
WINDOWS_BUILD_DIR = Path(os.environ.get("TILO_WINDOWS_BUILD_DIR", SOURCE_DIR / "build" / "windows"))
STATE_DIR = Path(os.environ.get("TILO_WINE_STATE_DIR", SOURCE_DIR / "build" / "wine"))

UPDATER = WINDOWS_BUILD_DIR / "tilo-update.exe"
CARRIED_PACKAGE = WINDOWS_BUILD_DIR / "package.3bs"
TEST_PROGRAMS = WINDOWS_BUILD_DIR / "tests" / "windows"
BOXBOT = TEST_PROGRAMS / "boxbot.exe"
STAND_IN_HOST = TEST_PROGRAMS / "tilo.exe"
CORE_DRIVER = TEST_PROGRAMS / "core-driver.exe"
WRITE_BYTES = TEST_PROGRAMS / "write-bytes.exe"
EXIT_CODE = TEST_PROGRAMS / "exit-code.exe"
SAFE_WRITE = TEST_PROGRAMS / "safe-write.exe"
UNWIND_CHECK = TEST_PROGRAMS / "unwind-check.exe"
LANGUAGE_DIR = SOURCE_DIR / "demo" / "language"

# Where the harness keeps its programs and scratch files inside a prefix.
HARNESS_FOLDER = "C:\\tilo-harness"

IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7

# The environment of the stand-in hosts that do not inherit it (started through the desktop shell): NAME=VALUE lines.
HOST_ENVIRONMENT = HARNESS_FOLDER + "\\host-env.txt"

# A Tilo installation as the updater looks for it: the uninstall entry (in the 64-bit view on 64-bit Windows)
# naming the host folder, the user's settings key, and where a downloaded updater lies.
HOST_FOLDER = "C:\\Program Files\\Tilo\\"
DOWNLOADS = "C:\\users\\Public\\Downloads\\"
UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tilo"
SETTINGS_KEY = "HKEY_CURRENT_USER\\Software\\Vesk's\\Tilo"

# Settings of every prefix: no 2-second wait after each closed box (there is no window manager), no crash
# dialog that would wait for a person (a crash ends the program with an exit code instead).
PREFIX_SETTINGS = """REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000
"""


class HarnessError(Exception):
    pass


# ---------------------------------------------------------------------------------------------- processes


def _spawn(command, log, env=None, cwd=None, pass_fds=()):
    """Starts a process in a session of its own, its output going to the file `log`."""
    with open(log, "ab") as out:
        return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=env,
                                cwd=cwd, pass_fds=pass_fds, start_new_session=True)


def stop_pid(pid, grace=5.0):
    """Ends one process that this harness started, by its id: SIGTERM, then SIGKILL after `grace` seconds."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        try:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                return
        except ChildProcessError:  # not our child: poll for it to go
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                return
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


# ---------------------------------------------------------------------------------------------- display


def start_display(log):
    """Starts Xvfb on a display number that it picks free itself; returns (pid, ":N")."""
    if not shutil.which("Xvfb"):
        raise HarnessError("Xvfb is not installed (make deps installs it)")
    read_end, write_end = os.pipe()
    try:
        xvfb = _spawn(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                      log, pass_fds=(write_end,))
    finally:
        os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as reader:
        number = reader.readline().strip()
    if not number.isdigit():
        stop_pid(xvfb.pid)
        raise HarnessError(f"Xvfb did not start; see {log}")
    return xvfb.pid, ":" + number.decode()


# ---------------------------------------------------------------------------------------------- boxes


@dataclass
class Box:
    caption: str
    text: str
    buttons: list
    clicked: int  # the button that answered it; 0 when a person answers
    seen: float = 0.0  # when boxbot first saw it, time.time() seconds (within one 20 ms poll)
    labels: list = field(default_factory=list)  # the button texts, in the box's language

    def __str__(self):
        return f"[{self.caption}] {self.text!r} buttons {self.buttons} answered {self.clicked}"


def _unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"\\": "\\", "t": "\t", "r": "\r", "n": "\n"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def parse_boxes(output):
    boxes = []
    for line in output.splitlines():
        fields = line.split("\t")
        if fields[0] == "BOX" and len(fields) == 9:
            buttons = [int(b) for b in fields[5].split(",") if b]
            labels = [_unescape(label) for label in fields[8].split(",")] if fields[8] else []
            boxes.append(Box(_unescape(fields[3]), _unescape(fields[4]), buttons, int(fields[6]), float(fields[7]),
                             labels))
    return boxes


@dataclass
class Run:
    code: int
    stdout: str = ""
    boxes: list = field(default_factory=list)
    seconds: float = 0.0  # from the start of `wine` to the end of the program
    started_at: float = 0.0  # time.time() just before `wine` started, to set boxbot's times against


@dataclass
class Host:
    """A running stand-in host and its log (started.log beside it, or where TILO_HOST_LOG of `env` says)."""
    process: subprocess.Popen
    log: Path
    env: dict = field(default_factory=dict)

    def lines(self):
        """The log's lines, each split at its tabs: ["started", cwd, arguments], ["ready", state], ..."""
        try:
            return [line.split("\t") for line in self.log.read_text(errors="replace").splitlines() if line]
        except FileNotFoundError:
            return []


# ---------------------------------------------------------------------------------------------- language files


class LanguageFile:
    """The texts of one of Tilo's language files, looked up as the updater looks them up, to know what its
    boxes must say: "[key]" then the value line; a block goes on to the first blank line, joined with CR LF."""

    def __init__(self, name, encoding="cp1252"):
        data = (LANGUAGE_DIR / name).read_bytes().split(b"\x1a")[0]
        self.lines = [line.replace("\r", "") for line in data.decode(encoding).split("\n")]

    def _value_index(self, key):
        header = "[" + key.lower() + "]"
        for index, line in enumerate(self.lines[:-1]):
            if line.lower().startswith(header):
                return index + 1
        raise KeyError(key)

    def text(self, key, *arguments):
        return fill_placeholders(self.lines[self._value_index(key)], arguments)

    def block(self, key, *arguments):
        index = self._value_index(key)
        lines = [self.lines[index]]
        for line in self.lines[index + 1:]:
            if all(character <= " " for character in line):
                break
            lines.append(line)
        return fill_placeholders("\r\n".join(lines), arguments)


def fill_placeholders(text, arguments):
    """"%1".."%4" in turn, each while the text has it and an argument is there for it."""
    for number, argument in enumerate(arguments[:4], start=1):
        if f"%{number}" not in text:
            break
        text = text.replace(f"%{number}", argument)
    return text


# ---------------------------------------------------------------------------------------------- prefix


class Prefix:
    """One Wine prefix (64-bit or 32-bit Windows) on one display."""

    def __init__(self, path, arch, display):
        self.path = Path(path)
        self.arch = arch  # "win64" or "win32"
        self.display = display
        self.scratch = self.path.parent / (self.path.name + "-scratch")
        self._counter = 0

    # -- environment and paths

    def env(self, extra=None):
        env = dict(os.environ)
        for name in ("WINEDEBUG", "WINEDLLOVERRIDES", "WINEARCH", "LC_ALL"):
            env.pop(name, None)
        env.update(WINEPREFIX=str(self.path), WINEARCH=self.arch, DISPLAY=self.display, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d", LANG=os.environ.get("LANG") or "C.UTF-8")
        env.update(extra or {})
        return env

    def unix_path(self, windows_path):
        """The Linux path of a path on the prefix's drive C."""
        if windows_path[:3].upper() != "C:\\":
            raise HarnessError(f"not a path on drive C: {windows_path}")
        return self.path / "drive_c" / Path(*windows_path[3:].replace("\\", "/").split("/"))

    def _scratch_file(self, stem):
        self.scratch.mkdir(parents=True, exist_ok=True)
        self._counter += 1
        return self.scratch / f"{stem}-{os.getpid()}-{self._counter}"

    # -- life cycle

    def create(self):
        """A fresh prefix: wineboot, the harness settings, boxbot inside, a wineserver that stays up."""
        self.shut_down()
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self.scratch, ignore_errors=True)
        self.scratch.mkdir(parents=True)
        self.path.mkdir(parents=True)
        # A wineserver that stays up until shut_down: later programs start at once, without a server start-up.
        self.wineserver("-p")
        log = self.scratch / "wineboot.log"
        boot = _spawn(["wineboot", "-i"], log, env=self.env())
        if boot.wait(timeout=300) != 0:
            raise HarnessError(f"wineboot failed for {self.path}; see {log}")
        self.import_reg(PREFIX_SETTINGS)
        self.install(BOXBOT, HARNESS_FOLDER + "\\boxbot.exe")
        # The first boot leaves two services.exe running (Wine 8). With two service managers every service
        # start waits 10 s for its timeout, and each new desktop (explorer.exe, started again for the next
        # window after the last one has been idle a while) starts one: a new server starts just one.
        self.wineserver("-k")
        self.wineserver("-p")

    def wineserver(self, *arguments):
        subprocess.run(["wineserver", *arguments], env=self.env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)

    def shut_down(self):
        """Ends every process of this prefix (and only this prefix)."""
        if self.path.exists():
            self.wineserver("-k")

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self.scratch, ignore_errors=True)

    # -- files

    def install(self, source, windows_path):
        """Copies a file of the build into the prefix."""
        target = self.unix_path(windows_path)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)
        return windows_path

    def prepare_host_folder(self, folder, host=True, package=None, files=None):
        """A fresh host installation folder: the stand-in tilo.exe, an optional "mavu.3bs" with the given bytes,
        and further files {relative Windows path: bytes}. Anything there before is removed."""
        unix = self.unix_path(folder)
        shutil.rmtree(unix, ignore_errors=True)
        unix.mkdir(parents=True)
        if host:
            shutil.copyfile(STAND_IN_HOST, unix / "tilo.exe")
        if package is not None:
            (unix / "mavu.3bs").write_bytes(package)
        for name, data in (files or {}).items():
            path = unix / Path(*name.split("\\"))
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
        return unix

    # -- programs

    def start(self, program, arguments=(), cwd=None, env=None, log=None):
        """Starts a Windows program (a Linux path, or a Windows path in the prefix); returns (Popen, log)."""
        log = log or self._scratch_file(Path(str(program).replace("\\", "/")).stem + ".out")
        working = self.unix_path(cwd) if cwd else self.scratch
        return _spawn(["wine", str(program), *arguments], log, env=self.env(env), cwd=working), log

    def run(self, program, arguments=(), cwd=None, env=None, timeout=60):
        """Runs a program to its end; its exit code and what it printed."""
        started_at = time.time()
        started = time.monotonic()
        process, log = self.start(program, arguments, cwd=cwd, env=env)
        # A blocking wait sees the end at once (wait with a timeout polls, at up to 50 ms apart); a timer
        # ends a program that hangs.
        overdue = threading.Timer(timeout, stop_pid, [process.pid])
        overdue.start()
        try:
            code = process.wait()
        finally:
            overdue.cancel()
        seconds = time.monotonic() - started
        if seconds >= timeout:
            raise HarnessError(f"{program} {' '.join(arguments)} did not end within {timeout} s")
        return Run(code, log.read_text(errors="replace"), seconds=seconds, started_at=started_at)

    def run_answering(self, program, arguments=(), answers=(), cwd=None, env=None, timeout=60, observe=False,
                      watch=None):
        """Runs a program while boxbot watches for its message boxes (or for those of the program named `watch`,
        which it starts): it records each box (caption, text) and answers them with the button ids of `answers`
        in turn; a box beyond them is closed with OK, or else No, and shows in the result. With `observe`,
        boxbot only records and a person answers."""
        exe = watch or Path(str(program).replace("\\", "/")).name
        stop = self._scratch_file("stop")
        stop_windows = "Z:" + str(stop).replace("/", "\\")
        mode = ["observe"] if observe else [str(a) for a in answers]
        watcher, watch_log = self.start(HARNESS_FOLDER + "\\boxbot.exe", ["watch", exe, stop_windows, *mode])
        try:
            deadline = time.monotonic() + 30
            while "READY" not in watch_log.read_text(errors="replace"):
                if watcher.poll() is not None or time.monotonic() > deadline:
                    raise HarnessError(f"boxbot did not start; see {watch_log}")
                time.sleep(0.02)
            run = self.run(program, arguments, cwd=cwd, env=env, timeout=timeout)
        finally:
            stop.touch()
            try:
                watcher.wait(timeout=30)
            except subprocess.TimeoutExpired:
                stop_pid(watcher.pid)
        run.boxes = parse_boxes(watch_log.read_text(encoding="utf-8", errors="replace"))
        return run

    # -- the stand-in host

    def start_host(self, folder, arguments=(), timeout=30, log=None):
        """Starts the stand-in tilo.exe of a host folder (a Windows path ending in a backslash), with that folder
        as its current directory, and waits until it holds the mapping, its window and, with "hold", the
        package file. Its log is `host.log` (started.log beside it, or the Windows path `log`, which then
        goes to it through TILO_HOST_LOG in `host.env`: give that to the updater, and the host it starts
        logs there too); its lines are `host.lines()`."""
        env = {"TILO_HOST_LOG": log} if log else {}
        self.host_environment(env)
        log = self.unix_path(log) if log else self.unix_path(folder) / "started.log"
        log.unlink(missing_ok=True)
        process, _ = self.start(folder + "tilo.exe", arguments, cwd=folder, env=env)
        host = Host(process, log, env)
        deadline = time.monotonic() + timeout
        while not any(line[0] == "ready" for line in host.lines()):
            if process.poll() is not None or time.monotonic() > deadline:
                stop_pid(process.pid)
                raise HarnessError(f"the stand-in host did not get ready: {host.lines()}")
            time.sleep(0.02)
        return host

    def host_environment(self, env):
        """The variables that every later stand-in host takes where its own environment lacks them, as a host that
        the desktop shell starts (with the shell's environment) does."""
        path = self.unix_path(HOST_ENVIRONMENT)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("".join(f"{name}={value}\r\n" for name, value in env.items()))

    def stop_host(self, host, timeout=30):
        """Asks a running stand-in host to quit (WM_QUIT to its window) and waits for it; its exit code."""
        if host.process.poll() is None:
            self.run(HARNESS_FOLDER + "\\boxbot.exe", ["post-quit", "TTiloMainForm"])
        try:
            return host.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            stop_pid(host.process.pid)
            raise HarnessError("the stand-in host did not quit on WM_QUIT") from None

    def stop_all_hosts(self, timeout=15):
        """Ends every stand-in host of the prefix, ours or started by the updater: WM_QUIT to the window of
        class TTiloMainForm until there is none."""
        deadline = time.monotonic() + timeout
        while self.run(HARNESS_FOLDER + "\\boxbot.exe", ["post-quit", "TTiloMainForm"]).code == 0:
            if time.monotonic() > deadline:
                raise HarnessError("a stand-in host did not quit on WM_QUIT")
            time.sleep(0.05)

    # -- a Tilo installation

    def prepare_installation(self, folder=HOST_FOLDER, package=None, host=True, languages=True,
                             estimated_size=None, updater_name="tilo-update.exe", uninstall_string=None,
                             entry_view=64):
        """A fresh Tilo installation: the host folder (the stand-in tilo.exe unless `host` is false, a
        "mavu.3bs" with the bytes `package`, the language files of demo/language), its uninstall entry in the
        view `entry_view` (64 or 32) with "UninstallString" (`uninstall_string`, else the folder's
        uninstall.exe) and "EstimatedSize" when given, no settings key, and the updater in the Downloads folder.
        Returns the Windows path of the updater."""
        self.remove_installation_keys()
        self.prepare_host_folder(folder, host=host, package=package, files={
            "language\\" + language.name: language.read_bytes()
            for language in (sorted(LANGUAGE_DIR.glob("*.lng")) if languages else [])})
        size = f'"EstimatedSize"=dword:{estimated_size:08x}\n' if estimated_size is not None else ""
        self.import_reg(f"""Windows Registry Editor Version 5.00

[{UNINSTALL_KEY}]
"DisplayName"="Tilo"
"UninstallString"="{reg_text(uninstall_string or folder + "uninstall.exe")}"
{size}""", view=entry_view)
        return self.install(UPDATER, DOWNLOADS + updater_name)

    def remove_installation_keys(self):
        """The uninstall entry in both views and the settings key."""
        for view in (64, 32):
            self.reg_delete_key(UNINSTALL_KEY, view=view)
        self.reg_delete_key(SETTINGS_KEY)

    def remove_installation(self, folder=HOST_FOLDER, downloads=()):
        """Undoes prepare_installation and what an update did: ends the hosts, removes the folder, the keys and
        the files of `downloads` (names in the Downloads folder)."""
        self.stop_all_hosts()
        self.unix_path(HOST_ENVIRONMENT).unlink(missing_ok=True)
        shutil.rmtree(self.unix_path(folder), ignore_errors=True)
        for name in downloads:
            self.unix_path(DOWNLOADS + name).unlink(missing_ok=True)
        self.remove_installation_keys()

    @contextmanager
    def installation(self, folder=HOST_FOLDER, downloads=("tilo-update.exe",), **preparation):
        """prepare_installation for a `with` block that removes it again however the block ends; gives the
        updater's Windows path."""
        try:
            yield self.prepare_installation(folder, **preparation)
        finally:
            self.remove_installation(folder, downloads)

    def folder_size(self, folder):
        """The bytes of all files below a folder of the prefix."""
        return sum(path.stat().st_size for path in self.unix_path(folder).rglob("*") if path.is_file())

    # -- registry

    # The registry tools are those of the 32-bit Windows side (/usr/bin/wine prefers the 32-bit loader), so
    # without a view they see what a 32-bit program sees: on 64-bit Windows, HKLM\Software is the
    # WOW6432Node view. `view` 64 (or 32) names the view; leave it out in a 32-bit Windows.

    def import_reg(self, text, view=None, ansi_code_page="cp1252"):
        """Imports a .reg text in one call: "Windows Registry Editor Version 5.00" is written as UTF-16 (any
        text), REGEDIT4 in the ANSI code page that the program under test sees."""
        reg = self._scratch_file("import").with_suffix(".reg")
        text = text.replace("\r\n", "\n").replace("\n", "\r\n")
        unicode = text.startswith("Windows Registry Editor Version 5.00")
        reg.write_bytes(b"\xff\xfe" + text.encode("utf-16-le") if unicode else text.encode(ansi_code_page))
        run = self.run("reg", ["import", "Z:" + str(reg).replace("/", "\\")] + _view(view))
        if run.code != 0:
            raise HarnessError(f"reg import failed for {reg}: {run.stdout}")

    def reg_query(self, key, name, view=None):
        """The (type, data) of a registry value, or None when it is missing. REG_DWORD data is an int,
        REG_SZ / REG_EXPAND_SZ a str."""
        run = self.run("reg", ["query", key, "/v", name] + _view(view))
        if run.code != 0:
            return None
        for line in run.stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0].lower() == name.lower() and parts[1].startswith("REG_"):
                data = parts[2] if len(parts) == 3 else ""
                return parts[1], int(data, 16) if parts[1] == "REG_DWORD" else data
        return None

    def reg_raw(self, key, name):
        """(type, bytes) of a value stored in hex form by `reg export` (REG_MULTI_SZ as hex(7), its UTF-16 as it
        is), or None when it is missing."""
        exported = self._scratch_file("export").with_suffix(".reg")
        if self.run("reg", ["export", key, "Z:" + str(exported).replace("/", "\\"), "/y"]).code != 0:
            return None
        lines = exported.read_bytes().decode("utf-16").replace("\r\n", "\n").split("\n")
        header = "[" + key.lower() + "]"
        in_key = False
        for index, line in enumerate(lines):
            if line.startswith("["):
                in_key = line.lower() == header
            elif in_key and line.lower().startswith(f'"{name.lower()}"=hex('):
                data = line.split("=", 1)[1]
                while data.endswith("\\"):
                    index += 1
                    data = data[:-1] + lines[index].strip()
                kind, _, numbers = data.partition(":")
                return int(kind[4:-1], 16), bytes(int(number, 16) for number in numbers.split(",") if number)
        return None

    def restart(self):
        """A restart as Wine has one: `wineboot -r` performs the pending file renames (and removes the value)."""
        run = self.run("wineboot", ["-r"], timeout=120)
        if run.code != 0:
            raise HarnessError(f"wineboot -r failed: {run.stdout}")

    def reg_key_exists(self, key, view=None):
        return self.run("reg", ["query", key] + _view(view)).code == 0

    def reg_delete_key(self, key, view=None):
        self.run("reg", ["delete", key, "/f"] + _view(view))


def reg_text(text):
    """A text as a quoted .reg value holds it: backslashes and quotes escaped."""
    return text.replace("\\", "\\\\").replace('"', '\\"')


def _view(view):
    return [f"/reg:{view}"] if view else []


# ---------------------------------------------------------------------------------------------- fixtures


def _state_file(name):
    return STATE_DIR / f"{name}.json"


def _write_state(name, state):
    STATE_DIR.mkdir(parents=True, exist_ok=True)
    _state_file(name).write_text(json.dumps(state))


def _read_state(name):
    try:
        return json.loads(_state_file(name).read_text())
    except FileNotFoundError:
        raise HarnessError(f"no {name} is up: run `python3 {Path(__file__).parent / 'fixture.py'} up` first "
                           "(ctest does it through its fixtures)") from None


PREFIX_ARCHES = {"64": "win64", "32": "win32"}


def _is_xvfb(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0].endswith(b"Xvfb")
    except OSError:
        return False


def display_up():
    STATE_DIR.mkdir(parents=True, exist_ok=True)
    display_down()  # what an interrupted run left behind
    pid, display = start_display(STATE_DIR / "xvfb.log")
    _write_state("display", {"pid": pid, "display": display})
    return display


def display_down():
    try:
        state = _read_state("display")
    except HarnessError:
        return
    if _is_xvfb(state["pid"]):  # not a process that took over the number of one that died
        stop_pid(state["pid"])
    _state_file("display").unlink(missing_ok=True)


def prefix_up(bits):
    display = _read_state("display")["display"]
    prefix = Prefix(STATE_DIR / f"prefix{bits}", PREFIX_ARCHES[bits], display)
    prefix.create()
    _write_state(f"prefix{bits}", {"path": str(prefix.path), "arch": prefix.arch})
    return prefix


def prefix_down(bits, keep=False):
    try:
        state = _read_state(f"prefix{bits}")
    except HarnessError:
        return
    display = _read_state("display")["display"] if _state_file("display").exists() else ":0"
    prefix = Prefix(state["path"], state["arch"], display)
    prefix.shut_down()
    if not keep:
        prefix.remove()
    _state_file(f"prefix{bits}").unlink(missing_ok=True)


def prefix(bits):
    """The prefix that the fixture made for this test run."""
    state = _read_state(f"prefix{bits}")
    return Prefix(state["path"], state["arch"], _read_state("display")["display"])


def require_build():
    for path in (UPDATER, BOXBOT, STAND_IN_HOST, CORE_DRIVER, UNWIND_CHECK, CARRIED_PACKAGE):
        if not path.exists():
            raise HarnessError(f"{path} is missing: build the windows preset first (make windows)")
