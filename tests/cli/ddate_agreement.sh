#!/usr/bin/env bash
# Quarn and Debian's ddate name the same Discordian date for every day of a leap year and of a
# common year: weekday and season by their place in each tool's list, day of the season, YOLD.
# Each tool runs once a day into one file; one awk reads both files and compares them.
# Usage: ddate_agreement.sh QUARN_EXECUTABLE
set -euo pipefail
quarn_built=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
require_commands test ddate

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder of its own: no settings file beside the executable switches bug compatibility on.
cp "$quarn_built" "$work/quarn"
export HOME="$work" XDG_CONFIG_HOME="$work/.config" TZ=UTC
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# Every day of 2024 and 2023, by the month lengths of the Gregorian calendar.
lengths=(31 28 31 30 31 30 31 31 30 31 30 31)
days=()
for year in 2024 2023; do
    for month in {1..12}; do
        last=${lengths[$((month - 1))]}
        [ "$month" -eq 2 ] && [ $((year % 4)) -eq 0 ] && last=29
        for ((day = 1; day <= last; day++)); do
            days+=("$year $month $day")
        done
    done
done

format='+%{%A|%B|%d%}|%Y'
for d in "${days[@]}"; do
    set -- $d
    printf -v iso '%04d-%02d-%02d' "$1" "$2" "$3"
    printf '%s ' "$iso"
    "$work/quarn" --zone 0 --date "$iso" "$format"
done >"$work/quarn.txt"
for d in "${days[@]}"; do
    set -- $d
    printf '%04d-%02d-%02d ' "$1" "$2" "$3"
    ddate "$format" "$3" "$2" "$1"
done >"$work/ddate.txt"

# "ISO weekday|season|day|yold" -> "ISO W|S|day|yold" by each tool's list; St. Tib's Day ->
# "ISO tib|yold"; a name outside the lists -> "-".
awk -F'|' '
    BEGIN {
        split("Sweetmorn BoomTime Pungenday Prickle-Prickle Setting_Orange", quarnDays, " ")
        split("Sweetmorn Boomtime Pungenday Prickle-Prickle Setting_Orange", ddateDays, " ")
        split("Chaos Discord Confusion Bureaucracy The_Aftermath", seasons, " ")
    }
    function place(list, name,    i) {
        gsub(/ /, "_", name)
        for (i = 1; i <= 5; i++) if (list[i] == name) return i - 1
        return "-"
    }
    {
        iso = substr($1, 1, 10); weekday = substr($1, 12)
        if (weekday == "St. Tibs'"'"' Day" || weekday == "St. Tib'"'"'s Day") {
            line = iso " tib|" $2
        } else if (FILENAME ~ /quarn/) {
            line = iso " " place(quarnDays, weekday) "|" place(seasons, $2) "|" $3 "|" $4
        } else {
            line = iso " " place(ddateDays, weekday) "|" place(seasons, $2) "|" $3 "|" $4
        }
        print line > (FILENAME ".normal")
        if (line ~ / -\||\|-\|/) { print "outside the lists: " FILENAME ": " $0; bad = 1 }
    }
    END { exit bad }' "$work/quarn.txt" "$work/ddate.txt"

lines=$(wc -l <"$work/quarn.txt.normal")
[ "$lines" -eq 731 ] || { echo "compared $lines days, not 731"; exit 1; }
diff -u "$work/ddate.txt.normal" "$work/quarn.txt.normal"
echo "quarn and ddate agree on all $lines days of 2024 and 2023"
