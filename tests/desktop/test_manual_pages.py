"""Each manual page names every subcommand and option that the program's own --help texts
print: the table of options is read from the programs, so the pages cannot drift from them.
Both pages render with man -l."""

import argparse
import os
import re
import subprocess
import sys

# An option as the help texts write them: -o, --turn, --builtin ... and the viewer's /? and /h.
OPTION = re.compile(r"(?<![\w/-])(--?[a-z][a-z-]*|/[?h])(?![\w-])")
# A subcommand line of korvane_model's help: two spaces, a lower-case word, its arguments.
COMMAND = re.compile(r"^  ([a-z]+) ", re.M)


def run(*argv):
    r = subprocess.run(argv, capture_output=True, text=True, timeout=30)
    if r.returncode != 0:
        raise RuntimeError("%s: status %d: %s" % (" ".join(argv), r.returncode, r.stderr))
    return r.stdout


def options(text):
    return set(OPTION.findall(text))


def table(show, model):
    """{page: set of words that page must show}, read from the programs' help texts."""
    words = {"korvane_show": options(run(show, "--help")) | {"--help", "--version"}}
    main_help = run(model, "--help")
    commands = set(COMMAND.findall(main_help))
    words["korvane_model"] = options(main_help) | commands | {"--help", "--version"}
    for command in commands:
        words["korvane_model"] |= options(run(model, command, "--help"))
    return words, commands


def rendered(page):
    env = dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8")
    r = subprocess.run(["man", "-l", page], capture_output=True, text=True, env=env, timeout=30)
    if r.returncode != 0:
        raise RuntimeError("man -l %s: %s" % (page, r.stderr))
    # Hyphens may come out as U+2010 or U+2212 in a UTF-8 locale: compare plain ASCII.
    return r.stdout.replace("\u2010", "-").replace("\u2212", "-")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--show", required=True)
    p.add_argument("--model", required=True)
    p.add_argument("--pages", required=True)
    args = p.parse_args()
    words, commands = table(args.show, args.model)
    failures = []
    # The table itself must not be empty or the test would pass on nothing.
    if not {"info", "check", "convert", "render", "sheet"} <= commands:
        failures.append("subcommands read from korvane_model --help: %s" % sorted(commands))
    for page, needed in sorted(words.items()):
        text = rendered(os.path.join(args.pages, page + ".1"))
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"):
            if "\n" + section + "\n" not in text:
                failures.append("%s(1) has no %s section" % (page, section))
        missing = sorted(w for w in needed if not re.search(r"(?<![\w-])" + re.escape(w) + r"(?![\w-])", text))
        print("%s(1): %d words from --help, missing %s" % (page, len(needed), missing or "none"))
        if missing:
            failures.append("%s(1) lacks %s" % (page, ", ".join(missing)))
    for f in failures:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
