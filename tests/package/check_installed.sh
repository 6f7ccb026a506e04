#!/usr/bin/env bash
# Checks an installed tree of Lumo as a user meets it: PREFIX/bin/lumo-debug prints its version, runs
# the installed sample headless (its start page found, so exit status 0), and makes a new application
# with --init that runs too; the manual page, desktop entry, icon, typings and the test client are in place,
# and the modules loaded on first use (camera, codes, PDF) are installed in lib/lumo and load.
# usage: check_installed.sh PREFIX
#        check_installed.sh --install BUILD_DIR   (cmake --install into a temporary prefix first)
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [[ $1 == --install ]]; then
    cmake --install "$2" --prefix "$scratch/prefix" >/dev/null
    set -- "$scratch/prefix"
fi
prefix=$(cd "$1" && pwd)
lumo=$prefix/bin/lumo-debug
mkdir -m 0700 "$scratch/runtime"
export XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for file in share/man/man1/lumo-debug.1 share/applications/lumo-debug.desktop \
    share/icons/hicolor/scalable/apps/lumo-debug.svg share/lumo/typings/lumo.d.ts \
    share/lumo/sample/container.xml share/lumo/template/container.xml share/lumo/testing/index.js \
    share/lumo/testing/index.d.ts share/lumo/testing/package.json; do
    [[ -s $prefix/$file ]] || fail "$file is missing"
done
grep -qF '\fB\-\-quit\-after' "$prefix/share/man/man1/lumo-debug.1" || fail "the manual page lacks the options"
grep -q '"name": "lumo-test"' "$prefix/share/lumo/testing/package.json" || fail "share/lumo/testing is not lumo-test"
[[ ! -e $prefix/share/lumo/sample/tests/node_modules ]] || fail "the sample's tests ship a node_modules folder"

"$(dirname "$0")/check_modules.sh" "$lumo" "$prefix/lib/lumo" || fail "the modules"

version=$("$lumo" --version)
[[ $version =~ ^lumo-debug\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$version'"
echo "$version"

run() { # name, arguments...
    local name=$1
    shift
    # Its own output is kept: a run that ends badly (an abort says nothing in the log) shows why.
    "$lumo" --headless --quit-after 6 --home "$scratch/home-$name" --log "$scratch/$name.log" \
        --screenshot "$scratch/$name.png" "$@" >"$scratch/$name.out" 2>&1 ||
        fail "$name: exit status $? ($(cat "$scratch/$name.log"); its output: $(tail -20 "$scratch/$name.out"))"
    [[ -s $scratch/$name.png ]] || fail "$name: no screenshot"
}

run sample
grep -q "$prefix/share/lumo/sample" "$scratch/sample.log" || fail "the sample did not come from $prefix/share/lumo"
"$lumo" --init "$scratch/new-app" >/dev/null || fail "--init failed"
run new-app --app "$scratch/new-app"
echo "installed tree in $prefix: version, sample, --init and the files in place"
