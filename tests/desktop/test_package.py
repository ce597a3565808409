"""The Debian package as cpack makes it from the built tree: its name, version (the one the
programs print), file list and the dependencies dpkg-shlibdeps computed; unpacked anywhere,
its programs find their data file beside their bin directory and its manual pages render."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

FAILURES = []

FILES = {
    "usr/bin/korvane_show",
    "usr/bin/korvane_model",
    "usr/libexec/korvane/korvane_import",
    "usr/share/korvane/korvane.dat",
    "usr/share/korvane/readme.txt",
    "usr/share/doc/korvane_show/README.md",
    "usr/share/man/man1/korvane_show.1.gz",
    "usr/share/man/man1/korvane_model.1.gz",
    "usr/share/applications/korvane-show.desktop",
    "usr/share/thumbnailers/korvane-show.thumbnailer",
    "usr/share/mime/packages/korvane-show.xml",
} | {"usr/share/icons/hicolor/%dx%d/apps/korvane-show.png" % (s, s) for s in (16, 22, 24, 32, 48, 64, 128, 256)}

# The runtime libraries the programs link, by Debian package: each must be a dependency.
LIBRARIES = ("liballegro4.4", "libc6", "libstdc++6", "libassimp5", "libmeshoptimizer2d")


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        FAILURES.append(what)


def run(*argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, timeout=120, **kw)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    args = p.parse_args()
    build = os.path.abspath(args.build)
    scratch = tempfile.mkdtemp(prefix="korvane_package_")
    try:
        r = run("cpack", "-G", "DEB", "-B", scratch, "--config", os.path.join(build, "CPackConfig.cmake"),
                cwd=build)
        debs = [n for n in os.listdir(scratch) if n.endswith(".deb")]
        check(r.returncode == 0 and len(debs) == 1, "cpack makes one .deb (%s)" % (debs or r.stderr[-300:]))
        if not debs:
            return
        deb = os.path.join(scratch, debs[0])
        field = lambda name: run("dpkg-deb", "-f", deb, name).stdout.strip()
        version = run(os.path.join(build, "korvane_show"), "--version").stdout.split()[-1]
        arch = run("dpkg", "--print-architecture").stdout.strip()
        check(debs[0] == "korvane-show_%s_%s.deb" % (version, arch), "named by package, version and architecture")
        check(field("Package") == "korvane-show", "package korvane-show")
        check(field("Version") == version, "version %s, the one the programs print" % field("Version"))
        check(len(field("Description").splitlines()) > 1, "a summary and a description")

        depends = [d.strip() for d in field("Depends").split(",")]
        names = {d.split()[0] for d in depends}
        for library in LIBRARIES:
            check(library in names, "depends on %s" % library)
        check(all("(>=" in d for d in depends), "every dependency has the version dpkg-shlibdeps found: %s" % depends)

        listing = run("dpkg-deb", "-c", deb).stdout.splitlines()
        files = {line.split()[5][2:] for line in listing if line.startswith("-")}
        check(files == FILES, "the file list (extra %s, missing %s)" % (sorted(files - FILES), sorted(FILES - files)))

        # Unpacked at another root, as if installed: no korvane.dat in the working directory.
        root = os.path.join(scratch, "root")
        run("dpkg-deb", "-x", deb, root)
        work = os.path.join(scratch, "work")
        os.mkdir(work)
        r = run(os.path.join(root, "usr/bin/korvane_model"), "render", "--builtin", "3", "--size", "32",
                "-o", "icon.png", cwd=work)
        check(r.returncode == 0 and os.path.exists(os.path.join(work, "icon.png")),
              "korvane_model finds its data file in share/korvane (%s)" % r.stderr.strip())
        # An STL: only korvane_import reads it (a small OBJ korvane_model reads itself).
        with open(os.path.join(work, "tetra.stl"), "w") as f:
            f.write("solid t\n")
            for a, b, c in (((0, 0, 0), (0, 9, 0), (9, 0, 0)), ((0, 0, 0), (9, 0, 0), (0, 0, 9)),
                            ((0, 0, 0), (0, 0, 9), (0, 9, 0)), ((9, 0, 0), (0, 9, 0), (0, 0, 9))):
                f.write("facet normal 0 0 0\nouter loop\n")
                for p in (a, b, c):
                    f.write("vertex %d %d %d\n" % p)
                f.write("endloop\nendfacet\n")
            f.write("endsolid t\n")
        r = run(os.path.join(root, "usr/bin/korvane_model"), "convert", "tetra.stl", "-o", "tetra.txt", cwd=work)
        check(r.returncode == 0 and os.path.exists(os.path.join(work, "tetra.txt")),
              "korvane_model finds korvane_import in libexec/korvane (%s)" % r.stderr.strip())
        for page in ("korvane_show", "korvane_model"):
            r = run("man", "-l", os.path.join(root, "usr/share/man/man1", page + ".1.gz"),
                    env=dict(os.environ, MANPAGER="cat", PAGER="cat"))
            check(r.returncode == 0 and "SYNOPSIS" in r.stdout, "man -l %s.1.gz renders" % page)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        sys.exit(1 if FAILURES else 0)


if __name__ == "__main__":
    main()
