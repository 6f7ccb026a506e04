#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them for twice the given seconds in
# all: the batch fuzzer over the bridge's parsing and dispatch and the every-plugin fuzzer over each
# plugin's actions three eighths each, the DevTools pipe fuzzer over the browser's stream one quarter.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
pipe_seconds=$((seconds / 2))
seconds=$((seconds - pipe_seconds / 2))
"$root/scripts/sanitized-build.sh" fuzz_command_batch fuzz_every_plugin fuzz_devtools_pipe
export QT_QPA_PLATFORM=offscreen

run() { # target, seed folder, max input length, seconds
    local corpus="$root/build-fuzz/corpus/$1"
    mkdir -p "$corpus"
    cp "$2"/* "$corpus/" 2>/dev/null || true
    mkdir -p "$root/build-fuzz/findings"
    "$root/build-fuzz/tests/fuzz/$1" -max_total_time="${4:-$seconds}" -max_len="$3" -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/findings/" "$corpus"
}
run fuzz_command_batch "$root/tests/fixtures/fuzz" 4096
run fuzz_devtools_pipe "$root/tests/fuzz/seeds-devtools" 8192 "$pipe_seconds"
# Plugins that show screens keep Qt Quick items and the QML engine's JavaScript heap alive between
# inputs, which LeakSanitizer lists as leaks; crashes, memory errors and undefined behaviour still stop it.
export ASAN_OPTIONS=detect_leaks=0
run fuzz_every_plugin "$root/tests/fuzz/seeds" 1024
