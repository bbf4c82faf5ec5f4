# A portable copy of Quarn, for the shell scripts: source this file, then
#   portable_copy QUARN FOLDER
# copies the built QUARN and its window program, which lies beside it, into FOLDER.
portable_copy() {
    cp "$1" "$2/quarn"
    cp "$(dirname "$1")/quarn-window" "$2/quarn-window"
}
