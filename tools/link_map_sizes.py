#!/usr/bin/env python3
"""The largest contributors to a MinGW executable, read from its GNU ld link map (-Wl,-Map): the bytes that
each input object (an archive member counts by itself) places into the file's sections, largest first; then,
as the program is compiled with a section for each function, the largest functions of its own code (demangled
where c++filt is at hand).

    link_map_sizes.py MAP [COUNT]     (default: the ten largest of each)
"""
import re
import sys
import shutil
import subprocess
from collections import defaultdict
from pathlib import Path

# Output sections that take room in the file; .bss takes none, .rsrc holds the package and the manifest.
FILE_SECTIONS = {".text", ".data", ".rdata", ".eh_frame", ".idata", ".tls", ".CRT", ".reloc", ".tilosum"}
OUTPUT_SECTION = re.compile(r"^(\.[\w$.]+)\s")
INPUT_PIECE = re.compile(r"^ (\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
WRAPPED_PIECE = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def short_name(path):
    """"libstdc++.a(cp-demangle.o)" or "tilo_core: lang_unit.cpp.obj", without the folders."""
    match = re.match(r"(.*/)?([^/(]+)\((.+)\)$", path)
    if match:
        return f"{match.group(2)}({match.group(3)})"
    return Path(path).name


def pieces(map_text):
    """(output section, input section, object, size) of every piece that takes room in the file."""
    section, pending = None, None
    in_map = False
    for line in map_text.splitlines():
        if line.startswith("Linker script and memory map"):
            in_map = True
            continue
        if not in_map:
            continue
        output = OUTPUT_SECTION.match(line)
        if output:
            section = output.group(1)
            continue
        piece = INPUT_PIECE.match(line)
        if piece:
            pending = None
            if section in FILE_SECTIONS and int(piece.group(3), 16):
                yield section, piece.group(1), short_name(piece.group(4)), int(piece.group(3), 16)
            continue
        long_name = re.match(r"^ (\S+)$", line)  # a long input section name: its figures follow on the next line
        if long_name:
            pending = long_name.group(1)
            continue
        wrapped = WRAPPED_PIECE.match(line)
        if pending and wrapped:
            if section in FILE_SECTIONS and int(wrapped.group(2), 16):
                yield section, pending, short_name(wrapped.group(3)), int(wrapped.group(2), 16)
            pending = None


def contributors(map_text):
    sizes = defaultdict(int)
    for _, _, name, size in pieces(map_text):
        sizes[name] += size
    return sorted(sizes.items(), key=lambda item: -item[1])


def own_functions(map_text):
    """The program's own functions (from objects of our build, not the runtime's archives) by their code."""
    sizes = defaultdict(int)
    for section, piece, name, size in pieces(map_text):
        if section == ".text" and piece.startswith(".text$") and not re.match(r"lib(gcc|stdc|mingw|msvcrt|kernel)", name):
            sizes[piece[len(".text$"):]] += size
    return sorted(sizes.items(), key=lambda item: -item[1])


def demangled(names):
    demangler = shutil.which("c++filt")
    if not demangler or not names:
        return names
    result = subprocess.run([demangler], input="\n".join(names), capture_output=True, text=True, check=False)
    lines = result.stdout.splitlines()
    return lines if result.returncode == 0 and len(lines) == len(names) else names


def main(arguments):
    if not arguments:
        print(__doc__, file=sys.stderr)
        return 2
    count = int(arguments[1]) if len(arguments) > 1 else 10
    map_text = Path(arguments[0]).read_text(errors="replace")
    ranked = contributors(map_text)
    total = sum(size for _, size in ranked)
    print(f"{total:,} bytes of code and data from {len(ranked)} objects; the {count} largest:")
    for name, size in ranked[:count]:
        print(f"  {size:9,}  {name}")
    functions = own_functions(map_text)
    code = sum(size for _, size in functions)
    print(f"{code:,} bytes of code in {len(functions)} functions of the program's own; the {count} largest:")
    largest = functions[:count]
    for name, (_, size) in zip(demangled([name for name, _ in largest]), largest):
        print(f"  {size:9,}  {name[:150]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
