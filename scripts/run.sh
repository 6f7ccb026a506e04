#!/usr/bin/env bash
# Builds Lumo and runs lumo-debug on the sample application: in a window when a display is present,
# otherwise headless, printing its log, writing a screenshot and quitting after a few seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --target lumo-debug
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$root/build/app/lumo-debug" "$@"
fi
shot="$root/build/lumo-screenshot.png"
"$root/build/app/lumo-debug" --headless --quit-after 6 --screenshot "$shot" "$@"
echo "Screenshot written to $shot"
