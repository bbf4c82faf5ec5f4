"""Quarn's 28-byte settings file, for the Python tests, as settings_file.sh writes it for the
shell scripts."""

import struct

HEADER = b"\x0fQuarn:5.23-d-42"  # the length byte, then the signature
MAGIC = 23555
ZONE_UNSET = 127  # what a first start writes: the user has not chosen a zone


def settings_bytes(zone, bug=False, machine=False, flavor=1):
    """The whole file: the header, then the record: the magic, the zone (-12..12 or ZONE_UNSET),
    the bug-compatible and machine's-zone switches, a reserved byte, the flavor, padding."""
    return HEADER + struct.pack("<ibBBBB3x", MAGIC, zone, bug, machine, 0, flavor)
