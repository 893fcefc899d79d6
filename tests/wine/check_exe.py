#!/usr/bin/env python3
"""Checks the built tilo-update.exe itself, by reading its PE headers, imports and resources:

- PE32 for i386, GUI subsystem;
- imports only kernel32, advapi32 and msvcrt, so no runtime DLL needs to lie beside it, and a silent run maps
  no window-system or shell DLL: user32, shell32 and the like are loaded on first use, from the system folder;
- the manifest asks for administrator rights and Common Controls 6.0, and names no supported-OS list;
- a version resource with the product name "Tilo update";
- the package resource of type "3BS" and name "MAVU", byte for byte the package the build carried;
- its unwind table under the section name that its own frame lookup looks for.

    check_exe.py [EXE [PACKAGE]]   (default: the windows build's tilo-update.exe and package.3bs)
"""
import shutil
import struct
import subprocess
import sys
from pathlib import Path

import winelib

IMPORTED_DLLS = {"kernel32.dll", "advapi32.dll", "msvcrt.dll"}
RT_VERSION, RT_MANIFEST = 16, 24


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise AssertionError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise AssertionError("no PE signature")
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from("<HHIIIHH", data,
                                                                                                 pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = struct.unpack_from("<I", data, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i) for i in range(directories)]
        self.sections = []
        for i in range(sections):
            header = optional + optional_size + 40 * i
            name = data[header:header + 8].rstrip(b"\0").decode()
            virtual_size, address, raw_size, raw_offset = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((name, address, max(virtual_size, raw_size), raw_offset))

    def offset(self, rva):
        for _, address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise AssertionError(f"RVA {rva:#x} lies in no section")

    def c_string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode()

    def imported_dlls(self):
        rva, _ = self.directories[1]
        dlls, entry = [], self.offset(rva)
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, entry)
            if not (lookup or name or thunks):
                return dlls
            dlls.append(self.c_string(name))
            entry += 20

    def resources(self):
        """{(type, name): bytes} with types and names as ints or upper-case strings (first language)."""
        base_rva, _ = self.directories[2]
        base = self.offset(base_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                key, value = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, value

        found = {}
        for kind, names in entries(0):
            for name, languages in entries(names & 0x7FFFFFFF):
                _, leaf = next(entries(languages & 0x7FFFFFFF))
                rva, size = struct.unpack_from("<II", self.data, base + leaf)
                start = self.offset(rva)
                found[(kind, name)] = self.data[start:start + size]
        return found


def check(exe, package):
    data = exe.read_bytes()
    image = PeImage(data)
    problems = []

    def expect(condition, message):
        if not condition:
            problems.append(message)

    expect(image.machine == 0x14C, f"machine {image.machine:#x}, not i386")
    expect(image.magic == 0x10B, f"optional header magic {image.magic:#x}, not PE32")
    expect(image.subsystem == 2, f"subsystem {image.subsystem}, not the Windows GUI (2)")
    dlls = [dll.lower() for dll in image.imported_dlls()]
    expect(set(dlls) <= IMPORTED_DLLS, f"imports beyond {sorted(IMPORTED_DLLS)}: {sorted(set(dlls) - IMPORTED_DLLS)} "
           "(load them on first use instead)")

    # The exe's own frame lookup (frame_lookup.cpp) finds its unwind table by this name in the section headers.
    names = [name for name, _, _, _ in image.sections]
    expect(".eh_fram" in names, f"no section header named \".eh_fram\" among {names}: exceptions could not be caught")

    resources = image.resources()
    manifests = [data for (kind, _), data in resources.items() if kind == RT_MANIFEST]
    expect(len(manifests) == 1, f"{len(manifests)} manifests")
    manifest = manifests[0].decode("utf-8") if manifests else ""
    expect('level="requireAdministrator"' in manifest, "the manifest does not require administrator rights")
    expect('name="Microsoft.Windows.Common-Controls"' in manifest and 'version="6.0.0.0"' in manifest,
           "the manifest does not ask for Common Controls 6.0.0.0")
    expect("supportedOS" not in manifest, "the manifest names supported OS versions")
    versions = [data for (kind, _), data in resources.items() if kind == RT_VERSION]
    expect(len(versions) == 1 and "Tilo update".encode("utf-16-le") in versions[0],
           "no version resource with the product name \"Tilo update\"")
    carried = resources.get(("3BS", "MAVU"))
    expect(carried is not None, f"no resource 3BS/MAVU among {sorted(map(str, resources))}")
    expect(carried is None or carried == package.read_bytes(),
           f"the 3BS/MAVU resource ({len(carried or b'')} bytes) differs from {package}")

    # file(1), where installed, agrees.
    if shutil.which("file"):
        described = subprocess.run(["file", "-b", str(exe)], capture_output=True, text=True).stdout
        expect(described.startswith("PE32 executable (GUI) Intel 80386"), f"file(1) says: {described.strip()}")

    print(f"{exe}: {len(data):,} bytes; imports {', '.join(dlls)}; resources "
          f"{', '.join(f'{kind}/{name}' for kind, name in resources)}")
    return problems


def main(arguments):
    exe = Path(arguments[0]) if arguments else winelib.UPDATER
    package = Path(arguments[1]) if len(arguments) > 1 else winelib.CARRIED_PACKAGE
    for path in (exe, package):
        if not path.exists():
            print(f"FAILED: {path} is missing: build the windows preset first (make windows)", file=sys.stderr)
            return 1
    problems = check(exe, package)
    for problem in problems:
        print(f"FAILED: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
