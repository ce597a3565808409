"""A long run of random keys: the real viewer with a model file gets every key of its key table
(the palette picker's included) and others, now and then two within one frame, while the
model is saved, the file replaced by what was saved (or by a broken copy) and read again.
It must never crash, its resident memory must not grow once the first keys are past, and
Escape must end it with status 0. The default length suits CI; tools/random_keys.sh runs it
for several thousand keys, on the plain and the sanitizer build."""

import argparse
import os
import random
import shutil
import time

from harness import Checks, Screen, Session, parse_xwd

FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "e2e", "cube.txt")
KEY_GAP_MS = 110  # a little more than a frame: most keys get a frame of their own
QUICK_GAP_MS = 25  # two keys within one frame: the second is dropped
BATCH = 20  # keys per xdotool call
WARM_UP = 0.2  # the share of the run after which resident memory must stay put
RSS_ROOM_KB = 512  # what the C library's and X's buffers may still take after the warm-up

# The key table, the picker's keys among them (Escape is sent only while the picker shows).
TABLE_KEYS = ["space", "Next", "Prior", "Delete", "Insert", "Up", "Down", "Left", "Right", "z", "x", "f", "v",
              "g", "b", "h", "n", "minus", "equal", "w", "e", "r", "F2", "Return", "F4", "F3"]
# Keys the table leaves alone, with and without modifiers. Ctrl+Alt+End is not among them: the
# library ends any program on it, by design.
OTHER_KEYS = ["a", "q", "1", "0", "Tab", "BackSpace", "F1", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
              "Home", "End", "KP_Enter", "KP_Add", "KP_Subtract", "KP_5", "Pause", "Menu", "slash", "period",
              "shift+w", "shift+F2", "ctrl+r", "ctrl+F3", "alt+x", "shift+space", "ctrl+Insert", "Caps_Lock"]


def parse():
    p = argparse.ArgumentParser()
    p.add_argument("--viewer", required=True)
    p.add_argument("--dat", required=True)
    p.add_argument("--keys", type=int, default=600, help="random keys to send")
    p.add_argument("--seed", type=int, default=8)
    return p.parse_args()


def resident_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def sanitized(pid):
    """True for a viewer built with AddressSanitizer, whose quarantine keeps freed memory."""
    return "libasan" in open("/proc/%d/maps" % pid).read()


def picker_shown(s):
    """The picker fills its second row of cells with colours 16 to 31: read that one line."""
    import subprocess
    blob = subprocess.run(["xwd", "-root", "-silent", "-display", s.display], capture_output=True,
                          check=True).stdout
    x, y = s.window_origin()
    row = Screen(parse_xwd(blob, x, y + 54, 512, 1), s.palette).rows[0]
    return sum(1 for i in range(16) if row[32 * i + 22] == 16 + i) >= 12


def send(s, keys, gap_ms):
    s.xdo("windowfocus", "--sync", s.window, check=False)
    s.xdo("key", "--delay", str(gap_ms), *keys, timeout=60)


def leave_picker(s):
    """Escape while the picker shows (only then: outside it Escape ends the program)."""
    time.sleep(0.3)  # every key sent has had its frame
    for _ in range(3):
        if not picker_shown(s):
            return
        send(s, ["Escape"], KEY_GAP_MS)
        time.sleep(0.3)


def save_and_reload(s, rng, model):
    """The model file becomes the latest save of model 1 (or, now and then, a broken copy of
    it) for the next F3 to read."""
    saved = os.path.join(s.workdir, "_Testcub.e")
    source = saved if os.path.exists(saved) else FIXTURE
    data = open(source, "rb").read()
    if rng.random() < 0.25:
        data = data[: rng.randrange(len(data) + 1)]
    with open(model, "wb") as f:
        f.write(data)


def main():
    args = parse()
    checks = Checks()
    rng = random.Random(args.seed)
    with Session(args.viewer, args.dat) as s:
        model = os.path.join(s.workdir, "cube.txt")
        shutil.copy(FIXTURE, model)
        s.start("cube.txt")
        if s.find_viewer_window() is None:
            checks.check(False, "the window opens (%r)" % s.output())
            checks.finish()
        pid = s.proc.pid
        started = time.time()
        sent, batches, quick = 0, 0, 0
        rss = []  # (keys sent, kB)
        while sent < args.keys and s.proc.poll() is None:
            keys = [rng.choice(TABLE_KEYS) if rng.random() < 0.75 else rng.choice(OTHER_KEYS)
                    for _ in range(min(BATCH, args.keys - sent))]
            gap = QUICK_GAP_MS if rng.random() < 0.1 else KEY_GAP_MS
            quick += gap == QUICK_GAP_MS
            send(s, keys, gap)
            sent += len(keys)
            batches += 1
            if s.proc.poll() is not None:
                break
            rss.append((sent, resident_kb(pid)))
            if batches % 3 == 0:
                leave_picker(s)  # a picker left open would keep the scene from moving
            if batches % 8 == 0:
                save_and_reload(s, rng, model)
        elapsed = time.time() - started
        alive = s.proc.poll() is None
        checks.check(alive, "the viewer runs through %d keys (status %s)\n%s" % (sent, s.proc.poll(),
                                                                              "" if alive else s.output()))
        saves = sorted(n for n in os.listdir(s.workdir) if n.startswith("_"))
        checks.check(bool(saves), "the keys reach the viewer: F2 saved %s" % saves)
        if alive:
            asan = sanitized(pid)
            leave_picker(s)
            warm = [kb for keys, kb in rss if keys >= WARM_UP * sent]
            first = [kb for keys, kb in rss if keys < WARM_UP * sent] or warm[:1]
            baseline, peak, last = max(first), max(warm), warm[-1]
            print("keys %d in %.0f s (%d batches, %d of them two keys a frame); resident kB: after the "
                  "warm-up %d, peak after it %d, at the end %d%s" % (sent, elapsed, batches, quick, baseline, peak,
                                                                     last, " (sanitizer build)" if asan else ""))
            if not asan:  # the sanitizer's quarantine holds freed blocks for a while by design
                checks.check(peak <= baseline + RSS_ROOM_KB, "resident memory stays within %d kB of %d kB "
                             "after the warm-up (peak %d kB)" % (RSS_ROOM_KB, baseline, peak))
            s.key("Escape")
            checks.check(s.wait() == 0, "Escape ends the program with status 0")
    checks.finish()


if __name__ == "__main__":
    main()
