#!/usr/bin/env bash
# Installs what is missing, builds Quarn and runs every test through CTest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
ctest --test-dir build --output-on-failure -j"$(nproc)"
