#!/usr/bin/env bash
# Installs what is missing, builds Quarn and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
exec ./build/quarn
