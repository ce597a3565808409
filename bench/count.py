"""Counts the instructions of the benchmark workloads with valgrind's callgrind: a figure that
does not depend on the machine's load. Each workload runs once in korvane_count, inside a
function named counted_<workload>, and only that function is collected.

  count.py KORVANE_COUNT OUT_JSON"""

import json
import os
import re
import subprocess
import sys
import tempfile

FRAMES = 100         # frames per built-in model count: a turning model shows every side
LOADED_FRAMES = 20   # the loaded model's frames cost more; fewer keep the run short

# (workload name, korvane_count arguments, unit of the printed divisor)
WORKLOADS = [
    ("frame largest solid", ["frame", "largest", "solid", str(FRAMES)], "frame"),
    ("frame largest wireframe", ["frame", "largest", "wireframe", str(FRAMES)], "frame"),
    ("frame loaded solid", ["frame", "loaded", "solid", str(LOADED_FRAMES)], "frame"),
    ("frame loaded wireframe", ["frame", "loaded", "wireframe", str(LOADED_FRAMES)], "frame"),
    ("smooth_line", ["smooth_line"], "pixel"),
    ("allegro_line", ["allegro_line"], "pixel"),
    ("reader large_mesh", ["reader", "large_mesh"], "line"),
    ("plain_read large_mesh", ["plain_read", "large_mesh"], "line"),
    ("reader every_line_parsed", ["reader", "every_line_parsed"], "line"),
    ("plain_read every_line_parsed", ["plain_read", "every_line_parsed"], "line"),
]


def count(program, args):
    """(instructions, units, what korvane_count printed)."""
    with tempfile.TemporaryDirectory(prefix="korvane_callgrind_") as scratch:
        out_file = os.path.join(scratch, "callgrind.out")
        r = subprocess.run(["valgrind", "--tool=callgrind", "--toggle-collect=counted_*",
                            "--callgrind-out-file=" + out_file, program, *args],
                           capture_output=True, text=True, timeout=600)
        if r.returncode != 0:
            raise RuntimeError("korvane_count %s failed:\n%s" % (" ".join(args), r.stderr[-2000:]))
        with open(out_file) as f:
            totals = re.search(r"^totals:\s+(\d+)", f.read(), re.M)
    printed = r.stdout.strip()
    units = int(printed.split()[1])
    return int(totals.group(1)), units, printed


def main():
    program, out_json = sys.argv[1], sys.argv[2]
    results = []
    for name, args, unit in WORKLOADS:
        instructions, units, printed = count(program, args)
        results.append({"workload": name, "instructions": instructions, "units": units, "unit": unit,
                        "printed": printed})
        print("%-30s %14d instructions, %10.1f per %s  (%s)" %
              (name, instructions, instructions / units, unit, printed), flush=True)
    with open(out_json, "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
