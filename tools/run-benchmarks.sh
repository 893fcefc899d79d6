#!/bin/sh
# Runs the benchmark programs of the optimised build (build/release) and prints their figures.
# Builds nothing: `make bench` builds the release preset first.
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
echo "== The updater under Wine: package write, time to the first question, silent update, size" && python3 tests/wine/measure.py
