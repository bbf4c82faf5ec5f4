#!/usr/bin/env python3
"""Makes ERIS.wav, the about box's chime: five small bells, then a chord that rings out.

Standard library only, and no randomness, so the same file comes out every time:
    python3 make_eris.py [output path]      (default: ERIS.wav beside this script)

Format: RIFF/WAVE PCM, 2 channels, 16000 samples per second, 8 bits (unsigned),
41,379 frames = 82,758 data bytes, 82,802 bytes with the 44-byte header.
"""

import math
import os
import struct
import sys

RATE = 16000
CHANNELS = 2
FRAMES = 41379  # 82,758 data bytes at two bytes a frame; about 2.59 seconds
FADE_OUT = 0.35  # seconds of fade before the end, which lands on exact silence

# A bell: partials as (ratio to the fundamental, amplitude, decay per second).
PARTIALS = ((1.0, 1.0, 2.6), (2.0, 0.45, 4.5), (2.76, 0.30, 6.5), (5.4, 0.12, 11.0))
ATTACK = 0.004  # seconds; a soft strike instead of a click

# (start in seconds, frequency in Hz, pan from -1 left to +1 right, loudness).
# Five strikes 0.23 s apart, a pause, then a two-bell chord in the middle.
NOTES = (
    (0.00, 783.99, -0.7, 0.8),  # G5
    (0.23, 659.26, 0.7, 0.8),  # E5
    (0.46, 880.00, -0.35, 0.8),  # A5
    (0.69, 587.33, 0.35, 0.8),  # D5
    (0.92, 659.26, 0.0, 0.7),  # E5
    (1.38, 783.99, -0.15, 0.9),  # G5, the chord
    (1.38, 1174.66, 0.15, 0.6),  # D6
)


def bell(t, freq):
    """One bell struck at t = 0, before loudness and pan."""
    if t < 0.0:
        return 0.0
    strike = min(1.0, t / ATTACK)
    total = 0.0
    for ratio, amp, decay in PARTIALS:
        f = freq * ratio
        if f < RATE / 2:
            total += amp * math.exp(-decay * t) * math.sin(2.0 * math.pi * f * t)
    return strike * total


def render():
    left = [0.0] * FRAMES
    right = [0.0] * FRAMES
    for start, freq, pan, loud in NOTES:
        # Constant-power pan.
        angle = (pan + 1.0) * math.pi / 4.0
        gain_l, gain_r = loud * math.cos(angle), loud * math.sin(angle)
        first = int(start * RATE)
        for n in range(first, FRAMES):
            v = bell((n - first) / RATE, freq)
            left[n] += gain_l * v
            right[n] += gain_r * v
    peak = max(max(abs(x) for x in left), max(abs(x) for x in right))
    scale = 0.75 / peak
    fade_frames = int(FADE_OUT * RATE)
    data = bytearray()
    for n in range(FRAMES):
        remaining = FRAMES - 1 - n
        env = 1.0 if remaining >= fade_frames else remaining / fade_frames
        for x in (left[n], right[n]):
            sample = 128 + round(127.0 * scale * env * x)
            data.append(max(0, min(255, sample)))
    return bytes(data)


def wave_file(data):
    block_align = CHANNELS  # one byte a sample
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, CHANNELS, RATE, RATE * block_align,
                                    block_align, 8)
    header += b"data" + struct.pack("<I", len(data))
    return header + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "ERIS.wav")
    data = render()
    assert len(data) == 82758, len(data)
    blob = wave_file(data)
    assert len(blob) == 82802, len(blob)
    with open(out, "wb") as f:
        f.write(blob)


if __name__ == "__main__":
    main()
