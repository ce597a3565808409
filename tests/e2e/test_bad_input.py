"""Bad model files given to the real viewer, as a table: each time it starts (or refuses a name
too long to keep, as it must), shows model 1 as it should both after start-up and after F3,
does not crash, and exits 0 on Escape. Also a file that changes while F3 reads it.

Then hostile files for the import, and imports that crash, spin, hang or blow up their memory
(planted by a fake korvane_model beside a copy of the viewer): a model on view that was edited
keeps its edits when F3 meets them, and the viewer goes on."""

import os
import random
import shutil
import struct
import threading
import time

from harness import Checks, Session, parse_args
from import_support import SQUARE_PYRAMID_OBJ, edit_model, parse_model, place, save_model, tetrahedron_glb, wait_import

FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "e2e", "cube.txt")
ARRIVAL = 4.0  # seconds: 31 frames of 90 ms, and room for a loaded machine
VIEW = (1, 1, 510, 460)  # the view above the name and the key hint
NAME_ROWS = range(468, 487)


def signature(shot):
    """What identifies the model on view once it stands in its start orientation: the rows of
    its name, and the colours its faces show (the background and the white of the drifting
    stars left out). How many pixels each colour covers is kept for the log: a machine slow
    enough to stop the model before it has arrived changes those, not the colours."""
    name = tuple(tuple(shot.rows[y]) for y in NAME_ROWS)
    histogram = {}
    for y in range(VIEW[1], VIEW[3] + 1):
        for c in shot.rows[y][VIEW[0]:VIEW[2] + 1]:
            if c not in (0, 255):
                histogram[c] = histogram.get(c, 0) + 1
    return name, histogram


def same_model(a, b):
    return a[0] == b[0] and set(a[1]) == set(b[1])


def describe(sig):
    return "colours %s" % sorted(sig[1].items())


def shown_model(s):
    """Stops the model in its start orientation once it has arrived and reads what is shown."""
    time.sleep(ARRIVAL)
    s.key("r", delay=0.4)
    return signature(s.capture())


# ---------------------------------------------------------------- the files
def cube():
    """The fixture with LF line ends (it has CR LF), for the makers to turn into others."""
    return open(FIXTURE, "rb").read().replace(b"\r\n", b"\n")


def cube_lines():
    return cube().split(b"\n")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def make_missing(workdir):
    return "no_such_model.txt"


def make_directory(workdir):
    os.mkdir(os.path.join(workdir, "a_directory"))
    return "a_directory"


def make_empty(workdir):
    return write(os.path.join(workdir, "empty.txt"), b"")


def make_binary(workdir):
    rng = random.Random(8)
    return write(os.path.join(workdir, "binary.bin"), bytes(rng.randrange(256) for _ in range(65536)))


def make_nul_bytes(workdir):
    # The reader's line ends where a NUL is, so the junk after each one is never seen.
    return write(os.path.join(workdir, "nul.txt"), cube().replace(b"\n", b"\0junk\0\n"))


def make_cr_only(workdir):
    # One line to the reader, cut every 249 characters: no "====" line of its own, no model.
    return write(os.path.join(workdir, "cr_only.txt"), cube().replace(b"\n", b"\r"))


def make_long_line(workdir):
    lines = cube_lines()
    lines.insert(3, b"x" * 100000)  # among the points: 402 point lines that do not read
    return write(os.path.join(workdir, "long_line.txt"), b"\n".join(lines))


