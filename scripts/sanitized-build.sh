#!/usr/bin/env bash
# Configures build-fuzz/ (clang, AddressSanitizer and UndefinedBehaviorSanitizer, libFuzzer coverage),
# which the fuzzers and the sanitizer run of the tests share, and builds the given targets there. This
# tree also compiles with -Wpedantic -Wshadow: `scripts/test.sh --all` fails on any warning it printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-settings.sh"
"$root/scripts/install-deps.sh"
# -O1 with line tables only: stack traces keep file and line, and the tree builds in far less time.
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" "${lumo_cmake_settings[@]}" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" "-DCMAKE_CXX_FLAGS=-Wpedantic -Wshadow" \
    -DLUMO_FUZZ=ON -DLUMO_TESTS=ON >/dev/null
if [ $# -gt 0 ]; then
    cmake --build "$root/build-fuzz" --target "$@"
fi
