"""What the desktop tests in Python share: waiting for a state, an X server of their own on a
display number it picks itself, a window manager on it, and screenshots saved as PNG."""

import os
import struct
import subprocess
import time
import zlib

WAIT = 120.0  # seconds a step waits for the desktop before it fails: a loaded machine meets it


def wait_for(what, test, timeout=WAIT, every=0.05):
    """test's first true value, asked every `every` seconds; AssertionError after timeout."""
    end = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(every)


def start_xvfb(size, stderr=subprocess.DEVNULL, extra=()):
    """Xvfb on the first free display: (process, ":N"), or (process, None) when it told no
    number (it could not start). size: "WIDTHxHEIGHTxDEPTH"."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size,
                             "-nolisten", "tcp", *extra], pass_fds=[write],
                            stdout=subprocess.DEVNULL, stderr=stderr)
    os.close(write)
    # The number, then a line end: the pipe stays open until both came.
    number = b""
    while not number.endswith(b"\n"):
        part = os.read(read, 64)
        if not part:
            break
        number += part
    os.close(read)
    number = number.decode().strip()
    return proc, ":" + number if number else None


def wm_running(x):
    """Whether a window manager announces itself on the X display x (python-xlib)."""
    root = x.screen().root
    return root.get_full_property(x.intern_atom("_NET_SUPPORTING_WM_CHECK"), 0) is not None


def stop(procs):
    """Ends the processes, the last started first."""
    for proc in reversed(procs):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


def x_screen(x):
    """The whole screen of the X display x: (width, rows), one bytes object of RGB a row."""
    from Xlib import X
    root = x.screen().root
    g = root.get_geometry()
    data = root.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
    rows = []
    for y in range(g.height):
        line = data[y * g.width * 4:(y + 1) * g.width * 4]
        row = bytearray(g.width * 3)
        row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(bytes(row))
    return g.width, rows


def write_png(path, width, rows):
    """rows: bytes of RGB pixels, one bytes object a row."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in rows), 6)))
        f.write(chunk(b"IEND", b""))
