#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then the whole suite again
# under the sanitizers: all of CI's stages (.ci/run), which also takes stage names.
exec "$(dirname "${BASH_SOURCE[0]}")/../.ci/run" "$@"
