# Shared by start.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

QUARN_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-wayland
    libpulse-dev libpng-dev tzdata
    pulseaudio pulseaudio-utils xvfb libfaketime xdotool dbus-daemon
    libgtest-dev libgmock-dev libbenchmark-dev
    desktop-file-utils appstream help2man
    clang libclang-rt-14-dev
    openbox trayer x11-utils
)

install_missing() {
    local missing=()
    for p in "${QUARN_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=300 "${missing[@]}"
}

# ccache, when present, shares compiled objects between clones and worktrees of Quarn: paths
# under the source folder are taken as relative.
export CCACHE_BASEDIR="$PWD"
compiler_launcher() {
    command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    return 0
}

build() {
    [ -f build/CMakeCache.txt ] ||
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(compiler_launcher)
    cmake --build build -j"$(nproc)"
}

# A second build of everything with AddressSanitizer and UndefinedBehaviorSanitizer, for the
# whole test suite. -O1 and no benchmarks or fuzzers keep it quick; ccache helps when present.
build_asan() {
    local sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    [ -f build-asan/CMakeCache.txt ] ||
        cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize $(compiler_launcher) \
            -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g -fno-omit-frame-pointer $sanitize" \
            -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$sanitize" \
            -DQUARN_BUILD_BENCH=OFF -DQUARN_BUILD_FUZZ=OFF -DQUARN_TSAN_TESTS=OFF
    cmake --build build-asan -j"$(nproc)"
}

# Any report fails the test that made it; Qt's own leaks are named in the suppressions file.
sanitizer_env() {
    local supp="$PWD/tests/sanitizers"
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
