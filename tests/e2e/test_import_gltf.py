"""korvane_show FILE for a glTF file, which only the import reads: the viewer shows the model
the import makes of it, and F3 imports it again (an edit on view is replaced by the file's
model). Needs the korvane_model whose convert reads glTF."""

import os

from harness import Checks, Session, parse_args
from import_support import edit_model, parse_model, place, save_model, tetrahedron_gltf, wait_import, write


def main():
    args = parse_args()
    checks = Checks()
    with Session(args.viewer, args.dat) as s:
        what = "a glTF file"
        directory = place(s.workdir, "gltf")
        path = write(os.path.join(directory, "in.gltf"), tetrahedron_gltf())
        s.start(path, cwd=directory)
        found = s.find_viewer_window(timeout=45) is not None
        checks.check(found, "%s: the window opens" % what)
        if not found:
            print(s.output())
            checks.finish()
        imported = save_model(s, directory)
        points, polygons = parse_model(imported)
        checks.check(len(points) == 4 and len(polygons) == 4,
                     "%s: the viewer shows the imported tetrahedron (%d points, %d polygons)"
                     % (what, len(points), len(polygons)))
        edit_model(s)
        edited = save_model(s, directory)
        checks.check(edited is not None and edited != imported, "%s: the edit shows in F2's file" % what)
        s.key("F3")
        checks.check(wait_import(s), "%s: the import on F3 ends" % what)
        checks.check(save_model(s, directory) == imported, "%s: F3 imports the file again" % what)
        s.key("Escape")
        checks.check(s.wait() == 0, "%s: Escape exits 0" % what)
    checks.finish()


if __name__ == "__main__":
    main()
