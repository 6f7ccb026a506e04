#!/usr/bin/env bash
# The batch fuzzer's resident memory once a minute over a run of the given minutes (default 10), as
# scripts/fuzz.sh runs it (same build, seeds and corpus): whether anything grows with the inputs.
# AddressSanitizer's own bookkeeping is left out: its quarantine of freed memory (256 MB when full) and
# the allocation stacks it keeps (new ones keep coming from recursion at new depths) grow by design.
# bench_batch_memory feeds the same harness without the fuzzer or sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
"$root/scripts/sanitized-build.sh" fuzz_command_batch
corpus="$root/build-fuzz/corpus/fuzz_command_batch"
mkdir -p "$corpus" "$root/build-fuzz/findings"
cp "$root/tests/fixtures/fuzz"/* "$corpus/" 2>/dev/null || true
log="$root/build-fuzz/fuzz_memory.log"
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=0:thread_local_quarantine_size_kb=0:malloc_context_size=0} \
    QT_QPA_PLATFORM=offscreen "$root/build-fuzz/tests/fuzz/fuzz_command_batch" -max_total_time=$((minutes * 60)) \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$root/build-fuzz/findings/" "$corpus" 2>"$log" &
fuzzer=$!
trap 'kill $fuzzer 2>/dev/null || true' EXIT
for ((minute = 1; minute <= minutes; ++minute)); do
    sleep 60
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$fuzzer/status" 2>/dev/null) || break
    runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1)
    echo "minute $minute: RSS $((rss / 1024)) MB, inputs ${runs#\#}"
done
wait $fuzzer
