"""End-to-end harness: the real korvane_show in a private Xvfb, keys typed with xdotool,
the screen read back with xwd and mapped to palette indices through korvane.dat.

Every process a Session starts is stopped when the session ends, whatever happened."""

import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SCREEN = 512


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--viewer", required=True)
    p.add_argument("--dat", required=True)
    return p.parse_args()


def read_palette(dat_path):
    """Item 2 of korvane.dat as 256 (r, g, b) triples of 6-bit values."""
    data = open(dat_path, "rb").read()
    if data[4:8] != b"ALL.":
        raise ValueError("not an uncompressed datafile: %s" % dat_path)
    count = struct.unpack(">I", data[8:12])[0]
    pos, items = 12, []
    for _ in range(count):
        kind = data[pos:pos + 4]
        size = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        items.append((kind, data[pos + 12:pos + 12 + size]))
        pos += 12 + size
    kind, pal = items[2]
    assert kind == b"PAL ", kind
    return [(pal[4 * i], pal[4 * i + 1], pal[4 * i + 2]) for i in range(256)]


class Screen:
    """A captured 512x512 area as palette indices (the first index of a colour wins)."""

    def __init__(self, rgb_rows, palette):
        palette = [tuple(c) for c in palette]
        # Where entries share a colour, black reads as 0 and white as 255; otherwise the
        # lowest index wins.
        lookup = {}
        for i in list(range(254, 0, -1)) + [255, 0]:
            lookup[palette[i]] = i
        cache = {}
        self.rows = []
        for row in rgb_rows:
            out = []
            for px in row:
                idx = cache.get(px)
                if idx is None:
                    idx = nearest(px, palette, lookup)
                    cache[px] = idx
                out.append(idx)
            self.rows.append(out)

    def at(self, x, y):
        return self.rows[y][x]

    def count(self, colour, x1=0, y1=0, x2=SCREEN - 1, y2=SCREEN - 1):
        return sum(1 for y in range(y1, y2 + 1) for x in range(x1, x2 + 1) if self.rows[y][x] == colour)

    def colours(self, x1=0, y1=0, x2=SCREEN - 1, y2=SCREEN - 1):
        found = set()
        for y in range(y1, y2 + 1):
            found.update(self.rows[y][x1:x2 + 1])
        return found


