#!/usr/bin/env bash
# The tests, at two levels.
#   scripts/test.sh [CTEST ARGS]   builds what the tests need and runs every test program (CTest, in
#                                  parallel where programs share nothing) and the end-to-end suites.
#   scripts/test.sh --all          the same, then the sample's suite 5 runs in a row (a flake gate;
#                                  LUMO_FLAKE_RUNS changes it), its Playwright Test files 10 runs,
#                                  the suite once on the Chromium engine, the Playwright files with
#                                  the current Playwright on that engine, the sanitizer run, both fuzzers (LUMO_FUZZ_SECONDS, 60 s each), the
#                                  long power-cut run, the Debian package's test, every benchmark once
#                                  in its short mode, and last the checks that only report: the format
#                                  and compiler warnings.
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
        (cd "$folder" && { [[ -x node_modules/.bin/playwright ]] || npm ci --no-audit --no-fund; } && npm test &&
            npm run test:playwright) || status=1
        # The client's own tests, where a suite folder has them.
        if grep -q '"test:client"' "$folder/package.json"; then
            (cd "$folder" && npm run test:client) || status=1
        fi
    done
    return $status
}

# One of testing/'s npm scripts (the sample's suite by default), run after run until one fails; each
# run's duration printed.
flake_gate() { # runs [npm script]
    local run started script=${2:-test}
    for ((run = 1; run <= $1; run++)); do
        started=$SECONDS
        (cd "$root/testing" && npm run "$script" >"$root/build/flake-gate.log" 2>&1) || {
            cat "$root/build/flake-gate.log"
            echo "npm run $script failed on run $run of $1"
            return 1
        }
        echo "run $run of $1: passed in $((SECONDS - started)) s"
    done
}

# The sample's suite once with its pages in Debian's Chromium.
chromium_suite() {
    LUMO_ENGINE=chromium flake_gate 1
}

# Every benchmark built and run once with small counts (LUMO_BENCH_SHORT), so that one that no longer
# builds, crashes or cannot take its measure fails here; budgets are judged by full runs, on request.
benchmarks() {
    local program status=0
    cmake -S "$root" -B "$root/build" -DLUMO_BENCH=ON >/dev/null || return 1
    mapfile -t programs < <(cd "$root/bench" && ls bench_*.cpp | sed 's/\.cpp$//')
    cmake --build "$root/build" --target "${programs[@]}" || return 1
    for program in "${programs[@]}" "bench_container push-pop"; do
        bench_short "$program" "$root/build/bench/"$program || status=1
    done
    (cd "$root/testing" && { [[ -d node_modules ]] || npm ci --no-audit --no-fund; }) &&
        bench_short bench_automation node "$root/bench/bench_automation.mjs" || status=1
    return $status
}

bench_short() { # name, command...: its log (the pages' and engine's lines) is shown only when it fails
    local name=$1 log="$root/build/bench/${1// /-}.log"
    shift
    echo "--- $name"
    LUMO_BENCH_SHORT=1 timeout 300 "$@" 2>"$log" && return 0
    tail -n 30 "$log"
    echo "FAILED: $name"
    return 1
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
    step "sample's suite, ${LUMO_FLAKE_RUNS:-5} runs in a row" flake_gate "${LUMO_FLAKE_RUNS:-5}"
    step "sample's Playwright Test files, 10 runs in a row" flake_gate 10 test:playwright
    step "sample's suite on the Chromium engine" chromium_suite
    step "sample's Playwright Test files on the Chromium engine with the current Playwright" \
        flake_gate 1 test:playwright-current
    step sanitizers "$root/scripts/sanitize.sh"
    step fuzzers "$root/scripts/fuzz.sh" "${LUMO_FUZZ_SECONDS:-60}"
    step "long power-cut run" ctest_run -L '^long$'
    step package "$root/scripts/package.sh"
    step benchmarks benchmarks
    step format format_check
    step "compiler warnings" warnings_check
fi

echo "=== summary"
for name in "${passed[@]}"; do echo "passed: $name"; done
for name in "${failed[@]}"; do echo "FAILED: $name"; done
echo "steps: ${#passed[@]} passed, ${#failed[@]} failed"
[[ ${#failed[@]} -eq 0 ]]
