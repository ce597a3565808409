#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into corpus/model and corpus/import: the fixtures of
both model syntaxes, small files of the import's formats, and the odd files that sit at the
readers' edges. An import seed begins with one byte that picks the file name's ending the import
is given (ENDINGS, in the order of tests/fuzz/fuzz_import.cpp). Run it again after changing it;
the files are kept in the repository."""

import base64
import json
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures")

CUBE = (b"Name:Test cube\n"
        b"point   1:-50,-50,-50\npoint   2:50,-50,-50\npoint   3:50,50,-50\npoint   4:-50,50,-50\n"
        b"point   5:-50,-50,50\npoint   6:50,-50,50\npoint   7:50,50,50\npoint   8:-50,50,50\n"
        b"====\n"
        b"polyg   1:RED,5,6,7,8\npolyg   2:DARK_RED,1,4,3,2\npolyg   3:RED_4,2,3,7,6\n"
        b"polyg   4:GREEN_3,1,5,8,4\npolyg   5:BLUE_3,4,8,7,3\npolyg   6:PINK_1,1,2,6,5\n")


def points(n, start=1):
    return b"".join(b"point %3d:%d,%d,%d\n" % (i, i, -i, 2 * i) for i in range(start, start + n))


def vertices(n):
    return b"".join(b"Vertex %d:  X: %d.5 Y: -%d.25 Z: 1e%d\n" % (i, i, i, i % 7) for i in range(n))


MODEL = {
    "cube_crlf.txt": CUBE.replace(b"\n", b"\r\n"),
    "cube_cr_only.txt": CUBE.replace(b"\n", b"\r"),
    "cube_nul.txt": CUBE.replace(b"\n", b"\0junk\n"),
    "cube_no_final_line_end.txt": CUBE.rstrip(b"\n"),
    "comments_and_labels.txt": b"# made by hand\n/ another comment\n#Name:not this\n" + CUBE
    + b"\n\n====\nFace list:\n",
    "colour_tokens.txt": b"Name:colours\n" + points(5) + b"====\n"
    b"polyg 1:5\npolyg 2:,1,2,3\npolyg 3:nosuch,1,2,3\npolyg 4:yellow_1,1,2,3\n"
    b"polyg 5:4294967345,1,2\npolyg 6:-1,1,2\npolyg 7:49abcdefghijkl,1,2\n"
    b"polyg 8:RED,1,2,3,4,5,1,2,3,4\npolyg 9:RED,65537,2\npolyg 10:RED,1,0,3\n"
    b"polyg 11:RED,0,2,3\npolyg 12:RED,1,-1,2\npolyg 13:  GOLD,5,4\n",
    "extreme_points.txt": b"Name:extremes\npoint 1:2147483647,-2147483648,0\n"
    b"point 2:-2147483648,2147483647,2147483647\npoint 3:0,0,1\npoint 4:10 ,20,30\n"
    b"point 5:10, 20, 30\n====\npolyg 1:WHITE,1,2,3\npolyg 2:GOLD,1,2\npolyg 3:CYAN,3\n",
    "origin_first.txt": b"Name:origin first\npoint 0:0,0,0\npoint 1:0,0,0\n" + points(3, 2)
    + b"====\npolyg 1:RED,1,2,3\n",
    "long_name_and_line.txt": b"Name:" + b"N" * 40 + b"\n" + b"point 1:1,2,3" + b" " * 300
    + b"\n" + points(3, 2) + b"====\n" + b"polyg 1:RED,1,2,3,4" + b"x" * 260 + b"\n",
    "full_point_table.txt": b"Name:full\n" + points(298) + b"====\n"
    + b"".join(b"polyg %d:%d,1,%d,%d\n" % (j, j % 256, 2 + j % 290, 3 + j % 290) for j in range(1, 302)),
    "point_table_overflow.txt": b"Name:overflow\n" + points(299) + b"polyg 1:RED,1,2,3\n"
    b"Vertex 0: X: 1 Y: 2 Z: 3\nFace 0: A:0 B:1 C:2\nMaterial: \"Material9\"\n",
    "two_headers.txt": CUBE + b"Named object: \"Again\"\n" + vertices(3) + b"Face list:\n"
    b"Face 0: A:0 B:1 C:2 AB:1\nMaterial: \"Material300\"\nFace 1: A:2 B:1 C:0\nFace 2: A:1 B:2 C:0\n",
    "asc_odd_faces.asc": b"Named object: \"Odd\"\n" + vertices(4) + b"Vertex 4: X: nan Y: inf Z: -1e40\n"
    b"Face list:\nFace 0: A:0 B:1 C:2\nMaterial:\"Material49\"\nFace 1: A:-1 B:1 C:2\nno material\n"
    b"Face 2: A:65535 B:1 C:2\nMaterial:\"Material-5\"\nFace 3: A:3 B:4 C:5\n",
}

OBJ = {
    "quad.obj": b"o Quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nusemtl RED\nf 1 2 3 4\n",
    "negative_and_slashes.obj": b"v 1 2 3\nv 4 5 6\nv 7 8 9\nvt 0 0\nvn 0 0 1\n"
    b"f -3/1/1 -2//1 -1/1\nusemtl Material300\nf 1 2 3 4\nf 0 1 2\nf 1 2\nl 1 2\n",
    "big_face.obj": b"usemtl 39\n" + b"".join(b"v %d %d 0\n" % (i, i * i) for i in range(20))
    + b"f " + b" ".join(b"%d" % i for i in range(1, 21)) + b"\n",
    "long_line.obj": b"v 1 0 0\nv 0 1 0\nv 0 0 1\n# " + b"x" * 9000 + b"\nf 1 2 3\n",
    "full_polygon_table.obj": b"v 1 0 0\nv 0 1 0\nv 0 0 1\n" + b"f 1 2 3\n" * 301,
    "face_of_1025_corners.obj": b"v 1 0 0\nv 0 1 0\nv 0 0 1\nv 1 1 1\nf" + b" 1 2 3 4" * 256 + b" 1\n",
    "odd_numbers.obj": b"o \no  named later \nv 1e40 -1e40 nan\nv 2147483648 -2147483649 0.5\n"
    b"v 1 2\nv a b c\nf 1 2 3 4\nf 99999999999999999999 1 2\nusemtl gold\nf 2 3 4\n",
}


ENDINGS = ["obj", "stl", "gltf", "glb", "ply", "off", "3ds", "dae", "ase", "asc", "nff", "md2"]

TETRA = [(0, 0, 0), (10, 0, 0), (0, 10, 0), (0, 0, 10)]
TETRA_FACES = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]


def stl_binary(triangle_count=None):
    body = b"".join(struct.pack("<12fH", 0, 0, 0, *TETRA[a], *TETRA[b], *TETRA[c], 0)
                    for a, b, c in TETRA_FACES)
    count = len(TETRA_FACES) if triangle_count is None else triangle_count
    return b"binary stl of our own".ljust(80, b" ") + struct.pack("<I", count) + body


def stl_ascii():
    facets = "".join("facet normal 0 0 0\nouter loop\n" + "".join(
        "vertex %d %d %d\n" % TETRA[i] for i in face) + "endloop\nendfacet\n" for face in TETRA_FACES)
    return ("solid tetra\n" + facets + "endsolid tetra\n").encode()


def gltf():
    points = struct.pack("<12f", *[c for p in TETRA for c in p])
    indices = struct.pack("<12H", *[i for f in TETRA_FACES for i in f])
    data = points + indices
    document = {
        "asset": {"version": "2.0"},
        "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "name": "Tetra"}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
        "buffers": [{"byteLength": len(data), "uri": "data:application/octet-stream;base64,"
                     + base64.b64encode(data).decode()}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(points)},
                        {"buffer": 0, "byteOffset": len(points), "byteLength": len(indices)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
                       "min": [0, 0, 0], "max": [10, 10, 10]},
                      {"bufferView": 1, "componentType": 5123, "count": 12, "type": "SCALAR"}],
    }
    return json.dumps(document).encode()


def ply():
    return ("ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
            "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
            "element face 4\nproperty list uchar int vertex_indices\nend_header\n"
            + "".join("%d %d %d 200 100 0\n" % p for p in TETRA)
            + "".join("3 %d %d %d\n" % f for f in TETRA_FACES)).encode()


def off():
    return ("OFF\n4 4 0\n" + "".join("%d %d %d\n" % p for p in TETRA)
            + "".join("3 %d %d %d\n" % f for f in TETRA_FACES)).encode()


def collada():
    positions = " ".join("%d %d %d" % p for p in TETRA)
    faces = " ".join("%d %d %d" % f for f in TETRA_FACES)
    return ('<?xml version="1.0"?>\n<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" '
            'version="1.4.1"><asset><up_axis>Z_UP</up_axis></asset><library_geometries>'
            '<geometry id="g"><mesh><source id="p"><float_array id="pa" count="12">' + positions +
            '</float_array><technique_common><accessor source="#pa" count="4" stride="3">'
            '<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>'
            '</accessor></technique_common></source><vertices id="v"><input semantic="POSITION" '
            'source="#p"/></vertices><triangles count="4"><input semantic="VERTEX" source="#v" '
            'offset="0"/><p>' + faces + '</p></triangles></mesh></geometry></library_geometries>'
            '<library_visual_scenes><visual_scene id="s"><node id="n"><instance_geometry url="#g"/>'
            '</node></visual_scene></library_visual_scenes><scene><instance_visual_scene url="#s"/>'
            '</scene></COLLADA>\n').encode()


def asc_two_objects():
    text = "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n\n"
    for name, shift in (("Left", 0), ("Right", 20)):
        text += 'Named object: "%s"\nTri-mesh, Vertices: 4     Faces: 4\nVertex list:\n' % name
        text += "".join("Vertex %d:  X:%d.5  Y:%d  Z:%d\n" % (i, p[0] + shift, p[1], p[2])
                        for i, p in enumerate(TETRA))
        text += "Face list:\n"
        for i, f in enumerate(TETRA_FACES):
            text += "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:1\n" % (i, *f)
            if i % 2 == 0:
                text += 'Material:"r205g40b40a0"\nSmoothing:  1\n'
        text += "\nPage 2\n"
    text += 'Named object: "Light01"\nDirect light\nPosition:  X:0 Y:0 Z:100\n'
    return text.encode()


def import_seed(ending, data):
    return bytes([ENDINGS.index(ending)]) + data


IMPORT = {
    "tetra_binary.stl": import_seed("stl", stl_binary()),
    "tetra_4_billion.stl": import_seed("stl", stl_binary(4000000000)),
    "tetra_ascii.stl": import_seed("stl", stl_ascii()),
    "tetra.gltf": import_seed("gltf", gltf()),
    "tetra.ply": import_seed("ply", ply()),
    "tetra.off": import_seed("off", off()),
    "tetra_z_up.dae": import_seed("dae", collada()),
    "two_objects.asc": import_seed("asc", asc_two_objects()),
}


def write(directory, files):
    os.makedirs(directory, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)


def main():
    model = os.path.join(HERE, "corpus", "model")
    imported = os.path.join(HERE, "corpus", "import")
    write(model, MODEL)
    write(imported, IMPORT)
    write(imported, {name: import_seed("obj", data) for name, data in OBJ.items()})
    for name in ("companion/pyramid.txt", "companion/pyramid.asc", "model/cube.asc", "e2e/cube.txt"):
        shutil.copy(os.path.join(FIXTURES, name), os.path.join(model, os.path.basename(name)))
    with open(os.path.join(FIXTURES, "companion/prism.obj"), "rb") as f:
        write(imported, {"prism.obj": import_seed("obj", f.read())})


if __name__ == "__main__":
    main()
