"""Whole-program figures of the real viewer in a private Xvfb: the time from the start to the
first frame on the screen, the CPU the viewer uses while a model stands in view for 10
seconds, and its peak resident memory.

  whole_program.py --viewer V --dat D --probe first_frame [--runs 10] [--model FILE] [--json OUT]

The Xvfb session is the end-to-end tests' (tests/e2e/harness.py); every process started
here is stopped by its id when the session ends."""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Session  # noqa: E402

FLY_IN_SECONDS = 4.0  # 31 frames of 90 ms bring a new model to a stand, with room to spare
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def first_frames(session, probe, runs, extra_args):
    """Milliseconds from the start to the window and to the first frame, one pair per run."""
    window, frame = [], []
    for _ in range(runs):
        r = subprocess.run([probe, session.viewer, *extra_args], cwd=session.workdir, env=session.env(),
                           capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            raise RuntimeError("first_frame failed: " + r.stderr.strip())
        fields = r.stdout.split()
        window.append(float(fields[1]))
        frame.append(float(fields[3]))
        time.sleep(0.3)
    return window, frame


def cpu_seconds(pid):
    """CPU time of each thread of the process, in seconds: {tid: seconds}."""
    found = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                found[int(tid)] = int(f.read().split()[0]) / 1e9
        except OSError:
            pass
    return found


def process_cpu_seconds(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def cpu_share(session, seconds):
    """Per cent of one core over `seconds`: the viewer's threads (main first) and Xvfb."""
    pid = session.proc.pid
    before, x_before, t0 = cpu_seconds(pid), process_cpu_seconds(session.xvfb.pid), time.monotonic()
    time.sleep(seconds)
    after, x_after, t1 = cpu_seconds(pid), process_cpu_seconds(session.xvfb.pid), time.monotonic()
    wall = t1 - t0
    threads = {tid: 100 * (after[tid] - before.get(tid, 0)) / wall for tid in after}
    main = threads.pop(pid, 0.0)
    return {
        "total_percent": main + sum(threads.values()),
        "main_thread_percent": main,
        "other_threads_percent": sorted(threads.values(), reverse=True),
        "xvfb_percent": 100 * (x_after - x_before) / wall,
        "seconds": wall,
    }


def status_kb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def standing(session, seconds, model_args):
    """CPU while the model stands: first turning as a new model does, then after a key that
    has no command of its own has stopped the turning; then the peak resident memory."""
    proc = session.start(*model_args)
    if not session.find_viewer_window():
        raise RuntimeError("the viewer window did not appear: " + session.output())
    time.sleep(FLY_IN_SECONDS)
    turning = cpu_share(session, seconds)
    session.key("q", delay=1.0)
    still = cpu_share(session, seconds)
    figures = {
        "standing_turning": turning,
        "standing_still": still,
        "peak_resident_kb": status_kb(proc.pid, "VmHWM"),
        "resident_kb": status_kb(proc.pid, "VmRSS"),
    }
    session.stop_viewer()
    return figures


def summary(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values), "runs": values}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--viewer", required=True)
    p.add_argument("--dat", required=True)
    p.add_argument("--probe", required=True, help="the built first_frame program")
    p.add_argument("--runs", type=int, default=10, help="start-ups timed")
    p.add_argument("--seconds", type=float, default=10, help="length of each CPU measurement")
    p.add_argument("--model", help="a model file to time the start-up with as well")
    p.add_argument("--json", help="where to write the figures")
    args = p.parse_args()

    results = {}
    with Session(args.viewer, args.dat) as session:
        window, frame = first_frames(session, os.path.abspath(args.probe), args.runs, [])
        results["start_to_window_ms"] = summary(window)
        results["start_to_first_frame_ms"] = summary(frame)
        if args.model:
            model = os.path.abspath(args.model)
            _, frame = first_frames(session, os.path.abspath(args.probe), args.runs, [model])
            results["start_to_first_frame_with_model_ms"] = summary(frame)
        results.update(standing(session, args.seconds, []))

    f = results["start_to_first_frame_ms"]
    print("start to window:       median %6.1f ms" % results["start_to_window_ms"]["median"])
    print("start to first frame:  median %6.1f ms (%.1f to %.1f, %d runs)" %
          (f["median"], f["min"], f["max"], len(f["runs"])))
    if "start_to_first_frame_with_model_ms" in results:
        print("  with a model file:   median %6.1f ms" % results["start_to_first_frame_with_model_ms"]["median"])
    for key in ("standing_turning", "standing_still"):
        c = results[key]
        print("CPU, %-16s %5.2f %% of one core (main thread %.2f %%, other threads %s; Xvfb %.2f %%)" %
              (key.replace("_", " ") + ":", c["total_percent"], c["main_thread_percent"],
               ", ".join("%.2f %%" % v for v in c["other_threads_percent"]), c["xvfb_percent"]))
    print("peak resident memory:  %d kB" % results["peak_resident_kb"])
    if args.json:
        with open(args.json, "w") as out:
            json.dump(results, out, indent=1)


if __name__ == "__main__":
    main()
