#!/usr/bin/env bash
# Installs what is missing, then configures and builds Lumo into build/ (the given targets, or all:
# lumo-debug, its manual page and template, and the tests; the benchmarks only with -DLUMO_BENCH=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-settings.sh"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" "${lumo_cmake_settings[@]}" >/dev/null
cmake --build "$root/build" "$@"
