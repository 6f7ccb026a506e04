#!/usr/bin/env bash
# The tests, at two levels.
#   scripts/test.sh [CTEST ARGS]   builds what the tests need and runs every test program (CTest, in
#                                  parallel where programs share nothing) and the end-to-end suites.
#   scripts/test.sh --all          the same, then the sanitizer run, both fuzzers (LUMO_FUZZ_SECONDS,
#                                  60 s each), the long power-cut run, the Debian package's test, and
#                                  last the checks that only report: the format and compiler warnings.
# Every step of --all runs even when one before it failed; the summary at the end names each.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
all=false
if [[ ${1:-} == --all ]]; then
    all=true
    shift
fi
passed=()
failed=()

step() { # name, command...
    local name=$1 started=$SECONDS
    shift
    echo "=== $name"
    if "$@"; then
        passed+=("$name ($((SECONDS - started)) s)")
    else
        failed+=("$name ($((SECONDS - started)) s)")
    fi
}

ctest_run() {
    ctest --test-dir "$root/build" --output-on-failure --timeout 300 -j "$(nproc)" "$@"
}

# Suites outside CTest: each folder among these with a package.json runs its npm test.
end_to_end_suites() {
    local folder status=0
    for folder in "$root/testing"; do
        [[ -f $folder/package.json ]] || continue
        (cd "$folder" && { [[ -x node_modules/.bin/playwright ]] || npm ci --no-audit --no-fund; } && npm test && npm run test:playwright) || status=1
    done
    return $status
}

# Files that clang-format would change.
format_check() {
    cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
}

# What the compilers printed, kept per object by scripts/compile.sh: any warning fails.
warnings_check() {
    local reports
    reports=$(find "$root/build" "$root/build-fuzz" -name '*.o.warnings' -size +0 2>/dev/null |
        xargs -r grep -l 'warning:' | sort)
    [[ -z $reports ]] && return 0
    xargs cat <<<"$reports" | grep -E 'warning:' | sort -u
    return 1
}

step build "$root/scripts/build.sh"
# Everything but the long power-cut run, which --all adds.
step tests ctest_run -LE '^long$' "$@"
step "end-to-end suites" end_to_end_suites
if $all; then
    step sanitizers "$root/scripts/sanitize.sh"
    step fuzzers "$root/scripts/fuzz.sh" "${LUMO_FUZZ_SECONDS:-60}"
    step "long power-cut run" ctest_run -L '^long$'
    step package "$root/scripts/package.sh"
    step format format_check
    step "compiler warnings" warnings_check
fi

echo "=== summary"
for name in "${passed[@]}"; do echo "passed: $name"; done
for name in "${failed[@]}"; do echo "FAILED: $name"; done
echo "steps: ${#passed[@]} passed, ${#failed[@]} failed"
[[ ${#failed[@]} -eq 0 ]]
