#!/usr/bin/env bash
# Builds Lumo, runs the two fuzzers for a bounded time each, the platform and unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then every test through CTest (last, so that its
# summary closes the output).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
"$root/scripts/fuzz.sh" "${LUMO_FUZZ_SECONDS:-60}"
"$root/scripts/sanitize.sh"
cd "$root/build"
ctest --output-on-failure --timeout 300 "$@"
