#!/usr/bin/env bash
# Builds lumo-debug and makes the Debian package build/lumo-debug_<version>_amd64.deb with CPack (its
# dependencies computed: dpkg-shlibdeps for the linked libraries, packaging/runtime_packages.py for the
# QML modules and the web engine's helper process), then unpacks it into a temporary root and checks
# the installed tree there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --target lumo-debug lumo_share_files
(cd "$root/build" && cpack -G DEB >/dev/null)
package=$(ls -t "$root"/build/lumo-debug_*_amd64.deb | head -1)
dpkg-deb --field "$package" Package Version Depends Recommends
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
"$root/tests/package/check_installed.sh" "$unpacked/usr"
echo "$package"
