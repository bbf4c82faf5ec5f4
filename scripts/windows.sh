#!/usr/bin/env bash
# The whole Quarn for Windows, cross-built here: Qt for Windows from its cache (built there
# first when it is missing, by scripts/qt_windows.sh), Quarn built into build-windows with the
# portable zip, then its tests under Wine.
#   scripts/windows.sh          build, then run the tests
#   scripts/windows.sh build    build only
#   scripts/windows.sh ci       as the first, but without a cached Qt for Windows it says so and
#                               stops: building Qt takes longer than CI may
#                               (QUARN_BUILD_QT_WINDOWS=1 builds it all the same)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mode=${1:-test}
install_groups build windows desktop
if [ "$mode" = ci ] && [ "${QUARN_BUILD_QT_WINDOWS:-}" != 1 ]; then
    if ! qt=$(scripts/qt_windows.sh --cached); then
        echo "SKIPPED: no Qt for Windows in the cache; scripts/qt_windows.sh builds it once" \
            "(about 45 to 95 minutes), or set QUARN_BUILD_QT_WINDOWS=1"
        exit 0
    fi
else
    qt=$(scripts/qt_windows.sh | tail -1)
fi
[ -f build-windows/CMakeCache.txt ] ||
    cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
        -DQUARN_BUILD_BENCH=OFF $(compiler_launcher)
cmake --build build-windows -j"$(nproc)"
echo "Portable zip: $(ls build-windows/Quarn-*-windows-x86_64.zip)"
[ "$mode" = build ] && exit 0
ctest --test-dir build-windows --output-on-failure -j2
