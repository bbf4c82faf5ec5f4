# Shared by the scripts and CI (.ci/run): install groups, then configure and build.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Install groups: what each part of the work needs, by name. The scripts install a group before
# the part that needs it runs; no test installs anything.
declare -A QUARN_GROUPS=(
    # Build Quarn itself.
    [build]="g++ cmake ninja-build pkg-config ccache qt6-base-dev qt6-svg-dev libpulse-dev libpng-dev libwayland-dev"
    # Run it: the SVG icons, the platform plugins (X11, Wayland, offscreen), the zone database.
    [run]="libqt6svg6 qt6-qpa-plugins qt6-wayland tzdata"
    # Build and run the tests without a desktop: GoogleTest, the private session bus, the private
    # sound server, libfaketime, the format check, ddate to compare with, fc-list for the fonts.
    [test]="libgtest-dev libgmock-dev libglib2.0-dev dbus-daemon pulseaudio pulseaudio-utils libfaketime clang-format ddate fontconfig"
    # Benchmarks and fuzzers (clang with libFuzzer).
    [bench]="libbenchmark-dev clang libclang-rt-14-dev"
    # Real desktops the desktop tests start: Xvfb with openbox and trayer, headless sway, and
    # what drives and watches them.
    [desktop]="xvfb openbox trayer xdotool x11-utils sway grim wl-clipboard xclip python3-gi python3-xlib"
    # The Windows build of the part without Qt, and Wine to test it.
    [cross]="g++-mingw-w64-x86-64-posix wine64"
    # Quarn for Windows: what builds Qt for Windows from Debian's sources, the widget tests'
    # fonts under Wine, the sound server the desktop test hears the chime on.
    [windows]="g++-mingw-w64-x86-64-posix wine64 qt6-base-dev-tools dpkg-dev xz-utils fonts-dejavu-core pulseaudio pulseaudio-utils"
    # The desktop entry's and the metainfo's validators, the manual page, and what builds, checks
    # and tries the Debian package.
    [package]="desktop-file-utils appstream help2man dpkg-dev debhelper fakeroot lintian"
)

# Installs the packages of the groups named (and any packages named with a leading +) that are
# missing, with apt-get, through sudo when not root.
install_groups() {
    local wanted=() missing=() item
    for item in "$@"; do
        if [[ $item == +* ]]; then
            wanted+=("${item#+}")
        elif [ -n "${QUARN_GROUPS[$item]+set}" ]; then
            read -ra item <<<"${QUARN_GROUPS[$item]}"
            wanted+=("${item[@]}")
        else
            echo "no install group '$item' (scripts/common.sh)" >&2
            return 2
        fi
    done
    for item in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$item" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$item")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=300 "${missing[@]}"
}

# For tools outside the groups (the benchmarks' comparisons): packages by name.
install_missing() {
    install_groups "${@/#/+}"
}

# For a test: fails, naming the group to install, when a command it needs is missing.
require_commands() {
    local group=$1 missing=() command
    shift
    for command in "$@"; do
        command -v "$command" >/dev/null || missing+=("$command")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "missing ${missing[*]}: install the '$group' group first (scripts/install.sh $group)" >&2
    return 1
}

# ccache, when present, shares compiled objects between clones and worktrees of Quarn: paths
# under the source folder are taken as relative, and the build folder's own path (which -g
# would otherwise add to every object's key) is left out, so that a fresh clone hits too.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# Qt Test names the test's source and build folders in two definitions, which only
# QFINDTESTDATA reads (Quarn's tests do not): left out of the key too.
export CCACHE_IGNOREOPTIONS="-DQT_TESTCASE_BUILDDIR=* -DQT_TESTCASE_SOURCEDIR=*"
compiler_launcher() {
    command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    return 0
}

# Everything: the program, the tests, the benchmarks, the fuzzers and (with MinGW-w64 and Wine)
# the Windows build of the part without Qt.
build() {
    if [ ! -f build/CMakeCache.txt ]; then
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(compiler_launcher)
    elif grep -q '^QUARN_BUILD_TESTS:BOOL=OFF' build/CMakeCache.txt; then
        # build/ was made by start.sh for the program alone.
        cmake -S . -B build -DQUARN_BUILD_TESTS=ON -DQUARN_BUILD_BENCH=ON -DQUARN_BUILD_FUZZ=ON \
            -UQUARN_WINDOWS_TESTS
    fi
    cmake --build build -j"$(nproc)"
}

# The program alone: a new build/ is made without tests, benchmarks, fuzzers or the Windows
# build; one made by build() keeps them, and only the program is brought up to date.
build_program() {
    [ -f build/CMakeCache.txt ] ||
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(compiler_launcher) \
            -DQUARN_BUILD_TESTS=OFF -DQUARN_BUILD_BENCH=OFF -DQUARN_BUILD_FUZZ=OFF \
            -DQUARN_WINDOWS_TESTS=OFF
    cmake --build build -j"$(nproc)" --target quarn
}

# A second build of everything with AddressSanitizer and UndefinedBehaviorSanitizer, for the
# whole test suite. -O1 and no benchmarks, fuzzers or Windows build (which the sanitizers do not
# reach) keep it quick; ccache helps when present.
build_asan() {
    local sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    [ -f build-asan/CMakeCache.txt ] ||
        cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize $(compiler_launcher) \
            -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g -fno-omit-frame-pointer $sanitize" \
            -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$sanitize" \
            -DQUARN_BUILD_BENCH=OFF -DQUARN_BUILD_FUZZ=OFF -DQUARN_TSAN_TESTS=OFF \
            -DQUARN_WINDOWS_TESTS=OFF
    cmake --build build-asan -j"$(nproc)"
}

# Any report fails the test that made it; Qt's own leaks are named in the suppressions file.
sanitizer_env() {
    local supp="$PWD/tests/sanitizers"
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
