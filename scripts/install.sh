#!/usr/bin/env bash
# Installs the named install groups (scripts/common.sh), what is missing of them only:
#   scripts/install.sh build run test desktop
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
[ $# -gt 0 ] || { echo "usage: $0 GROUP... (groups: ${!QUARN_GROUPS[*]})" >&2; exit 2; }
install_groups "$@"
