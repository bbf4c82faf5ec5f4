#!/usr/bin/env python3
"""Rewrites 8-bit RGBA PNGs with unfiltered rows in stored (uncompressed) deflate blocks.

Quarn decodes its icons at every start. Row by row, zlib cannot use its fast path on rows this
short, and undoing the row filters costs as much again. All of them grow from 23 KB to 84 KB.
The pixels stay the same. Usage: store-png.py FILE.png...
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    at = len(SIGNATURE)
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def chunk(kind, body):
    crc = zlib.crc32(kind + body) & 0xFFFFFFFF
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfiltered_rows(raw, width, height, bpp=4):
    stride = width * bpp
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = previous[x]
            c = previous[x - bpp] if x >= bpp else 0
            line[x] = (line[x] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
        rows.append(b"\0" + bytes(line))
        previous = line
    return b"".join(rows)


def store(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:len(SIGNATURE)] != SIGNATURE:
        sys.exit(f"{path}: not a PNG file")
    parts = list(chunks(data))
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", parts[0][1])
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"{path}: not an 8-bit RGBA PNG without interlace")
    raw = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
    out = [SIGNATURE]
    pixels_written = False
    for kind, body in parts:
        if kind != b"IDAT":
            out.append(chunk(kind, body))
        elif not pixels_written:  # all image data in one chunk, where the first one was
            out.append(chunk(b"IDAT", zlib.compress(unfiltered_rows(raw, width, height), 0)))
            pixels_written = True
    with open(path, "wb") as f:
        f.write(b"".join(out))


for name in sys.argv[1:]:
    store(name)
