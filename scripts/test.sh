#!/usr/bin/env bash
# Builds Lumo and runs every test through CTest, then the bridge fuzzer for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure --timeout 300 "$@"
"$root/scripts/fuzz.sh" "${LUMO_FUZZ_SECONDS:-60}"
