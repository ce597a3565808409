"""Wall and CPU time of one `korvane_model render FILE -o OUT.png`, the thumbnailer's whole
cost per file, against an older build of the program and f3d's render of the same file.
The programs take turns in every round, so that all of them see the same load.

  render_time.py --model build/korvane_model [--before OLD/korvane_model] [--f3d]
                 [--file FILE ...] [--runs 100] [--f3d-runs 5]

f3d needs a display: it gets a private Xvfb (tests/e2e/harness.py), whose processes are
stopped by their ids at the end. korvane_model needs none."""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))


def timed(argv, env=None):
    """(wall ms, CPU ms of user and system) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    wall = (time.perf_counter() - start) * 1000
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000
    return wall, cpu


def report(name, samples):
    walls = sorted(w for w, _ in samples)
    cpus = sorted(c for _, c in samples)
    print("%-40s runs %4d  wall median %8.1f ms  min %8.1f ms  CPU median %8.1f ms"
          % (name, len(samples), statistics.median(walls), walls[0], statistics.median(cpus)))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--model", required=True)
    p.add_argument("--before")
    p.add_argument("--f3d", action="store_true")
    p.add_argument("--file", action="append",
                   help="a model file (again for more; default tests/fixtures/companion/prism.obj)")
    p.add_argument("--runs", type=int, default=100)
    p.add_argument("--f3d-runs", type=int, default=5)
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
    samples = {name: [] for name, _ in runs}
    for _ in range(args.runs):
        for name, argv in runs:
            samples[name].append(timed(argv))
    for name, _ in runs:
        report(name, samples[name])
    print("load average: %.2f %.2f %.2f" % os.getloadavg())
    if args.f3d:
        from harness import Session  # the e2e tests' private Xvfb

        # Session wants a viewer and a data file only to start one; f3d is run here instead.
        dat = os.path.join(os.path.dirname(os.path.abspath(args.model)), "korvane.dat")
        with Session(args.model, dat) as session:
            for path in files:
                f3d = [timed(["f3d", "--output", os.path.join(out, "f3d.png"), "--resolution", "512,512", path],
                             env=session.env())
                       for _ in range(args.f3d_runs)]
                report("f3d --output %s" % os.path.basename(path), f3d)


if __name__ == "__main__":
    main()
