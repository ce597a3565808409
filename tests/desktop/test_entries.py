"""The desktop's entries: the menu entry passes desktop-file-validate; the MIME rules, built
into a private database beside the system's, tell the two text syntaxes by their content;
the thumbnailer's command, run as a file manager runs it, gives a PNG of the size asked;
the menu entry and the thumbnailer name the same types."""

import argparse
import configparser
import os
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile

FAILURES = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        FAILURES.append(what)


def entry(path, group):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path)
    return parser[group]


def mime_types(value):
    return set(t for t in value.split(";") if t)


def mime_database(source, scratch):
    """A database of the system's types and ours, as update-mime-database builds it."""
    packages = os.path.join(scratch, "mime", "packages")
    os.makedirs(packages)
    shutil.copy("/usr/share/mime/packages/freedesktop.org.xml", packages)
    shutil.copy(os.path.join(source, "korvane-show-mime.xml"), os.path.join(packages, "korvane-show.xml"))
    subprocess.run(["update-mime-database", os.path.join(scratch, "mime")], check=True,
                   capture_output=True)


def content_type(scratch, path):
    env = dict(os.environ, XDG_DATA_DIRS=scratch, XDG_DATA_HOME=os.path.join(scratch, "none"))
    out = subprocess.run(["gio", "info", "-a", "standard::content-type", path], env=env,
                         capture_output=True, text=True, check=True).stdout
    return out.split("standard::content-type:")[1].split()[0]


def png_size(path):
    data = open(path, "rb").read(24)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--model", required=True)
    p.add_argument("--fixtures", required=True)
    args = p.parse_args()
    desktop = os.path.join(args.source, "korvane-show.desktop")
    r = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
    check(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate: %s" % (r.stdout.strip() or "clean"))

    menu = entry(desktop, "Desktop Entry")
    thumbnailer = entry(os.path.join(args.source, "korvane-show.thumbnailer"), "Thumbnailer Entry")
    check(mime_types(menu["MimeType"]) == mime_types(thumbnailer["MimeType"]),
          "the menu entry opens the types the thumbnailer draws")
    check(menu["Exec"].endswith(" %f"), "the menu entry opens a file chosen in the file manager")

    model = open(os.path.join(args.fixtures, "companion", "pyramid.txt"), "rb").read()
    studio = open(os.path.join(args.fixtures, "companion", "pyramid.asc"), "rb").read()
    obj = open(os.path.join(args.fixtures, "companion", "prism.obj"), "rb").read()
    scratch = tempfile.mkdtemp(prefix="korvane_desktop_")
    try:
        mime_database(args.source, scratch)
        # (file name, content, the type the database must give)
        cases = [
            ("pyramid.txt", model, "text/x-korvane-model"),
            ("_Pyramid", model, "text/x-korvane-model"),  # as F2 names a model
            ("pyramid.asc", studio, "text/x-3ds-ascii"),
            ("PYRAMID", studio, "text/x-3ds-ascii"),
            ("notes.txt", b"Names: not a model\n", "text/plain"),
            ("prism.obj", obj, "model/obj"),
        ]
        for name, content, expected in cases:
            path = os.path.join(scratch, name)
            with open(path, "wb") as f:
                f.write(content)
            got = content_type(scratch, path)
            check(got == expected, "%s is %s (got %s)" % (name, expected, got))
        for expected in sorted({e for _, _, e in cases} - {"text/plain"}):
            check(expected in mime_types(thumbnailer["MimeType"]), "the thumbnailer draws %s" % expected)

        # The thumbnailer's command as a file manager runs it: %i, %s and %o filled in, the
        # program found on PATH.
        env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(args.model)) + ":" + os.environ["PATH"])
        for name, size in (("pyramid.txt", 128), ("PYRAMID", 256), ("prism.obj", 64)):
            out = os.path.join(scratch, "thumb-%d.png" % size)
            words = [{"%i": os.path.join(scratch, name), "%s": str(size), "%o": out}.get(w, w)
                     for w in shlex.split(thumbnailer["Exec"])]
            r = subprocess.run(words, env=env, capture_output=True, text=True, cwd=scratch)
            check(r.returncode == 0 and png_size(out) == (size, size),
                  "thumbnail of %s at %d: a %dx%d PNG (status %d, %s)"
                  % (name, size, size, size, r.returncode, png_size(out) if os.path.exists(out) else r.stderr))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1 if FAILURES else 0)


if __name__ == "__main__":
    main()
