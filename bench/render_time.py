"""Wall and CPU time of one `korvane_model render FILE -o OUT.png`, the thumbnailer's whole
cost per file, against an older build of the program and f3d's render of the same file.
The programs take turns in every round, so that all of them see the same load.

  render_time.py --model build/korvane_model [--before OLD/korvane_model] [--f3d]
                 [--file FILE ...] [--runs 100] [--f3d-runs 5] [--timer SPAWN_TIME]

f3d needs a display: it gets a private Xvfb (tests/e2e/harness.py), whose processes are
stopped by their ids at the end. korvane_model needs none."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))


def timed(argv, env=None):
    """(wall ms, CPU ms of user and system) of one run of a slow program (f3d)."""
    null = os.open(os.devnull, os.O_WRONLY)
    actions = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(shutil.which(argv[0]), argv, env if env is not None else os.environ,
                         file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = (time.perf_counter() - start) * 1000
    os.close(null)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise RuntimeError("%s ended with status %d" % (" ".join(argv), status))
    return wall, (usage.ru_utime + usage.ru_stime) * 1000


def report(name, wall_median, wall_min, cpu_median, runs):
    print("%-40s runs %4d  wall median %8.1f ms  min %8.1f ms  CPU median %8.1f ms"
          % (name, runs, wall_median, wall_min, cpu_median))


def report_samples(name, samples):
    walls = sorted(w for w, _ in samples)
    cpus = sorted(c for _, c in samples)
    report(name, statistics.median(walls), walls[0], statistics.median(cpus), len(samples))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--model", required=True)
    p.add_argument("--before")
    p.add_argument("--f3d", action="store_true")
    p.add_argument("--file", action="append",
                   help="a model file (again for more; default tests/fixtures/companion/prism.obj)")
    p.add_argument("--runs", type=int, default=100)
    p.add_argument("--f3d-runs", type=int, default=5)
    p.add_argument("--timer", help="bench/spawn_time.cpp built (default: built here with c++)")
    args = p.parse_args()
    files = args.file or [os.path.join(HERE, "..", "tests", "fixtures", "companion", "prism.obj")]
    out = tempfile.mkdtemp(prefix="korvane_render_time_")
    png = os.path.join(out, "x.png")
    # What starting any process costs here, through the same harness.
    runs = [("/bin/true", ["/bin/true"])]
    for path in files:
        name = os.path.basename(path)
        runs.append(("render %s" % name, [args.model, "render", path, "-o", png]))
        if args.before:
            runs.append(("render %s, before" % name, [args.before, "render", path, "-o", png]))
    # The short runs through a small C++ timer: a Python harness added one to four
    # milliseconds to each.
    timer = args.timer
    if not timer:
        timer = os.path.join(out, "spawn_time")
        subprocess.run(["c++", "-O2", "-o", timer, os.path.join(HERE, "spawn_time.cpp")], check=True)
    lines = subprocess.run([timer, str(args.runs)] + [" ".join(argv) for _, argv in runs],
                           check=True, capture_output=True, text=True).stdout.splitlines()
    for (name, _), line in zip(runs, lines):
        wall_median, wall_min, cpu_median = (float(x) for x in line.split())
        report(name, wall_median, wall_min, cpu_median, args.runs)
    print("load average: %.2f %.2f %.2f" % os.getloadavg())
    if args.f3d:
        from harness import Session  # the e2e tests' private Xvfb

        # Session wants a viewer and a data file only to start one; f3d is run here instead.
        dat = os.path.join(os.path.dirname(os.path.abspath(args.model)), "korvane.dat")
        with Session(args.model, dat) as session:
            for path in files:
                argv = ["f3d", "--output", os.path.join(out, "f3d.png"), "--resolution", "512,512", path]
                if subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  env=session.env()).returncode != 0:
                    print("f3d cannot read %s" % os.path.basename(path))  # the viewer's own syntaxes
                    continue
                report_samples("f3d --output %s" % os.path.basename(path),
                               [timed(argv, env=session.env()) for _ in range(args.f3d_runs)])


if __name__ == "__main__":
    main()
