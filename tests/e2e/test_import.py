"""korvane_show FILE for files its own reader does not read: an OBJ file is imported by the
korvane_model beside the viewer, and F3 imports it again after it changed. Files the reader
does read (the own syntax, a 3D Studio export of two objects with "Smoothing:" lines) are
still read by the reader, their coordinates as they stand: F2 writes them back exactly."""

import os

from harness import Checks, Session, parse_args
from import_support import (SQUARE_PYRAMID_OBJ, TETRAHEDRON_OBJ, parse_model, place, save_model, wait_import,
                            write)

OWN_SYNTAX = ("Name:Odd one\r\npoint   1:12345,-7,3\r\npoint   2:-20000,40,0\r\npoint   3:0,0,99999\r\n"
              "====\r\npolyg   1:GOLD,1,2,3\r\npolyg   2:RED,3,2,1\r\n")

# Two objects, each numbering its vertices from 0; the first vertex of the first at the origin;
# a "Smoothing:" line after each material line; a face with no material line after a face.
TWO_OBJECTS = """Ambient light color: Red=0.3 Green=0.3 Blue=0.3

Named object: "Left"
Tri-mesh, Vertices: 3     Faces: 1
Vertex list:
Vertex 0:  X: 0.0     Y: 0.0     Z: 0.0
Vertex 1:  X: -60.7     Y: 0.0     Z: 0.0
Vertex 2:  X: -30.2     Y: 50.9     Z: 0.0
Face list:
Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1
Material:"Material49"
Smoothing:  1

Named object: "Right"
Tri-mesh, Vertices: 3     Faces: 2
Vertex list:
Vertex 0:  X: 10.0  Y: 0.0  Z: 0.0
Vertex 1:  X: 70.9  Y: 0.0  Z: -0.5
Vertex 2:  X: 40.0  Y: -50.5  Z: 20.0
Face list:
Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1
Face 1:    A:2 B:1 C:0 AB:1 BC:1 CA:1
Material:"Material28"
Smoothing:  1
"""
TWO_OBJECTS_SAVED = ("Name:two.asc\r\npoint   1:0,0,0\r\npoint   2:-60,0,0\r\npoint   3:-30,50,0\r\n"
                     "point   4:10,0,0\r\npoint   5:70,0,0\r\npoint   6:40,-50,20\r\n====\r\n"
                     "polyg   1:RED,1,2,3\r\npolyg   2:WHITE,4,5,6\r\npolyg   3:DARK_RED,6,5,4\r\n")


def open_viewer(s, checks, what, path, cwd):
    s.start(path, cwd=cwd)
    found = s.find_viewer_window(timeout=45) is not None
    checks.check(found, "%s: the window opens" % what)
    if not found:
        print(s.output())
        s.stop_viewer()
    return found


def read_as_it_stands(s, checks, what, name, text, expected):
    directory = place(s.workdir, name)
    write(os.path.join(directory, name), text)
    if not open_viewer(s, checks, what, name, directory):
        return
    saved = save_model(s, directory)
    checks.check(saved == expected, "%s: F2 writes it exactly as read (%r)" % (what, saved))
    s.key("Escape")
    checks.check(s.wait() == 0, "%s: Escape exits 0" % what)


def obj_and_f3(s, checks):
    what = "an OBJ file"
    directory = place(s.workdir, "obj")
    path = write(os.path.join(directory, "in.obj"), SQUARE_PYRAMID_OBJ)
    if not open_viewer(s, checks, what, path, directory):
        return
    points, polygons = parse_model(save_model(s, directory))
    checks.check(len(points) == 5 and 5 <= len(polygons) <= 6,
                 "%s: the viewer shows the imported pyramid (%d points, %d polygons)"
                 % (what, len(points), len(polygons)))

    write(path, TETRAHEDRON_OBJ)
    s.key("F3")
    checks.check(wait_import(s), "%s: the import on F3 ends" % what)
    points, polygons = parse_model(save_model(s, directory))
    checks.check(len(points) == 4 and len(polygons) == 4,
                 "%s: F3 imports the changed file, a tetrahedron (%d points, %d polygons)"
                 % (what, len(points), len(polygons)))
    checks.check(os.listdir(os.environ["TMPDIR"]) == [],
                 "%s: the import's private directories are gone (%s)" % (what, os.listdir(os.environ["TMPDIR"])))
    s.key("Escape")
    checks.check(s.wait() == 0, "%s: Escape exits 0" % what)


def main():
    args = parse_args()
    checks = Checks()
    with Session(args.viewer, args.dat) as s:
        # The viewer makes its private directories here, where no other program's are.
        os.environ["TMPDIR"] = place(s.workdir, "tmp")
        obj_and_f3(s, checks)
        read_as_it_stands(s, checks, "a file in the own syntax", "odd.txt", OWN_SYNTAX, OWN_SYNTAX)
        read_as_it_stands(s, checks, "a 3D Studio export of two objects", "two.asc", TWO_OBJECTS,
                          TWO_OBJECTS_SAVED)
    checks.finish()


if __name__ == "__main__":
    main()
