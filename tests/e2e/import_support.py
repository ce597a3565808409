"""What the import tests share: model files made on the spot, the files F2 writes, and waiting
for the viewer's import child to end."""

import base64
import json
import os
import struct
import time

KEY_PAUSE = 0.6  # seconds for a key to be read and its command carried out
IMPORT_WAIT = 45  # seconds: the viewer's wall-clock limit on an import is 30


def write(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())
    return path


def place(root, name):
    """A fresh directory for the viewer to run in, so that F2's file is the only new one."""
    directory = os.path.join(root, name)
    os.makedirs(directory)
    return directory


def children(pid):
    """The pids of the processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = open("/proc/%s/stat" % entry).read()
        except OSError:
            continue
        if int(stat.rsplit(")", 1)[1].split()[1]) == pid:
            found.append(int(entry))
    return found


def wait_import(s, timeout=IMPORT_WAIT):
    """Waits until the viewer has no child (the import it runs on F3); True when it has none."""
    time.sleep(0.3)
    deadline = time.time() + timeout
    while children(s.proc.pid) and time.time() < deadline:
        time.sleep(0.1)
    time.sleep(0.3)
    return not children(s.proc.pid)


def saved_files(directory):
    return sorted(n for n in os.listdir(directory) if n != "korvane.dat" and not n.startswith("in."))


def save_model(s, directory):
    """F2 into an emptied directory; the text of the one file written, or None."""
    for name in saved_files(directory):
        os.remove(os.path.join(directory, name))
    s.key("F2", delay=KEY_PAUSE)
    names = saved_files(directory)
    if len(names) != 1:
        return None
    return open(os.path.join(directory, names[0]), "rb").read().decode(errors="replace")


def parse_model(text):
    """(points, polygons) of a file in the own syntax: point triples, (colour, corners)."""
    points, polygons = [], []
    for line in (text or "").splitlines():
        label, _, rest = line.partition(":")
        if label.startswith("point"):
            points.append(tuple(int(v) for v in rest.split(",")))
        elif label.startswith("polyg"):
            colour, *corners = rest.split(",")
            polygons.append((colour, tuple(int(c) for c in corners)))
    return points, polygons


# ---------------------------------------------------------------- model files
SQUARE_PYRAMID_OBJ = """# a square pyramid
v -40 -20 -40
v 40 -20 -40
v 40 -20 40
v -40 -20 40
v 0 40 0
usemtl Material49
f 1 2 3 4
f 1 5 2
f 2 5 3
f 3 5 4
f 4 5 1
"""

# Four corners, none at the origin (the reader drops a first point there).
TETRAHEDRON = [(50.0, -10.0, -10.0), (-10.0, 50.0, -10.0), (-10.0, -10.0, 50.0), (40.0, 40.0, 40.0)]
TETRAHEDRON_FACES = [(0, 2, 1), (0, 1, 3), (1, 2, 3), (2, 0, 3)]

TETRAHEDRON_OBJ = "".join("v %g %g %g\n" % p for p in TETRAHEDRON) + "".join(
    "f %d %d %d\n" % (a + 1, b + 1, c + 1) for a, b, c in TETRAHEDRON_FACES)


def tetrahedron_gltf():
    """A glTF 2.0 file with its buffer inline: the tetrahedron, one red material."""
    positions = b"".join(struct.pack("<3f", *p) for p in TETRAHEDRON)
    indices = b"".join(struct.pack("<3H", *f) for f in TETRAHEDRON_FACES)
    blob = positions + indices
    lows = [min(p[k] for p in TETRAHEDRON) for k in range(3)]
    highs = [max(p[k] for p in TETRAHEDRON) for k in range(3)]
    document = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0, "name": "Tetra"}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.1, 0.1, 1.0]}}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(positions)},
                        {"buffer": 0, "byteOffset": len(positions), "byteLength": len(indices)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
                       "min": lows, "max": highs},
                      {"bufferView": 1, "componentType": 5123, "count": 12, "type": "SCALAR"}],
    }
    return json.dumps(document)


def tetrahedron_glb():
    """The same tetrahedron as binary glTF: header, JSON chunk, BIN chunk."""
    positions = b"".join(struct.pack("<3f", *p) for p in TETRAHEDRON)
    indices = b"".join(struct.pack("<3H", *f) for f in TETRAHEDRON_FACES)
    blob = positions + indices
    document = json.loads(tetrahedron_gltf())
    document["buffers"] = [{"byteLength": len(blob)}]
    text = json.dumps(document).encode()
    text += b" " * (-len(text) % 4)
    blob += b"\0" * (-len(blob) % 4)
    chunks = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(blob), b"BIN\0") + blob
    return struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks


def edit_model(s):
    """Moves point 1 of the model on view three units along x: wireframe (the drawing that
    applies point moves), the next point, three presses of F."""
    s.key("w", "Prior", "f", "f", "f", delay=0.3)
