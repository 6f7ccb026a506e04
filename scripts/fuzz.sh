#!/usr/bin/env bash
# Builds the libFuzzer target with clang in build-fuzz/ and runs it for the given seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMO_FUZZ=ON -DLUMO_TESTS=OFF >/dev/null
cmake --build "$root/build-fuzz" --target fuzz_command_batch
corpus="$root/build-fuzz/corpus"
mkdir -p "$corpus"
cp "$root"/tests/fixtures/fuzz/* "$corpus/" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen
"$root/build-fuzz/tests/fuzz/fuzz_command_batch" -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 "$corpus"
