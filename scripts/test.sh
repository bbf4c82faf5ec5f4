#!/usr/bin/env bash
# Installs what is missing, builds Quarn and runs every test through CTest, then builds it
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test on that build.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# The Windows build of the part without Qt, and Wine to test it; ddate, which the command line
# is checked against.
install_missing g++-mingw-w64-x86-64-posix wine64 ddate ccache
build
ctest --test-dir build --output-on-failure -j"$(nproc)"
build_asan
# The day of ticking runs on the ordinary build only: under the sanitizers it outlasts its timeout.
(sanitizer_env && ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -E '^day_of_ticking$')