def nearest(px, palette, lookup):
    # The X server widens 6-bit components to 8 bits; undo that before matching.
    six = tuple(c >> 2 for c in px)
    if six in lookup:
        return lookup[six]
    best, best_d = 0, None
    for i, (r, g, b) in enumerate(palette):
        d = (r - six[0]) ** 2 + (g - six[1]) ** 2 + (b - six[2]) ** 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def parse_xwd(blob, x0, y0, w, h):
    """RGB rows of the area (x0, y0, w, h) of an xwd capture of a 24/32-bit TrueColor screen."""
    header = struct.unpack(">25I", blob[:100])
    header_size, _, _, depth, width, height = header[0:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    ncolors = header[19]
    pos = header_size + ncolors * 12
    assert bits_per_pixel in (24, 32), "expected a 24- or 32-bit capture, got %d" % bits_per_pixel
    step = bits_per_pixel // 8  # lines are padded; pixels are packed
    little = byte_order == 0

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(y0, y0 + h):
        line = blob[pos + y * bytes_per_line: pos + (y + 1) * bytes_per_line]
        row = []
        for x in range(x0, x0 + w):
            raw = line[step * x: step * x + step]
            v = int.from_bytes(raw, "little" if little else "big")
            row.append(((v & red_mask) >> rs, (v & green_mask) >> gs, (v & blue_mask) >> bs))
        rows.append(row)
    return rows


def alive(pid):
    """True while the process runs (a zombie has finished)."""
    try:
        return open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class Session:
    """One Xvfb and, inside it, at most one viewer at a time."""

    def __init__(self, viewer, dat, with_dat=True):
        self.dat = os.path.abspath(dat)
        self.palette = read_palette(self.dat)
        self.workdir = tempfile.mkdtemp(prefix="korvane_e2e_")
        self.viewer = os.path.abspath(viewer)
        if not with_dat:
            # The viewer also looks beside itself: a copy alone in the scratch directory has none.
            self.viewer = os.path.join(self.workdir, "korvane_show")
            shutil.copy(viewer, self.viewer)
        if with_dat:
            shutil.copy(self.dat, os.path.join(self.workdir, "korvane.dat"))
        self.xvfb = None
        self.proc = None
        self.display = None
        self.window = None
        self.out = None

    def __enter__(self):
        r, w = os.pipe()
        # -noreset: otherwise the server resets when its last client leaves, and a viewer that
        # connects in that moment has its window refused (about one start in thirty did).
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "640x640x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(w)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.stop_viewer()
        for p in (self.xvfb,):
            if p and p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
        shutil.rmtree(self.workdir, ignore_errors=True)
        return False

    def env(self, display=True):
        e = dict(os.environ)
        if display:
            e["DISPLAY"] = self.display
        else:
            e.pop("DISPLAY", None)
        return e

    # ---------------------------------------------------------------- the viewer
    def start(self, *args, display=True, cwd=None, preexec=None):
        """preexec, when given, runs in the child before the viewer starts (limits, signals)."""
        self.out = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([self.viewer, *args], cwd=cwd or self.workdir, env=self.env(display),
                                     stdin=subprocess.DEVNULL, stdout=self.out, stderr=subprocess.STDOUT,
                                     start_new_session=True, preexec_fn=preexec)
        return self.proc

    def output(self):
        self.out.seek(0)
        return self.out.read().decode(errors="replace")

    def wait(self, timeout=20):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop_viewer(self):
        if self.proc and self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait(5)

    def message_pid(self):
        """The pid of the xmessage the viewer has open, or None."""
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                argv = open("/proc/%s/cmdline" % pid, "rb").read().split(b"\0")
                stat = open("/proc/%s/stat" % pid).read()
            except OSError:
                continue
            ppid = int(stat.rsplit(")", 1)[1].split()[1])
            if ppid == self.proc.pid and argv and argv[0].endswith(b"xmessage"):
                return int(pid), argv
        return None

    def message_text(self, timeout=15):
        """The text of the xmessage window the viewer has open, or None when none comes.
        The library ends a message with a line break of its own where it has none."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.message_pid()
            if found:
                argv = found[1]
                text = argv[-2].decode() if argv[-1] == b"" else argv[-1].decode()
                return text[:-1] if text.endswith("\n") else text
            if self.proc.poll() is not None:
                return None
            time.sleep(0.1)
        return None

    def press_message_button(self, timeout=10):
        """Presses the default button of the open xmessage window; True once it has gone."""
        found = self.message_pid()
        if not found:
            return False
        pid = found[0]
        deadline = time.time() + timeout
        windows = []
        while not windows and time.time() < deadline:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^xmessage$"], env=self.env(),
                               capture_output=True, text=True)
            windows = r.stdout.split()
        # Only this message's window, and again only if it stays: a key sent to a window that
        # has gone reaches whatever has the focus, which may be the next message.
        while time.time() < deadline and alive(pid):
            for win in windows:
                self.xdo("windowfocus", "--sync", win, check=False)
                self.xdo("key", "--window", win, "Return", check=False)
            settle = time.time() + 2
            while time.time() < settle and alive(pid):
                time.sleep(0.05)
        # A message that closes on the press leaves xdotool without a window for the release,
        # and the server would hold Return down for every viewer started after it.
        self.xdo("keyup", "Return", check=False)
        return not alive(pid)

    def xdo(self, *args, check=True, timeout=20):
        r = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True, timeout=timeout)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), r.stderr))
        return r.stdout

    def find_window(self, name, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env(),
                               capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                return ids[0]
            if self.proc and self.proc.poll() is not None:
                return None
            time.sleep(0.1)
        return None

    def find_viewer_window(self, timeout=15):
        self.window = self.find_window("^korvane_show", timeout)
        return self.window

    def key(self, *keys, delay=0.25):
        for k in keys:
            self.xdo("windowfocus", "--sync", self.window, check=False)
            self.xdo("key", k)
            time.sleep(delay)

    def window_origin(self):
        out = self.xdo("getwindowgeometry", self.window)
        pos = out.split("Position:")[1].split()[0]
        x, y = pos.split(",")
        return int(x), int(y)

    def save_capture(self, path):
        """The whole screen as a PNG, for a person to look at."""
        subprocess.run("xwd -root -silent -display %s | convert xwd:- %s" % (self.display, path), shell=True)

    def capture(self):
        """The viewer window's 512x512 area as palette indices."""
        blob = subprocess.run(["xwd", "-root", "-silent", "-display", self.display],
                              capture_output=True, check=True).stdout
        x, y = self.window_origin()
        return Screen(parse_xwd(blob, x, y, SCREEN, SCREEN), self.palette)


class Checks:
    """Collects failures so that one run reports all of them."""

    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)

    def finish(self):
        if self.failures:
            print("%d check(s) failed" % len(self.failures))
            sys.exit(1)
        print("all checks passed")
