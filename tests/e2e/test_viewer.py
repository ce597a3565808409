"""The viewer as a person uses it: a model flies in and stands with its name, Space brings the
next, W and E switch the drawing, the palette picker recolours a polygon that F2 then saves,
F3 reads the changed file again, and Escape closes the picker and then the program."""

import os
import shutil
import time

from harness import Checks, Session, parse_args

FIXTURE = os.path.join(os.path.dirname(__file__), "..", "fixtures", "e2e", "cube.txt")
ARRIVAL = 3.6  # seconds: 31 frames of 90 ms, and some room
VIEW = (1, 1, 510, 460)  # the view above the name and the key hint
TITLE_COLOURS = set(range(224, 232))


def framed_cell(shot):
    """The palette entry whose cell carries the cursor's frame."""
    for i in range(256):
        x, y = 32 * (i % 16), 32 * (i // 16)
        frame = shot.at(x + 1, y + 15)
        if frame in (0, 255) and frame != i and shot.at(x + 22, y + 22) == i:  # below the number
            return i
    return None


def main():
    args = parse_args()
    checks = Checks()
    with Session(args.viewer, args.dat) as s:
        model = os.path.join(s.workdir, "cube.txt")
        shutil.copy(FIXTURE, model)
        s.start("cube.txt")
        checks.check(s.find_viewer_window() is not None, "the window opens with a model file")
        time.sleep(ARRIVAL)

        shot = s.capture()
        centre = shot.colours(206, 206, 306, 306)
        checks.check(bool(centre & {49, 28, 71, 86, 133, 183, 11}), "the loaded model stands at the centre")
        checks.check(shot.count(39, 1, 486, 510, 498) > 50, "the key hint is written in gold at the bottom")
        checks.check(bool(shot.colours(1, 468, 510, 486) & TITLE_COLOURS), "the name is written in the title font")
        name_before = [shot.rows[y][100:412] for y in range(468, 486)]

        s.key("r")  # back to the start orientation: polygon 1 faces the viewer
        s.key("F4")
        shot = s.capture()
        checks.check(framed_cell(shot) == 49, "F4 opens the picker on the selected polygon's colour (%s)"
                     % framed_cell(shot))
        s.key("Right")
        shot = s.capture()
        checks.check(framed_cell(shot) == 50, "Right moves the cursor to the next colour (%s)" % framed_cell(shot))
        s.key("Return")
        shot = s.capture()
        checks.check(framed_cell(shot) is None and shot.count(39, 1, 486, 510, 498) > 50,
                     "Enter closes the picker and the scene is back")
        s.key("Insert")  # select another polygon, so that polygon 1 shows its own colour
        checks.check(s.capture().count(50, *VIEW) > 100, "the polygon shows the chosen colour")
        s.key("F2")
        saved = os.path.join(s.workdir, "_Testcub.e")
        text = open(saved, "rb").read().decode() if os.path.exists(saved) else ""
        checks.check("polyg   1:50,5,6,7,8\r\n" in text, "F2 writes the model with the new colour")

        s.key("e")
        checks.check(s.capture().count(39, *VIEW) > 40, "E shows the gold axes")
        s.key("e", "w")
        shot = s.capture()
        fills = shot.colours(*VIEW) & {49, 50, 28, 71, 86, 133, 183}
        checks.check(not fills and shot.count(255, *VIEW) > 300, "W shows white outlines, no fills (%s)" % fills)
        checks.check(shot.count(2, *VIEW) > 5, "W marks the selected point in green")
        s.key("w")

        with open(model, "rb") as f:
            changed = f.read().replace(b":RED,", b":BLUE_1,")  # the face towards the viewer
        with open(model, "wb") as f:
            f.write(changed)
        before = s.capture().count(45, *VIEW)
        s.key("F3")
        time.sleep(0.3)
        after = s.capture().count(45, *VIEW)
        checks.check(before == 0 and after > 0, "F3 reads the changed file again (%d -> %d)" % (before, after))

        s.key("space")
        time.sleep(16 * 0.09 + ARRIVAL)
        shot = s.capture()
        name_after = [shot.rows[y][100:412] for y in range(468, 486)]
        checks.check(name_after != name_before, "Space brings the next model, with its own name")

        s.key("F4")
        checks.check(framed_cell(s.capture()) is not None, "F4 opens the picker again")
        s.key("Escape")
        checks.check(framed_cell(s.capture()) is None and s.proc.poll() is None, "Escape closes only the picker")
        s.key("Escape")
        checks.check(s.wait() == 0, "a second Escape ends the program with status 0")
    checks.finish()


if __name__ == "__main__":
    main()
