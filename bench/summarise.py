"""Puts the figures of one bench/run.sh together and holds them against the targets: the
medians of the Google Benchmark repetitions, the callgrind instruction counts and the
whole-program figures, as Markdown tables.

  summarise.py RESULTS_DIR     (reads benchmarks.json, counts.json, whole_program.json)"""

import json
import os
import sys

FRAME_PERIOD_US = 90000
FRAME_TARGET_US = FRAME_PERIOD_US / 100  # 1 % of the period
IDLE_TARGET_PERCENT = 2.0
FIRST_FRAME_TARGET_MS = 150.0
READER_TARGET_RATIO = 3.0
LINE_TARGET_RATIO = 3.0
TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def load(directory, name):
    path = os.path.join(directory, name)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def medians(benchmarks):
    """{run name: the median aggregate's entry}; a run without repetitions stands for itself."""
    found = {}
    for b in benchmarks["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            found[b["run_name"]] = b
        elif b.get("run_type") == "iteration" and b["run_name"] not in found:
            found[b["run_name"]] = b
    return found


def microseconds(entry):
    return entry["real_time"] * TO_MICROSECONDS[entry["time_unit"]]


def verdict(ok):
    return "met" if ok else "**missed**"


def frame_table(m, out):
    out.append("| model | solid µs | wireframe µs | |")
    out.append("|---|---:|---:|---|")
    worst = (0.0, "")
    for n in list(range(1, 33)) + ["loaded_299_300"]:
        key = "model:%02d" % n if isinstance(n, int) else n
        solid, wire = m.get("frame/solid/" + key), m.get("frame/wireframe/" + key)
        if not solid or not wire:
            continue
        s, w = microseconds(solid), microseconds(wire)
        if isinstance(n, int):
            worst = max(worst, (s, "%s solid" % key), (w, "%s wireframe" % key))
        out.append("| %s | %.1f | %.1f | %s |" % (key, s, w, solid.get("label", "")))
    return worst


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "."
    bench = load(directory, "benchmarks.json")
    counts = load(directory, "counts.json")
    whole = load(directory, "whole_program.json")
    out, targets = [], []

    if bench:
        m = medians(bench)
        repetitions = max((b.get("repetitions", 1) for b in bench["benchmarks"]), default=1)
        out.append("## Benchmarks (medians of %d repetitions)\n" % repetitions)
        out.append("### One whole frame (viewer_frame into back_buffer)\n")
        worst_us, worst_name = frame_table(m, out)
        targets.append(("frame of any built-in model < %.0f µs (1 %% of 90 ms)" % FRAME_TARGET_US,
                        "%.1f µs (%s), %.3f %% of the period" %
                        (worst_us, worst_name, 100 * worst_us / FRAME_PERIOD_US), worst_us < FRAME_TARGET_US))

        out.append("\n### Lines: draw_smooth_line against Allegro's line, same segments\n")
        out.append("| benchmark | ns per pixel | |")
        out.append("|---|---:|---|")
        for name in ("line/smooth", "line/allegro"):
            if name in m:
                out.append("| %s | %.2f | |" % (name, 1e9 / m[name]["items_per_second"]))
        both = m.get("line/smooth_vs_allegro")
        if both:
            out.append("| line/smooth_vs_allegro | %.2f / %.2f | ratio %.2f (interleaved) |" %
                       (both["smooth_ns_per_px"], both["allegro_ns_per_px"], both["ratio"]))
            targets.append(("anti-aliased line <= %.0fx Allegro's line per pixel" % LINE_TARGET_RATIO,
                            "%.2fx" % both["ratio"], both["ratio"] <= LINE_TARGET_RATIO))

        out.append("\n### Render list\n")
        out.append("| benchmark | µs | µs per entry |")
        out.append("|---|---:|---:|")
        for name in ("render/add_300/equal", "render/add_300/falling", "render/add_300/rising", "render/flush_300"):
            if name in m:
                us = microseconds(m[name])
                out.append("| %s | %.2f | %.3f |" % (name, us, us / 300))

        out.append("\n### Reader: load_model_file against a plain fgets loop, 100,000 lines\n")
        out.append("| file | reader ms | plain read ms | ratio (interleaved) |")
        out.append("|---|---:|---:|---:|")
        for f in ("large_mesh", "every_line_parsed"):
            both = m.get("reader/load_vs_plain/" + f)
            if both:
                out.append("| %s | %.2f | %.2f | %.2f |" % (f, both["reader_ms"], both["plain_ms"], both["ratio"]))
                if f == "large_mesh":
                    targets.append(("reader <= %.0fx the plain read (large 3D Studio export)" % READER_TARGET_RATIO,
                                    "%.2fx" % both["ratio"], both["ratio"] <= READER_TARGET_RATIO))

    if counts:
        out.append("\n## Instructions counted by callgrind (load-independent)\n")
        out.append("| workload | instructions | per unit |")
        out.append("|---|---:|---:|")
        for c in counts:
            out.append("| %s | %d | %.1f per %s |" % (c["workload"], c["instructions"],
                                                     c["instructions"] / c["units"], c["unit"]))
        by = {c["workload"]: c for c in counts}

        def per(name):
            return by[name]["instructions"] / by[name]["units"]
        if "smooth_line" in by and "allegro_line" in by:
            out.append("\nAnti-aliased against Allegro's line, instructions per pixel: %.2fx" %
                       (per("smooth_line") / per("allegro_line")))
        for f in ("large_mesh", "every_line_parsed"):
            if "reader " + f in by and "plain_read " + f in by:
                out.append("\nReader against the plain read (%s), instructions: %.2fx" %
                           (f, per("reader " + f) / per("plain_read " + f)))

    if whole:
        out.append("\n## The whole program under Xvfb\n")
        f = whole["start_to_first_frame_ms"]
        out.append("| figure | value |")
        out.append("|---|---|")
        out.append("| start to window mapped | median %.1f ms |" % whole["start_to_window_ms"]["median"])
        out.append("| start to first frame | median %.1f ms (%.1f to %.1f, %d runs) |" %
                   (f["median"], f["min"], f["max"], len(f["runs"])))
        if "start_to_first_frame_with_model_ms" in whole:
            out.append("| start to first frame, with the largest model file | median %.1f ms |" %
                       whole["start_to_first_frame_with_model_ms"]["median"])
        for key in ("standing_turning", "standing_still"):
            c = whole[key]
            out.append("| CPU, model %s | %.2f %% of one core (main thread %.2f %%, other threads %s) |" %
                       (key.replace("standing_", "standing, "), c["total_percent"], c["main_thread_percent"],
                        " + ".join("%.2f %%" % v for v in c["other_threads_percent"])))
        out.append("| peak resident memory | %d kB |" % whole["peak_resident_kb"])
        targets.append(("first frame within %.0f ms of the start" % FIRST_FRAME_TARGET_MS,
                        "%.1f ms" % f["median"], f["median"] <= FIRST_FRAME_TARGET_MS))
        idle = max(whole["standing_turning"]["total_percent"], whole["standing_still"]["total_percent"])
        targets.append(("idle viewer < %.0f %% of one core" % IDLE_TARGET_PERCENT, "%.2f %%" % idle,
                        idle < IDLE_TARGET_PERCENT))

    print("## Targets\n")
    print("| target | figure | |")
    print("|---|---|---|")
    for what, figure, ok in targets:
        print("| %s | %s | %s |" % (what, figure, verdict(ok)))
    print()
    print("\n".join(out))


if __name__ == "__main__":
    main()
