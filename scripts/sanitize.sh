#!/usr/bin/env bash
# Builds the platform and unit tests (those without the web engine) with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them; any report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_SANITIZE=ON \
    -DLUMO_BENCH=OFF >/dev/null
targets=()
for source in "$root"/tests/platform/tst_*.cpp "$root"/tests/unit/tst_*.cpp; do
    kind=$(basename "$(dirname "$source")")
    targets+=("${kind}_$(basename "$source" .cpp)")
done
cmake --build "$root/build-asan" --target "${targets[@]}"
# Full stacks, so that leak suppressions see the library below frames without frame pointers.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:fast_unwind_on_malloc=0
export LSAN_OPTIONS=suppressions="$root/tests/sanitizer/leaks.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$root/build-asan" -L '^(platform|unit)$' --output-on-failure --timeout 600 "$@"
