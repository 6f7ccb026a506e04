# Sourced by the build scripts: what every build tree of this repository is configured with.
# The compiler runs through scripts/compile.sh (ccache when installed). Paths in ccache's keys are made
# relative to the folder that holds the repository, so clones side by side share one cache.
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
fi
lumo_cmake_settings=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_COMPILER_LAUNCHER=$root/scripts/compile.sh")
