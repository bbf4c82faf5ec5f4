# bash completion for quarn
_quarn() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --zone)
            mapfile -t COMPREPLY < <(compgen -W "$(seq -12 12)" -- "$cur")
            return ;;
        --calendar | -c)
            mapfile -t COMPREPLY < <(compgen -W "chaos discord confusion bureaucracy aftermath" \
                -- "$cur")
            return ;;
        --date | --time | --format)
            # A value of the user's own: nothing to offer.
            COMPREPLY=()
            return ;;
    esac
    local options="--help --version --minimized --print --format --follow --json --calendar
        --zone --bug-compatible --date --time"
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}
complete -F _quarn quarn
