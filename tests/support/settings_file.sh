# Quarn's 28-byte settings file, for the shell scripts: source this file, then
#   write_settings FILE ZONE [BUG]
# writes the header, the signature, the zone (-12..12), the bug-compatible switch (0 or 1,
# default 0), the machine's-zone switch off and flavor 1.
write_settings() {
    local zone bug
    zone=$(printf '%02x' $(($2 & 255)))
    bug=$(printf '%02x' "${3:-0}")
    printf '\x0fQuarn:5.23-d-42\x03\x5c\x00\x00\x'"$zone"'\x'"$bug"'\x00\x00\x01\x00\x00\x00' >"$1"
}
