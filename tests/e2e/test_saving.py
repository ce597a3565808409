"""F2 where others have been: a link planted at the name the writer once took for its
temporary file, the saved name a link (to a file, or dangling), a file of mode 600, a directory
at the old temporary name. Each time F2 saves through, and nothing outside is touched.

Faults while F2 saves: a read-only directory, a name that is a directory, a full file system,
a file size limit. Each time the earlier file stays byte for byte, nothing is left beside it,
and the viewer goes on: once the fault is gone, F2 writes the model."""

import os
import resource
import shutil
import subprocess
import tempfile

from harness import Checks, Session, parse_args

FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "e2e", "cube.txt")
SAVED = "_Testcub.e"  # the file name the writer makes of "Test cube"
BUILTIN_SAVED = "_SwiftCo.uri"  # the file name of built-in model 1, "Swift Courier"
EARLIER = b"Name:the earlier file\r\npoint   1:1,2,3\r\n====\r\npolyg   1:RED,1\r\n"
KEY_PAUSE = 0.6  # seconds for a key to be read and its command carried out


def mount_tmpfs(directory, size):
    """A small tmpfs at directory; False where mounting is not allowed."""
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", directory],
                       capture_output=True)
    return r.returncode == 0


def unmount(directory):
    subprocess.run(["umount", directory], capture_output=True)


def listing(directory):
    return sorted(os.listdir(directory))


class Place:
    """A directory to save into, with the earlier file in it, made ready for one fault."""

    def __init__(self, root, name):
        self.directory = os.path.join(root, name)
        os.mkdir(self.directory)
        self.mounted = False
        self.earlier = os.path.join(self.directory, SAVED)

    def put_earlier(self):
        with open(self.earlier, "wb") as f:
            f.write(EARLIER)

    def close(self):
        if self.mounted:
            unmount(self.directory)


# ---------------------------------------------------------------- the faults
# Each gets a Place, makes the fault and returns (what, preexec for the viewer, undo) or None
# where this machine cannot make it. undo takes the fault away again.
def read_only_directory(place):
    place.put_earlier()
    if os.geteuid() != 0:
        os.chmod(place.directory, 0o555)
        return "a read-only directory", None, lambda: os.chmod(place.directory, 0o755)
    # Root writes wherever the permissions say no: only a read-only mount stops it.
    shutil.rmtree(place.directory)
    os.mkdir(place.directory)
    if not mount_tmpfs(place.directory, "1m"):
        return None
    place.mounted = True
    place.put_earlier()
    subprocess.run(["mount", "-o", "remount,ro", place.directory], check=True)
    return ("a read-only file system", None,
            lambda: subprocess.run(["mount", "-o", "remount,rw", place.directory], check=True))


def name_is_a_directory(place):
    os.mkdir(place.earlier)
    with open(os.path.join(place.earlier, "inside"), "wb") as f:
        f.write(EARLIER)
    return "a name that is a directory", None, lambda: shutil.rmtree(place.earlier)


def full_file_system(place):
    if not mount_tmpfs(place.directory, "64k"):
        return None
    place.mounted = True
    place.put_earlier()
    filler = os.open(os.path.join(place.directory, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        while os.write(filler, b"\0" * 512) > 0:
            pass
    except OSError:
        pass  # no space left: the file system is full
    finally:
        os.close(filler)
    return "a full file system", None, lambda: os.remove(os.path.join(place.directory, "filler"))


def file_size_limit(place):
    place.put_earlier()

    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))  # the cube's file is ~300 bytes

    return "a file size limit of 100 bytes", limit, None


FAULTS = [read_only_directory, name_is_a_directory, full_file_system, file_size_limit]


