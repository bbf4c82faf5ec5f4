#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (Core, Gui, Widgets, Test, the windows platform plugin and the
# windowsvista style) from Debian's own qt6-base source package with MinGW-w64, and installs it
# into a cache folder named by the source version. A later call finds the folder and only
# prints its path. The first build takes 40 to 45 minutes on two idle cores, about 95 on two
# cores shared with other builds.
#
#   scripts/qt_windows.sh            prints the install folder on its last line of output
#   scripts/qt_windows.sh --cached   prints it only when it is built already; else fails
#   QUARN_QT_WINDOWS_CACHE=DIR       the cache's parent folder (default ~/.cache/quarn)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cache=${QUARN_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quarn}

# The source package comes from a deb-src entry of its own, beside the system's own lists.
add_debian_sources() {
    local list=/etc/apt/sources.list.d/quarn-src.sources
    [ -f "$list" ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
        'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
        "${sudo[@]}" tee "$list" >/dev/null
    "${sudo[@]}" apt-get update -qq
}

# The same version as the host's Qt, whose tools (moc, uic, rcc) build for it.
install_groups build
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
prefix="$cache/qt6-base-${version}-mingw64"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
if [ "${1:-}" = --cached ]; then
    echo "qt_windows.sh: no Qt for Windows in $prefix" >&2
    exit 1
fi

install_missing g++-mingw-w64-x86-64-posix qt6-base-dev-tools dpkg-dev xz-utils
add_debian_sources

work="$cache/work-${version}"
mkdir -p "$work"
exec 9>"$work.lock"
flock 9
# Another call may have finished the build while this one waited.
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
if [ -z "$src" ]; then
    (cd "$work" && apt-get source --download-only "qt6-base=$version" >/dev/null &&
        dpkg-source -x --skip-patches ./*.dsc >/dev/null)
    src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
fi

# Qt 6.4's windows platform plugin asks the dynamic OpenGL loader whether it runs on software
# GL even when OpenGL is off, where that loader is not built.
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$src/src/plugins/platforms/windows/qwindowswindow.cpp"

# Only what Quarn uses; everything the Windows system or Qt's bundled copies give stays on.
# Configured again only when these settings change: a build that stopped goes on from there.
configure=(-G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
    -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_testlib=ON -DFEATURE_gui=ON -DFEATURE_widgets=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
    -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_vulkan=OFF -DFEATURE_sql_odbc=OFF)
if [ ! -f "$work/build/build.ninja" ] || [ "${configure[*]}" != "$(cat "$work/configure.args" 2>/dev/null)" ]; then
    rm -f "$work/configure.args"
    cmake -S "$src" -B "$work/build" "${configure[@]}" >"$work/configure.log" 2>&1 ||
        { tail -40 "$work/configure.log" >&2; exit 1; }
    printf '%s' "${configure[*]}" >"$work/configure.args"
fi
cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 ||
    { tail -40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 ||
    { tail -40 "$work/install.log" >&2; exit 1; }
touch "$prefix/.complete"
echo "$prefix"
