#!/usr/bin/env python3
"""The largest contributors to a MinGW executable, read from its GNU ld link map (-Wl,-Map): the bytes that
each input object (an archive member counts by itself) places into the file's sections, largest first.

    link_map_sizes.py MAP [COUNT]     (default: the ten largest)
"""
import re
import sys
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


def contributors(map_text):
    sizes = defaultdict(int)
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
                sizes[short_name(piece.group(4))] += int(piece.group(3), 16)
            continue
        if re.match(r"^ \S+$", line):  # a long input section name: its figures follow on the next line
            pending = True
            continue
        wrapped = WRAPPED_PIECE.match(line)
        if pending and wrapped:
            pending = None
            if section in FILE_SECTIONS and int(wrapped.group(2), 16):
                sizes[short_name(wrapped.group(3))] += int(wrapped.group(2), 16)
    return sorted(sizes.items(), key=lambda item: -item[1])


def main(arguments):
    if not arguments:
        print(__doc__, file=sys.stderr)
        return 2
    count = int(arguments[1]) if len(arguments) > 1 else 10
    ranked = contributors(Path(arguments[0]).read_text(errors="replace"))
    total = sum(size for _, size in ranked)
    print(f"{total:,} bytes of code and data from {len(ranked)} objects; the {count} largest:")
    for name, size in ranked[:count]:
        print(f"  {size:9,}  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
