"""Start-up, command line and shutdown of the real viewer: help strings, file-name arguments,
a missing data file, no display, the border, Escape and the frame rate."""

import os
import subprocess
import time

from harness import Checks, Session, parse_args

USAGE = ("korvane_show - Korvane model viewer.\nUsage:  korvane_show.exe [model_filename]\n\n"
         "Without parameters show built-in models. With parameter 'model_filename'\n"
         "load model from specified file. For documentationt read 'readme.txt'.")


def help_strings(s, checks):
    for arg in ("/?", "/h", "-h"):
        s.start(arg)
        text = s.message_text()
        checks.check(text == USAGE, "%s shows the usage text in a message window (got %r)" % (arg, text))
        checks.check(s.find_window("^korvane_show", timeout=1) is None, "%s opens no viewer window" % arg)
        s.press_message_button()
        checks.check(s.wait() == 0, "%s exits 0 after the button" % arg)


def file_name_arguments(s, checks):
    # Only the three exact strings ask for help; these are model file names.
    for arg in ("/H", "-?", "/?x"):
        s.start(arg)
        checks.check(s.find_viewer_window() is not None, "%s opens the window" % arg)
        s.key("Escape")
        checks.check(s.wait() == 0, "%s: Escape exits 0" % arg)


def border_and_escape(s, checks):
    s.start()
    checks.check(s.find_viewer_window() is not None, "no argument opens the window")
    time.sleep(0.5)
    shot = s.capture()
    edges = [(x, 0) for x in range(512)] + [(x, 511) for x in range(512)] + \
            [(0, y) for y in range(512)] + [(511, y) for y in range(512)]
    checks.check(all(shot.at(x, y) == 255 for x, y in edges), "the border is white on all four edges")
    # Below the lowest star row and above the name, nothing is drawn while the model is far.
    checks.check(all(shot.at(x, y) == 0 for x in range(1, 511) for y in range(448, 466)),
                 "the view inside the border is colour 0 where nothing is drawn")
    frames = count_frames(s, seconds=3.0)
    checks.check(25 <= frames <= 40, "about one frame per 90 ms: %d frames in 3 s" % frames)
    s.key("Escape")
    checks.check(s.wait() == 0, "Escape exits 0")


def count_frames(s, seconds):
    """Frames presented in the given time: the screen updates the library sends to the X
    server, told apart from the 4-byte focus queries its event thread sends every 10 ms."""
    trace = os.path.join(s.workdir, "trace")
    tracer = subprocess.Popen(["strace", "-f", "-tt", "-e", "trace=writev,write", "-o", trace,
                               "-p", str(s.proc.pid)], stderr=subprocess.DEVNULL)
    time.sleep(seconds + 0.5)
    tracer.terminate()
    tracer.wait(5)
    stamps = []
    for line in open(trace):
        parts = line.split()
        if len(parts) < 3 or not parts[2].startswith(("writev(", "write(")) or parts[-1] == "4":
            continue
        h, m, sec = parts[1].split(":")
        stamps.append(int(h) * 3600 + int(m) * 60 + float(sec))
    stamps.sort()
    if not stamps:
        return 0
    frames, last = 0, None
    for t in stamps:
        if t - stamps[0] > seconds:
            break
        if last is None or t - last > 0.03:
            frames += 1
        last = t
    return frames


def missing_data_file(viewer, dat, checks):
    with Session(viewer, dat, with_dat=False) as s:
        s.start()
        first = s.message_text()
        checks.check(first == "Error loading korvane.dat!", "missing data file: first message (got %r)" % first)
        s.press_message_button()
        time.sleep(0.3)
        second = s.message_text()
        checks.check(second == "Error graphics startup!", "missing data file: second message (got %r)" % second)
        s.press_message_button()
        checks.check(s.wait() == 1, "missing data file exits 1")


def no_display(s, checks):
    s.start("/?", display=False)
    status = s.wait()
    checks.check(status == 0 and USAGE in s.output(), "no display: /? prints the usage text and exits 0")
    for args in ((), ("model.txt",)):
        s.start(*args, display=False)
        status = s.wait()
        out = s.output()
        checks.check(status == 1 and "Error graphics startup!" in out,
                     "no display: %r exits 1 with the message (status %s, %r)" % (args, status, out))


def long_file_name(s, checks):
    s.start("m" * 300)
    text = s.message_text()
    checks.check(text is not None and "too long" in text, "a 300-character name is refused with a message")
    s.press_message_button()
    checks.check(s.wait() == 1, "a 300-character name exits 1")


def main():
    args = parse_args()
    checks = Checks()
    with Session(args.viewer, args.dat) as s:
        help_strings(s, checks)
        file_name_arguments(s, checks)
        border_and_escape(s, checks)
        no_display(s, checks)
        long_file_name(s, checks)
    missing_data_file(args.viewer, args.dat, checks)
    checks.finish()


if __name__ == "__main__":
    main()
