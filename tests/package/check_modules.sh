#!/usr/bin/env bash
# Checks that lumo-debug starts without Qt Multimedia, ZXing and Qt Pdf (none of them among the
# libraries it loads at start, directly or through another), and that each module that brings one
# of them is in place in MODULE_DIR, loads with every symbol bound, and has its factory.
# usage: check_modules.sh LUMO_DEBUG MODULE_DIR
set -euo pipefail
lumo=$1
modules=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

started=$(ldd "$lumo") || fail "ldd $lumo failed"
for library in libQt6Multimedia libZXing libQt6Pdf; do
    if grep -q "$library" <<<"$started"; then
        fail "$lumo loads $library at start"
    fi
done

for module in liblumo-camera.so:lumoMakeCameraDevice liblumo-codes.so:lumoMakeCodeDecoder \
    liblumo-pdf.so:lumoMakePdfRenderer; do
    file=$modules/${module%%:*}
    factory=${module##*:}
    [[ -f $file ]] || fail "the module $file is missing"
    python3 -c 'import ctypes, os, sys; getattr(ctypes.CDLL(sys.argv[1], mode=os.RTLD_NOW), sys.argv[2])' \
        "$file" "$factory" || fail "the module $file does not load or lacks $factory"
done
echo "lumo-debug starts without the modules' libraries; the modules in $modules load"