def make_50_mb(workdir):
    # The cube's points, 50 MB of comment lines, then its polygons.
    lines = cube_lines()
    split = lines.index(b"====") + 1
    comment = b"# " + b"-" * 97 + b"\n"
    path = os.path.join(workdir, "big.txt")
    with open(path, "wb") as f:
        f.write(b"\n".join(lines[:split]) + b"\n")
        block = comment * 10000
        for _ in range(50 * 1024 * 1024 // len(block) + 1):
            f.write(block)
        f.write(b"\n".join(lines[split:]))
    return path


def long_name(workdir, length):
    """A relative name of exactly length characters for a copy of the cube."""
    directory = "d" * 150
    os.makedirs(os.path.join(workdir, directory), exist_ok=True)
    name = directory + "/" + "c" * (length - len(directory) - 1)
    write(os.path.join(workdir, name), cube())
    return name


def make_name_255(workdir):
    return long_name(workdir, 255)


def make_name_300(workdir):
    return long_name(workdir, 300)


def make_fifo(workdir):
    path = os.path.join(workdir, "fifo")
    os.mkfifo(path)  # nobody ever writes into it
    return path


def make_dev_zero(workdir):
    return "/dev/zero"  # never ends


# ---------------------------------------------------------------- hostile files for the import
def truncated_glb():
    """A binary glTF whose header claims more bytes than there are: its buffer breaks off."""
    whole = tetrahedron_glb()
    return whole[:len(whole) - 30]


def huge_stl():
    """A binary STL whose count claims 4,294,967,295 triangles, followed by two."""
    triangle = struct.pack("<12fH", 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0)
    return b"binary STL".ljust(80, b" ") + struct.pack("<I", 0xFFFFFFFF) + triangle * 2


def deep_collada():
    """COLLADA with nodes nested 100,000 deep: a recursive parser runs out of stack."""
    depth = 100000
    return ('<?xml version="1.0"?>\n<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" '
            'version="1.4.1"><library_visual_scenes><visual_scene id="s">' + "<node>" * depth
            + "</node>" * depth + '</visual_scene></library_visual_scenes><scene>'
            '<instance_visual_scene url="#s"/></scene></COLLADA>\n').encode()


def make_truncated_glb(workdir):
    return write(os.path.join(workdir, "truncated.glb"), truncated_glb())


def make_huge_stl(workdir):
    return write(os.path.join(workdir, "huge.stl"), huge_stl())


def make_deep_collada(workdir):
    return write(os.path.join(workdir, "deep.dae"), deep_collada())


# (what, the file's maker, what model 1 is then: "builtin", "cube" or "refused")
CASES = [
    ("a missing file", make_missing, "builtin"),
    ("a directory", make_directory, "builtin"),
    ("an empty file", make_empty, "builtin"),
    ("a binary file", make_binary, "builtin"),
    ("NUL bytes in every line", make_nul_bytes, "cube"),
    ("CR-only line ends", make_cr_only, "builtin"),
    ("a line of 100,000 characters", make_long_line, "cube"),
    ("a 50 MB file", make_50_mb, "cube"),
    ("a file name of 255 characters", make_name_255, "cube"),
    ("a file name of 300 characters", make_name_300, "refused"),
    ("a FIFO nobody writes into", make_fifo, "builtin"),
    ("a device that never ends (/dev/zero)", make_dev_zero, "builtin"),
    ("a truncated GLB", make_truncated_glb, "builtin"),
    ("a binary STL claiming 4 billion triangles", make_huge_stl, "builtin"),
    ("a COLLADA file nested 100,000 deep", make_deep_collada, "builtin"),
]

# Fake korvane_model programs, run as "korvane_model convert FILE -o OUT". Each first notes its
# arguments in the file "ran" beside it.
FAKE_START = '#!/bin/sh\necho "$@" >> "${0%/*}/ran"\n'
CRASHES = "kill -SEGV $$\n"
SPINS = "while :; do :; done\n"
HANGS = "exec sleep 1000\n"
GROWS = "exec python3 -c 'a = []\nwhile True: a.append(b\"x\" * (1 << 24))'\n"
WRITES_NO_MODEL = "printf 'Name:x\\npoint 1:1,2,3\\n====\\npolyg 1:RED,1,2,9\\n' > \"$4\"\n"

# (what, the file's name, what replaces the edited model's file, the fake program or None for
# the real korvane_model beside the viewer)
EDIT_CASES = [
    ("a truncated GLB", "in.glb", truncated_glb(), None),
    ("a binary STL claiming 4 billion triangles", "in.stl", huge_stl(), None),
    ("a COLLADA file nested 100,000 deep", "in.dae", deep_collada(), None),
    ("an import that crashes", "in.obj", SQUARE_PYRAMID_OBJ.encode(), CRASHES),
    ("an import that runs out of CPU time", "in.obj", SQUARE_PYRAMID_OBJ.encode(), SPINS),
    ("an import that hangs", "in.obj", SQUARE_PYRAMID_OBJ.encode(), HANGS),
    ("an import that blows up its memory", "in.obj", SQUARE_PYRAMID_OBJ.encode(), GROWS),
    ("an import that ends well with a file that gives no model", "in.obj", SQUARE_PYRAMID_OBJ.encode(),
     WRITES_NO_MODEL),
]


def run_case(s, checks, what, maker, expected, references):
    path = maker(s.workdir)
    s.start(path)
    if expected == "refused":
        text = s.message_text()
        checks.check(text is not None and "too long" in text, "%s: refused with a message (%r)" % (what, text))
        s.press_message_button()
        checks.check(s.wait() == 1, "%s: exits 1" % what)
        return
    if not checks_window(s, checks, what):
        return
    shown = shown_model(s)
    checks.check(same_model(shown, references[expected]), "%s: model 1 is the %s model (%s)"
                 % (what, expected, describe(shown)))
    s.key("F3", delay=1.0)
    shown = signature(s.capture())
    checks.check(same_model(shown, references[expected]) and s.proc.poll() is None,
                 "%s: F3 reads it again and model 1 is still the %s model (%s)" % (what, expected, describe(shown)))
    s.key("Escape")
    checks.check(s.wait() == 0, "%s: Escape exits 0" % what)


def checks_window(s, checks, what):
    found = s.find_viewer_window(timeout=30) is not None
    checks.check(found, "%s: the window opens" % what)
    if not found:
        print(s.output())
        s.stop_viewer()
    return found


def file_changing_under_f3(s, checks, references):
    """A writer rewrites the file in place, over and over, while F3 reads it: whatever the
    reader meets, the viewer goes on; once the file is whole again F3 gives the cube."""
    what = "a file that changes while F3 reads it"
    path = os.path.join(s.workdir, "changing.txt")
    whole = cube()
    padding = b"# padding, so that a read takes a while\n" * 50000
    versions = [whole + padding, padding + whole, whole[: len(whole) // 2], b"", bytes(range(256)) * 512,
                whole.replace(b"====", b"")]
    write(path, whole)
    s.start("changing.txt")
    if not checks_window(s, checks, what):
        return
    checks.check(same_model(shown_model(s), references["cube"]), "%s: the cube before the writer starts" % what)

    stop = threading.Event()

    def writer():
        rng = random.Random(3)
        with open(path, "r+b", buffering=0) as f:
            while not stop.is_set():
                data = rng.choice(versions)
                f.seek(0)
                f.truncate()
                for i in range(0, len(data), 4096):
                    f.write(data[i:i + 4096])

    thread = threading.Thread(target=writer)
    thread.start()
    try:
        for _ in range(30):
            s.key("F3", delay=0.12)
    finally:
        stop.set()
        thread.join()
    checks.check(s.proc.poll() is None, "%s: the viewer goes on" % what)
    write(path, whole)
    s.key("F3", "r", delay=0.5)
    checks.check(same_model(signature(s.capture()), references["cube"]),
                 "%s: F3 on the whole file gives the cube" % what)
    s.key("Escape")
    checks.check(s.wait() == 0, "%s: Escape exits 0" % what)


def edited_model_keeps_its_edits(s, checks, what, name, hostile, program):
    """The cube read from name and edited; the file replaced by a hostile one; F3; F2 writes
    the edited cube."""
    directory = place(s.workdir, "edit_%d" % len(os.listdir(s.workdir)))
    path = write(os.path.join(directory, name), cube())
    viewer = s.viewer
    if program:
        # A copy of the viewer finds the fake beside it; korvane.dat goes along. They stand
        # apart from the directory F2 writes into, which save_model empties.
        programs = place(s.workdir, os.path.basename(directory) + "_bin")
        s.viewer = os.path.join(programs, "korvane_show")
        shutil.copy(viewer, s.viewer)
        shutil.copy(s.dat, os.path.join(programs, "korvane.dat"))
        fake = write(os.path.join(programs, "korvane_model"), (FAKE_START + program).encode())
        os.chmod(fake, 0o755)
    try:
        s.start(path, cwd=directory)
        if not checks_window(s, checks, what):
            return
        edit_model(s)
        edited = save_model(s, directory)
        points = parse_model(edited)[0]
        checks.check(points[:1] == [(-47, -50, -50)], "%s: the cube on view is edited (%s)" % (what, points[:1]))
        write(path, hostile)
        started = time.time()
        s.key("F3")
        checks.check(wait_import(s), "%s: the import on F3 ends (%.1f s)" % (what, time.time() - started))
        checks.check(s.proc.poll() is None, "%s: the viewer goes on" % what)
        if program:
            ran = os.path.join(os.path.dirname(s.viewer), "ran")
            arguments = open(ran).read().split() if os.path.exists(ran) else []
            checks.check(arguments[:2] == ["convert", path] and arguments[2:3] == ["-o"] and len(arguments) == 4,
                         "%s: the fake korvane_model ran as convert FILE -o OUT (%s)" % (what, arguments))
        checks.check(save_model(s, directory) == edited, "%s: F2 writes the edited cube" % what)
        s.key("Escape")
        checks.check(s.wait() == 0, "%s: Escape exits 0" % what)
    finally:
        s.viewer = viewer
        s.stop_viewer()


def main():
    args = parse_args()
    checks = Checks()
    with Session(args.viewer, args.dat) as s:
        references = {}
        write(os.path.join(s.workdir, "cube.txt"), cube())
        for expected, arguments in (("builtin", ()), ("cube", ("cube.txt",))):
            s.start(*arguments)
            if not checks_window(s, checks, "the %s model" % expected):
                checks.finish()
            references[expected] = shown_model(s)
            s.key("Escape")
            s.wait()
        checks.check(not same_model(references["builtin"], references["cube"]),
                     "the built-in model (%s) and the cube (%s) look apart"
                     % (describe(references["builtin"]), describe(references["cube"])))

        for what, maker, expected in CASES:
            run_case(s, checks, what, maker, expected, references)
            s.stop_viewer()
            big = os.path.join(s.workdir, "big.txt")
            if os.path.exists(big):
                os.remove(big)
        file_changing_under_f3(s, checks, references)
        for what, name, hostile, program in EDIT_CASES:
            edited_model_keeps_its_edits(s, checks, what, name, hostile, program)
    checks.finish()


if __name__ == "__main__":
    main()
