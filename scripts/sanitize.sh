#!/usr/bin/env bash
# Builds the platform and unit tests (those without the web engine) with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (beside the fuzzers) and runs them; any report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/sanitized-build.sh"
mapfile -t targets < <(ninja -C "$root/build-fuzz" -t targets all | grep -oE '^(platform|unit)_tst_[A-Za-z0-9_]+' | sort -u)
"$root/scripts/sanitized-build.sh" "${targets[@]}"
# Leak checking is off: the tests end with Qt Quick item trees, animations and windows still alive
# (owned by the screen until exit), which LeakSanitizer lists as leaks. Memory errors and undefined
# behaviour fail the run; page and plugin lifetimes are checked by the push/pop benchmark.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$root/build-fuzz" -L '^(platform|unit)$' --output-on-failure --timeout 600 "$@"
