#!/usr/bin/env bash
# Builds lumo-debug and makes the README's pictures in docs/images/, headless: each screen is one run
# of the sample application that writes its --screenshot just before it quits. A fresh home per run,
# so that nothing a developer stored shows up. The plugin screens start on a page of docs/screens/
# that calls one action on load. LUMO_DEBUG names a lumo-debug already built, which skips the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lumo=${LUMO_DEBUG:-$root/build/app/lumo-debug}
[[ -n ${LUMO_DEBUG:-} ]] || "$root/scripts/build.sh" --target lumo-debug
images="$root/docs/images"
screens="$root/docs/screens"
mkdir -p "$images"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# name, then the arguments that bring the screen up
shoot() {
    local name=$1
    shift
    "$lumo" --headless --home "$home/$name" --quit-after 6 --screenshot "$images/$name.png" \
        --log "$home/$name.log" "$@" >/dev/null 2>&1
    echo "docs/images/$name.png"
}

# name of a page in docs/screens/ without .html, then further arguments
shoot_page() {
    local page=$1
    shift
    shoot "plugin-$page" --start-page "file://$screens/$page.html" "$@"
}

shoot sample-app
shoot debug-menu --debug-menu

# The scanners answer and close on the first code they read: a blank picture keeps them up.
blank="$home/blank.png"
python3 -c 'import sys, zlib, struct
w, h = 64, 48
row = b"\0" + b"\x30\x30\x30" * w
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    + chunk(b"IDAT", zlib.compress(row * h)) + chunk(b"IEND", b""))' >"$blank"

shoot_page picker-date
shoot_page picker-time
shoot_page picker-one-select
shoot_page progress
shoot_page hint
shoot_page open-file
shoot_page sms
shoot_page scanner --camera "$blank"
shoot_page barcode-scanner --camera "$blank"
