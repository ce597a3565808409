"""The conventions people type without thinking: --help and --version answer on standard
output and open no window, with or without a display; the usage text of /? printed to a
terminal ends with a line break."""

from harness import Checks, Session, parse_args


def answers(s, checks):
    for display in (True, False):
        where = "with a display" if display else "without a display"
        for arg, start in (("--help", "Usage: korvane_show [MODEL_FILE]\n"), ("--version", "korvane_show 1.")):
            s.start(arg, display=display)
            status = s.wait()
            out = s.output()
            checks.check(status == 0 and out.startswith(start) and out.endswith("\n"),
                         "%s %s: exit 0, the text with a final line break (status %s, %r)"
                         % (arg, where, status, out[:60]))
            checks.check(s.find_window("^korvane_show", timeout=0.5) is None and s.message_pid() is None,
                         "%s %s opens no window" % (arg, where))


def usage_ends_with_line_break(s, checks):
    for arg in ("/?", "/h", "-h"):
        s.start(arg, display=False)
        status = s.wait()
        out = s.output()
        checks.check(status == 0 and out.endswith("'readme.txt'.\n"),
                     "%s without a display: the usage text ends with one line break (%r)" % (arg, out[-20:]))


def main():
    args = parse_args()
    checks = Checks()
    with Session(args.viewer, args.dat) as s:
        answers(s, checks)
        usage_ends_with_line_break(s, checks)
    checks.finish()


if __name__ == "__main__":
    main()
