# shellcheck shell=bash
# What the benchmarks' scripts share. Source it, then:
#   bench_needs BUILD PROGRAM...  stops, naming it, when the build folder lacks a program
#   bench_work BUILD              makes $work (removed on exit) with a copy of quarn and a
#                                 settings file of its own (zone +1), so that each start reads
#                                 it as a user's would; the programs get no display
# write_settings (tests/support/settings_file.sh) is there too.

# shellcheck source=tests/support/settings_file.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/settings_file.sh"

bench_needs() {
    local build=$1 program
    shift
    for program in "$@"; do
        [ -x "$build/$program" ] || { echo "missing $build/$program: build first" >&2; exit 2; }
    done
}

bench_work() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$1/quarn" "$work/quarn"
    write_settings "$work/quarn.cfg" 1
    unset DISPLAY WAYLAND_DISPLAY
}
