#!/bin/sh
# Runs the benchmark programs of the optimised build (build/release) and prints their figures, then the
# updater's figures under Wine and what its size is made of.
# Builds nothing: `make bench` builds the release and windows presets first.
set -eu
cd "$(dirname "$0")/.."
bench=build/release/bench

run() {
  program="$bench/$1"
  shift
  if [ ! -x "$program" ]; then
    echo "$program is missing: build the release preset first (make release)" >&2
    exit 1
  fi
  "$program" "$@"
}

echo "== Language files: LoadLanguage and the update's lookups, against a plain read of the same bytes"
run lang_benchmark
echo "== The updater under Wine: package write, silent update, time to the first question, size"
python3 tests/wine/measure.py
echo "== What tilo-update.exe carries besides the package (its link map)"
python3 tools/link_map_sizes.py build/windows/tilo-update.map
