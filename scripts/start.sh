#!/usr/bin/env bash
# Installs what Quarn needs to build and run, builds the program alone and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_groups build run
build_program
exec ./build/quarn "$@"
