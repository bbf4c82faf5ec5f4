#!/usr/bin/env bash
# Quarn and Debian's ddate name the same Discordian date for every day of a leap year and of a
# common year: weekday and season by their place in each tool's list, day of the season, YOLD.
# Usage: ddate_agreement.sh QUARN_EXECUTABLE
set -euo pipefail
quarn_built=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
install_missing ddate

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder of its own: no settings file beside the executable switches bug compatibility on.
cp "$quarn_built" "$work/quarn"
export HOME="$work" XDG_CONFIG_HOME="$work/.config" TZ=UTC
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

quarn_weekdays=("Sweetmorn" "BoomTime" "Pungenday" "Prickle-Prickle" "Setting Orange")
ddate_weekdays=("Sweetmorn" "Boomtime" "Pungenday" "Prickle-Prickle" "Setting Orange")
seasons=("Chaos" "Discord" "Confusion" "Bureaucracy" "The Aftermath")

# "weekday|season|day|yold" -> "W|S|day|yold" by place; St. Tib's Day -> "tib|yold".
normalize() {
    local -n weekdays=$1
    local line=$2 i w=- s=-
    case $line in
        "St. Tibs' Day|"* | "St. Tib's Day|"*) echo "tib|${line#*|}"; return ;;
    esac
    IFS='|' read -r weekday season day yold <<<"$line"
    for i in 0 1 2 3 4; do
        [ "${weekdays[$i]}" = "$weekday" ] && w=$i
        [ "${seasons[$i]}" = "$season" ] && s=$i
    done
    echo "$w|$s|$day|$yold"
}

lengths=(31 28 31 30 31 30 31 31 30 31 30 31)
: >"$work/quarn.txt"
: >"$work/ddate.txt"
days=0
for year in 2024 2023; do
    for month in $(seq 1 12); do
        last=${lengths[$((month - 1))]}
        [ "$month" -eq 2 ] && [ $((year % 4)) -eq 0 ] && last=29
        for day in $(seq 1 "$last"); do
            iso=$(printf '%04d-%02d-%02d' "$year" "$month" "$day")
            q=$("$work/quarn" --zone 0 --date "$iso" '+%{%A|%B|%d%}|%Y')
            d=$(ddate '+%{%A|%B|%d%}|%Y' "$day" "$month" "$year")
            echo "$iso $(normalize quarn_weekdays "$q")" >>"$work/quarn.txt"
            echo "$iso $(normalize ddate_weekdays "$d")" >>"$work/ddate.txt"
            days=$((days + 1))
        done
    done
done

[ "$days" -eq 731 ] || { echo "compared $days days, not 731"; exit 1; }
if grep -qE -- ' -\||\|-\|' "$work/quarn.txt" "$work/ddate.txt"; then
    echo "a weekday or season outside the lists:"
    grep -E -- ' -\||\|-\|' "$work/quarn.txt" "$work/ddate.txt" | head
    exit 1
fi
diff -u "$work/ddate.txt" "$work/quarn.txt"
echo "quarn and ddate agree on all $days days of 2024 and 2023"
