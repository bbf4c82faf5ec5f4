#!/usr/bin/env bash
# The shell completions offer exactly the long options that `quarn --help` lists, and bash's
# completes an option and a zone.   completions.sh QUARN FOLDER-OF-COMPLETIONS
set -euo pipefail
quarn=$1 dir=$2
fail=0

help_options=$("$quarn" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$help_options" ] || { echo "quarn --help lists no option"; exit 1; }

compare() { # name, options the file offers
    local name=$1 offered
    offered=$(sort -u <<<"$2")
    if [ "$offered" != "$help_options" ]; then
        echo "$name and quarn --help differ (< --help, > $name):"
        diff <(echo "$help_options") <(echo "$offered") || true
        fail=1
    fi
}
compare quarn.bash "$(grep -o -- '--[a-z][a-z-]*' "$dir/quarn.bash")"
compare _quarn "$(grep -o -- "--[a-z][a-z-]*" "$dir/_quarn")"
compare quarn.fish "$(grep -o -- ' -l [a-z][a-z-]*' "$dir/quarn.fish" | sed 's/ -l /--/')"

# bash: what a user gets after typing these words and pressing Tab.
complete_words() {
    (
        complete() { :; }
        # shellcheck source=/dev/null
        source "$dir/quarn.bash"
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        _quarn
        echo "${COMPREPLY[*]}"
    )
}
check() { # expected, words...
    local want=$1 got
    shift
    got=$(complete_words "$@")
    if [ "$got" != "$want" ]; then
        echo "bash: '$*' completes to '$got', expected '$want'"
        fail=1
    fi
}
check "--print" quarn --pr
check "--zone" quarn --zo
check "--bug-compatible" quarn --b
check "-12 -11 -10 -1" quarn --zone -1
check "1 10 11 12" quarn --zone 1
check "" quarn --date 2
exit $fail