# ---------------------------------------------------------------- what others left
# Each gets the directory F2 saves into and one outside it, plants something and returns
# (what, check); check(checks, written) looks at both after F2 saved built-in model 1.
def read(path):
    """The file's bytes, None where there is no file (a failed try must not end the run)."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def link_of(path):
    return os.readlink(path) if os.path.islink(path) else None


def planted_link_at_temporary(directory, outside):
    victim = os.path.join(outside, "victim.txt")
    with open(victim, "wb") as f:
        f.write(b"victim")
    planted = os.path.join(directory, BUILTIN_SAVED + ".tmp")
    os.symlink(victim, planted)
    saved = os.path.join(directory, BUILTIN_SAVED)

    def check(checks, written):
        checks.check(read(victim) == b"victim", "planted link: the file it names is untouched")
        checks.check(link_of(planted) == victim, "planted link: it stays as it was")
        checks.check(not os.path.islink(saved) and read(saved) == written,
                     "planted link: the model is saved in a file of its own")

    return "a link planted at the old temporary name", check


def saved_name_a_link(directory, outside):
    mine = os.path.join(outside, "mine.txt")
    with open(mine, "wb") as f:
        f.write(EARLIER)
    link = os.path.join(directory, BUILTIN_SAVED)
    os.symlink(mine, link)

    def check(checks, written):
        checks.check(link_of(link) == mine, "linked name: the link stays")
        checks.check(read(mine) == written, "linked name: the file it names holds the model")

    return "the saved name a link to a file elsewhere", check


def saved_name_a_dangling_link(directory, outside):
    new = os.path.join(outside, "new.txt")
    link = os.path.join(directory, BUILTIN_SAVED)
    os.symlink(new, link)

    def check(checks, written):
        checks.check(link_of(link) == new, "dangling link: the link stays")
        checks.check(read(new) == written, "dangling link: the file it names is made")

    return "the saved name a dangling link", check


def mode_600(directory, outside):
    saved = os.path.join(directory, BUILTIN_SAVED)
    with open(saved, "wb") as f:
        f.write(EARLIER)
    os.chmod(saved, 0o600)

    def check(checks, written):
        mode = os.stat(saved).st_mode & 0o777 if os.path.exists(saved) else None
        checks.check(mode == 0o600, "mode 600: kept (%s)" % (oct(mode) if mode is not None else "no file"))
        checks.check(read(saved) == written, "mode 600: the file holds the model")

    return "a saved file of mode 600", check


def directory_at_temporary(directory, outside):
    planted = os.path.join(directory, BUILTIN_SAVED + ".tmp")
    os.mkdir(planted)
    saved = os.path.join(directory, BUILTIN_SAVED)

    def check(checks, written):
        checks.check(os.path.isdir(planted), "planted directory: it stays")
        checks.check(read(saved) == written, "planted directory: the model is saved")

    return "a directory at the old temporary name", check


PLANTED = [planted_link_at_temporary, saved_name_a_link, saved_name_a_dangling_link, mode_600,
           directory_at_temporary]


def expected_file(s, checks, args, saved, first_line):
    """What F2 writes where nothing goes wrong, started with args."""
    place = Place(s.workdir, "clean_" + saved)
    s.start(*args, cwd=place.directory)
    checks.check(s.find_viewer_window() is not None, "the window opens")
    s.key("F2", delay=KEY_PAUSE)
    s.key("Escape")
    s.wait()
    path = os.path.join(place.directory, saved)
    data = open(path, "rb").read() if os.path.exists(path) else b""
    checks.check(data.startswith(first_line), "F2 writes %s where nothing goes wrong" % saved)
    return data


def run_planted(s, checks, plant, written):
    directory = os.path.join(s.workdir, plant.__name__)
    outside = directory + "_outside"
    os.mkdir(directory)
    os.mkdir(outside)
    try:
        what, check = plant(directory, outside)
        names_before = set(listing(directory))
        s.start(cwd=directory)
        if s.find_viewer_window() is None:
            checks.check(False, "%s: the window opens (%r)" % (what, s.output()))
            return
        s.key("F2", delay=KEY_PAUSE)
        s.key("Escape")
        checks.check(s.wait() == 0, "%s: Escape exits 0" % what)
        check(checks, written)
        left = sorted(set(listing(directory)) - names_before - {BUILTIN_SAVED})
        checks.check(not left, "%s: nothing is left beside it (%s)" % (what, left))
        left = sorted(set(listing(outside)) - {"victim.txt", "mine.txt", "new.txt"})
        checks.check(not left, "%s: nothing is left outside (%s)" % (what, left))
    finally:
        s.stop_viewer()


def run_fault(s, checks, fault, model, written):
    place = Place(s.workdir, fault.__name__)
    try:
        made = fault(place)
        if made is None:
            print("skip %s: this machine does not let the test make it" % fault.__name__)
            return
        what, preexec, undo = made
        before = {name: open(os.path.join(place.directory, name), "rb").read()
                  for name in listing(place.directory) if os.path.isfile(os.path.join(place.directory, name))}
        names_before = listing(place.directory)
        s.start(model, cwd=place.directory, preexec=preexec)
        if s.find_viewer_window() is None:
            checks.check(False, "%s: the window opens (%r)" % (what, s.output()))
            return
        s.key("F2", delay=KEY_PAUSE)
        checks.check(s.proc.poll() is None, "%s: the viewer goes on after F2" % what)
        after = {name: open(os.path.join(place.directory, name), "rb").read() for name in before}
        checks.check(after == before, "%s: the earlier file stays byte for byte" % what)
        left = sorted(set(listing(place.directory)) - set(names_before))
        checks.check(not left, "%s: nothing is left beside it (%s)" % (what, left))
        if os.path.isdir(place.earlier):
            checks.check(open(os.path.join(place.earlier, "inside"), "rb").read() == EARLIER,
                         "%s: what the directory holds stays" % what)
        if undo:
            undo()
            s.key("F2", delay=KEY_PAUSE)
            data = open(place.earlier, "rb").read() if os.path.isfile(place.earlier) else b""
            checks.check(data == written, "%s: once the fault is gone, F2 writes the model" % what)
        s.key("Escape")
        checks.check(s.wait() == 0, "%s: Escape exits 0" % what)
    finally:
        s.stop_viewer()
        place.close()


def main():
    args = parse_args()
    checks = Checks()
    with Session(args.viewer, args.dat) as s:
        model = os.path.join(s.workdir, "cube.txt")
        shutil.copy(FIXTURE, model)
        written = expected_file(s, checks, [model], SAVED, b"Name:Test cube\r\n")
        for fault in FAULTS:
            run_fault(s, checks, fault, model, written)
        builtin = expected_file(s, checks, [], BUILTIN_SAVED, b"Name:Swift Courier\r\n")
        for plant in PLANTED:
            run_planted(s, checks, plant, builtin)
    checks.finish()


if __name__ == "__main__":
    main()
