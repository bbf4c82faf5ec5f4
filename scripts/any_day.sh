#!/usr/bin/env bash
# Runs tests on a clock set to other days (Debian's faketime): a date of each Discordian
# weekday, St. Tib's Day and a moment inside THUD, so that a test whose expected value follows
# the day it runs on shows itself. Prints one line per date and the tests that failed on it.
#   scripts/any_day.sh [BUILD_DIR] [CTEST_REGEX]
# Without a regex it runs every test of the ordinary build except the sped-up day, which sets
# its own clock, and the fuzzers' short runs, which read no clock. Exit status 0 only when
# every test passed on every date.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
regex=${2:-.}
source scripts/common.sh
QUARN_PACKAGES=()
install_missing faketime libfaketime >&2
set +e

# UTC moments; the Discordian day of each is written beside it.
dates=(
    "2027-01-01 12:00:00|Sweetmorn, Chaos 1, a new year"
    "2026-12-08 12:00:00|BoomTime, The Aftermath 50, a holyday"
    "2026-03-14 12:00:00|Pungenday, Chaos 73, a season's last day"
    "2026-08-12 12:00:00|Prickle-Prickle, Bureaucracy 5, a holyday"
    "2026-12-31 12:00:00|Setting Orange, The Aftermath 73, the year's last day"
    "2028-02-29 12:00:00|St. Tib's Day"
    "2026-12-18 06:00:00|BoomTime, The Aftermath 60, inside THUD"
)

log=$(mktemp -d /tmp/any-day.XXXXXX)
failed_dates=0
for entry in "${dates[@]}"; do
    moment=${entry%%|*}
    what=${entry#*|}
    out="$log/${moment// /_}.log"
    # Each process starts its clock at the moment; the monotonic clock stays real, so that
    # timeouts and timers keep their length.
    TZ=UTC faketime --exclude-monotonic "$moment UTC" \
        ctest --test-dir "$build" -R "$regex" -E '^(day_of_ticking|.*_fuzz_short)$' -j"$(nproc)" \
        --output-on-failure >"$out" 2>&1
    status=$?
    summary=$(grep -E 'tests passed|No tests were found' "$out" | tail -1)
    printf '%s UTC (%s): %s\n' "$moment" "$what" "${summary:-no summary, see $out}"
    if [ $status -ne 0 ]; then
        failed_dates=$((failed_dates + 1))
        sed -n '/The following tests FAILED/,$p' "$out" | sed 's/^/    /'
        echo "    log: $out"
    fi
done
[ $failed_dates -eq 0 ] && rm -rf "$log"
exit $((failed_dates > 0))
