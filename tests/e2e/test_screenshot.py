"""F12: the screen as a PNG in the working directory under the first free korvane_NNN.png.
An existing korvane_001.png stays byte for byte, two presses make 002 and 003, the picture
equals the screen, no temporary file is left, and the viewer goes on."""

import os
import struct
import subprocess
import time
import zlib

from harness import SCREEN, Checks, Session, parse_args, parse_xwd

EARLIER = b"not a picture: a file of the user's that F12 must keep"
KEY_PAUSE = 0.6  # seconds for a key to be read and its command carried out
ARRIVAL = 3.5  # seconds for the first model to fly in and stand


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit palette PNG, the format F12 writes."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, chunks = 8, []
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.append((kind, data[pos + 8:pos + 8 + size]))
        pos += 12 + size
    header = dict(chunks)[b"IHDR"]
    width, height, depth, colour_type = struct.unpack(">IIBB", header[:10])
    assert (depth, colour_type) == (8, 3), "expected 8-bit palette, got %d/%d" % (depth, colour_type)
    plte = dict(chunks)[b"PLTE"]
    palette = [tuple(plte[3 * i:3 * i + 3]) for i in range(len(plte) // 3)]
    raw = zlib.decompress(b"".join(c for k, c in chunks if k == b"IDAT"))
    rows, previous = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            a = row[x - 1] if x else 0
            b, c = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([palette[i] for i in row])
        previous = row
    return width, height, rows


def screen_rgb(s):
    """The viewer window's area as (r, g, b) rows, as the X server shows it."""
    blob = subprocess.run(["xwd", "-root", "-silent", "-display", s.display],
                          capture_output=True, check=True).stdout
    x, y = s.window_origin()
    return parse_xwd(blob, x, y, SCREEN, SCREEN)


def six_bits(rows):
    # The palette has 6-bit components; the X server and the PNG widen them each its own way.
    return [[(r >> 2, g >> 2, b >> 2) for r, g, b in row] for row in rows]


def main():
    args = parse_args()
    checks = Checks()
    with Session(args.viewer, args.dat) as s:
        earlier = os.path.join(s.workdir, "korvane_001.png")
        with open(earlier, "wb") as f:
            f.write(EARLIER)
        s.start()
        checks.check(s.find_viewer_window() is not None, "the window opens")
        time.sleep(ARRIVAL)
        # The palette picker stands still, so the screen and the file can be compared.
        s.key("F4", delay=KEY_PAUSE)
        s.key("F12", delay=KEY_PAUSE)
        shown = screen_rgb(s)
        s.key("F12", delay=KEY_PAUSE)
        names = sorted(n for n in os.listdir(s.workdir) if n != "korvane.dat")
        checks.check(names == ["korvane_001.png", "korvane_002.png", "korvane_003.png"],
                     "two presses make 002 and 003 and leave nothing else (%s)" % names)
        checks.check(open(earlier, "rb").read() == EARLIER, "the existing korvane_001.png is kept byte for byte")
        second = os.path.join(s.workdir, "korvane_002.png")
        if os.path.exists(second):
            width, height, rows = read_png(second)
            checks.check((width, height) == (SCREEN, SCREEN), "the PNG is 512x512 (%dx%d)" % (width, height))
            checks.check(six_bits(rows) == six_bits(shown), "the PNG equals the screen pixel for pixel")
            checks.check(os.stat(second).st_mode & 0o044 == 0o044 & ~current_umask(),
                         "the PNG has the mode of any new file, not a private one")
        s.key("Escape", delay=KEY_PAUSE)  # leaves the picker
        s.key("Escape")
        checks.check(s.wait() == 0, "the viewer goes on and Escape exits 0")
    checks.finish()


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


if __name__ == "__main__":
    main()
