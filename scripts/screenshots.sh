#!/usr/bin/env bash
# Builds lumo-debug and makes the README's pictures in docs/images/, headless: each screen is one run
# of the sample application that writes its --screenshot just before it quits. A fresh home per run,
# so that nothing a developer stored shows up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --target lumo-debug
images="$root/docs/images"
mkdir -p "$images"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# name, then the arguments that bring the screen up
shoot() {
    local name=$1
    shift
    "$root/build/app/lumo-debug" --headless --home "$home/$name" --quit-after 6 \
        --screenshot "$images/$name.png" "$@" >/dev/null 2>&1
    echo "docs/images/$name.png"
}

shoot sample-app
shoot debug-menu --debug-menu
