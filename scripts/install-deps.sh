#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Lumo need.
# Only missing packages are installed; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev
  qt6-positioning-dev qt6-multimedia-dev qt6-pdf-dev libqt6opengl6-dev qt6-websockets-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtqml-workerscript qml6-module-qtwebengine qml6-module-qtwebchannel
  qml6-module-qtmultimedia qml6-module-qtpositioning qml6-module-qt-labs-folderlistmodel
  libzxing-dev libplist-dev libicu-dev libglib2.0-dev
  python3 qrencode zint openssl fonts-noto-cjk dbus-daemon xvfb xauth xdotool
  nodejs node-typescript ccache chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Debian's nodejs comes without npm; a nodejs from elsewhere may bring its own.
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The end-to-end test client (testing/): puppeteer-core from the committed lock file.
testing_dir="$(cd "$(dirname "$0")/.." && pwd)/testing"
if [ ! -d "$testing_dir/node_modules/puppeteer-core" ]; then
  (cd "$testing_dir" && npm ci --no-audit --no-fund)
fi
