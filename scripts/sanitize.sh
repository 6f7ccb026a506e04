#!/usr/bin/env bash
# Builds the platform and unit tests (those without the web engine) with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (beside the fuzzers) and runs them; any report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/sanitized-build.sh"
mapfile -t targets < <(ninja -C "$root/build-fuzz" -t targets all | grep -oE '^(platform|unit)_tst_[A-Za-z0-9_]+' | sort -u)
"$root/scripts/sanitized-build.sh" "${targets[@]}"
# Leak checking is on: each test program ends its screens and the QML engine before exit. Full stacks
# (slow unwinding), so that the few suppressions match only the libraries they name.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:fast_unwind_on_malloc=0
export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/leaks.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# GStreamer loads no plugins of this machine's (its device monitor behind QMediaDevices would start
# PulseAudio and Vulkan providers, whose leaks are theirs), so the run is the same on any desktop.
no_media_plugins=$root/build-fuzz/no-media-plugins
mkdir -p "$no_media_plugins"
export GST_PLUGIN_SYSTEM_PATH_1_0=$no_media_plugins GST_PLUGIN_PATH_1_0=$no_media_plugins
export GST_REGISTRY_1_0=$no_media_plugins/registry.bin
ctest --test-dir "$root/build-fuzz" -L '^(platform|unit)$' --output-on-failure --timeout 600 "$@"
