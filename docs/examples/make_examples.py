#!/usr/bin/env python3
"""Writes a few models in other programs' formats, of thousands of triangles each, and draws
what the import makes of them into one picture:

    docs/examples/make_examples.py OUT_DIR [KORVANE_MODEL]

OUT_DIR gets rocket.gltf (materials), torus.obj with torus.mtl, pawn.stl (binary, z up),
blocks.ply (vertex colours), crate.gltf (a texture) and sphere.gltf (a one-colour sphere of
20,000 triangles); with KORVANE_MODEL (the built program) also imported.png, the sheet of them
that the README shows."""

import base64
import json
import math
import os
import struct
import subprocess
import sys
import zlib


def cylinder(radius, bottom, top, segments):
    """Points and counter-clockwise (seen from outside) triangles of a closed cylinder, y up."""
    points = [(0, bottom, 0), (0, top, 0)]
    for s in range(segments):
        a = 2 * math.pi * s / segments
        points += [(radius * math.cos(a), bottom, radius * math.sin(a)),
                   (radius * math.cos(a), top, radius * math.sin(a))]
    faces = []
    for s in range(segments):
        b0, t0 = 2 + 2 * s, 3 + 2 * s
        b1, t1 = 2 + 2 * ((s + 1) % segments), 3 + 2 * ((s + 1) % segments)
        faces += [(b0, t0, b1), (b1, t0, t1), (0, b0, b1), (1, t1, t0)]
    return points, faces


def cone(radius, bottom, top, segments):
    points = [(0, bottom, 0), (0, top, 0)]
    for s in range(segments):
        a = 2 * math.pi * s / segments
        points.append((radius * math.cos(a), bottom, radius * math.sin(a)))
    faces = []
    for s in range(segments):
        p, q = 2 + s, 2 + (s + 1) % segments
        faces += [(p, 1, q), (0, p, q)]
    return points, faces


def box(x0, y0, z0, x1, y1, z1):
    points = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
    quads = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    faces = []
    for a, b, c, d in quads:
        faces += [(a, b, c), (a, c, d)]
    return points, faces


def gltf(path, parts, images=None):
    """parts: (points, faces, material, uvs or None); material: a colour or a texture index."""
    data = b""
    views, accessors, primitives, materials = [], [], [], []
    for points, faces, material, uvs in parts:
        for values, kind, component, fmt in ((points, "VEC3", 5126, "<3f"),
                                             (uvs, "VEC2", 5126, "<2f"),
                                             (faces, "SCALAR", 5125, "<3I")):
            if values is None:
                continue
            chunk = b"".join(struct.pack(fmt, *v) for v in values)
            views.append({"buffer": 0, "byteOffset": len(data), "byteLength": len(chunk)})
            count = len(values) * (3 if kind == "SCALAR" else 1)
            accessor = {"bufferView": len(views) - 1, "componentType": component,
                        "count": count, "type": kind}
            if kind == "VEC3":
                accessor["min"] = [min(p[i] for p in points) for i in range(3)]
                accessor["max"] = [max(p[i] for p in points) for i in range(3)]
            accessors.append(accessor)
            data += chunk
        attributes = {"POSITION": len(accessors) - (3 if uvs else 2)}
        if uvs:
            attributes["TEXCOORD_0"] = len(accessors) - 2
        if isinstance(material, int):
            materials.append({"pbrMetallicRoughness": {"baseColorTexture": {"index": material}}})
        else:
            materials.append({"pbrMetallicRoughness": {"baseColorFactor": list(material) + [1]}})
        primitives.append({"attributes": attributes, "indices": len(accessors) - 1,
                           "material": len(materials) - 1})
    document = {
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0}], "meshes": [{"primitives": primitives}],
        "materials": materials, "bufferViews": views, "accessors": accessors,
        "buffers": [{"byteLength": len(data), "uri": "data:application/octet-stream;base64,"
                     + base64.b64encode(data).decode()}],
    }
    if images:
        document["images"] = [{"uri": "data:image/png;base64," + base64.b64encode(i).decode()}
                              for i in images]
        document["textures"] = [{"source": i} for i in range(len(images))]
    with open(path, "w") as f:
        json.dump(document, f)


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def rocket(path):
    body = cylinder(1, 0, 6, 96)
    nose = cone(1, 6, 8.5, 96)
    fins = [box(0.9, 0, -0.08, 2.2, 1.6, 0.08), box(-2.2, 0, -0.08, -0.9, 1.6, 0.08),
            box(-0.08, 0, 0.9, 0.08, 1.6, 2.2)]
    fin_points, fin_faces = [], []
    for points, faces in fins:
        fin_faces += [tuple(i + len(fin_points) for i in f) for f in faces]
        fin_points += points
    gltf(path, [(body[0], body[1], (0.9, 0.9, 0.85), None), (nose[0], nose[1], (0.8, 0.05, 0.05), None),
                (fin_points, fin_faces, (0.05, 0.2, 0.7), None)])


def torus(directory):
    big, small, around, across = 2.0, 0.7, 64, 32
    lines = ["mtllib torus.mtl", "o Torus", "usemtl gold"]
    for i in range(around):
        a = 2 * math.pi * i / around
        for j in range(across):
            b = 2 * math.pi * j / across
            r = big + small * math.cos(b)
            lines.append("v %.5f %.5f %.5f" % (r * math.cos(a), small * math.sin(b), r * math.sin(a)))
    for i in range(around):
        for j in range(across):
            p = i * across + j + 1
            q = ((i + 1) % around) * across + j + 1
            p1 = i * across + (j + 1) % across + 1
            q1 = ((i + 1) % around) * across + (j + 1) % across + 1
            lines += ["f %d %d %d" % (p, p1, q), "f %d %d %d" % (q, p1, q1)]
    with open(os.path.join(directory, "torus.obj"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(directory, "torus.mtl"), "w") as f:
        f.write("newmtl gold\nKd 0.85 0.62 0.1\n")


def pawn(path, segments=64):
    """A chess pawn turned on a lathe, z up as STL files usually are, with no colour."""
    outline = [(0, 0), (1.6, 0), (1.6, 0.4), (1.2, 0.6), (1.1, 1.0), (0.7, 1.6), (0.5, 2.6),
               (0.9, 2.8), (0.5, 3.0), (0.75, 3.3), (0.8, 3.7), (0.6, 4.1), (0.3, 4.3), (0, 4.35)]
    ring = lambda r, z, s: (r * math.cos(2 * math.pi * s / segments),
                            r * math.sin(2 * math.pi * s / segments), z)
    triangles = []
    for (r0, z0), (r1, z1) in zip(outline, outline[1:]):
        for s in range(segments):
            a, b = ring(r0, z0, s), ring(r0, z0, s + 1)
            c, d = ring(r1, z1, s + 1), ring(r1, z1, s)
            if r0 > 0:
                triangles.append((a, b, c))
            if r1 > 0:
                triangles.append((a, c, d))
    body = b"".join(struct.pack("<12fH", 0, 0, 0, *t[0], *t[1], *t[2], 0) for t in triangles)
    with open(path, "wb") as f:
        f.write(b"pawn of our own".ljust(80, b" ") + struct.pack("<I", len(triangles)) + body)


def blocks(path):
    """Two blocks in an L, green and orange by vertex colour, each face cut into a grid."""
    points, faces = [], []

    def block(x0, y0, z0, x1, y1, z1, colour, steps=12):
        for axis in range(3):
            for side in (0, 1):
                base = len(points)
                for i in range(steps + 1):
                    for j in range(steps + 1):
                        u, v = i / steps, j / steps
                        lo, hi = (x0, y0, z0), (x1, y1, z1)
                        p = [0, 0, 0]
                        p[axis] = (lo, hi)[side][axis]
                        a1, a2 = (axis + 1) % 3, (axis + 2) % 3
                        p[a1] = lo[a1] + u * (hi[a1] - lo[a1])
                        p[a2] = lo[a2] + v * (hi[a2] - lo[a2])
                        points.append((p, colour))
                for i in range(steps):
                    for j in range(steps):
                        a = base + i * (steps + 1) + j
                        b, c, d = a + steps + 1, a + steps + 2, a + 1
                        faces.extend([(a, b, c), (a, c, d)] if side else [(a, c, b), (a, d, c)])
    block(0, 0, 0, 6, 1.5, 1.5, (40, 170, 60))
    block(0, 1.5, 0, 1.5, 5, 1.5, (240, 130, 20))
    header = ("ply\nformat ascii 1.0\nelement vertex %d\nproperty float x\nproperty float y\n"
              "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
              "element face %d\nproperty list uchar int vertex_indices\nend_header\n"
              % (len(points), len(faces)))
    with open(path, "w") as f:
        f.write(header)
        f.writelines("%g %g %g %d %d %d\n" % (*p, *c) for p, c in points)
        f.writelines("3 %d %d %d\n" % face for face in faces)


def crate(path):
    """A cube whose faces carry a wooden texture: brown planks with dark seams."""
    points, faces, uvs = [], [], []
    for axis in range(3):
        for side in (-1, 1):
            base = len(points)
            for u, v in ((0, 0), (1, 0), (1, 1), (0, 1)):
                p = [0, 0, 0]
                p[axis] = side
                p[(axis + 1) % 3] = 2 * u - 1
                p[(axis + 2) % 3] = 2 * v - 1
                points.append(tuple(p))
                uvs.append((u, v))
            faces += ([(base, base + 1, base + 2), (base, base + 2, base + 3)] if side > 0
                      else [(base, base + 2, base + 1), (base, base + 3, base + 2)])
    texture = png(32, 32, lambda x, y: (60, 35, 15) if y % 8 == 0 else (170, 110, 55))
    gltf(path, [(points, faces, 0, uvs)], images=[texture])


def sphere(path, rings=100, segments=100):
    points, faces = [(0, 1, 0), (0, -1, 0)], []
    for r in range(1, rings):
        t = math.pi * r / rings
        for s in range(segments):
            a = 2 * math.pi * s / segments
            points.append((math.sin(t) * math.cos(a), math.cos(t), math.sin(t) * math.sin(a)))
    ring = lambda r, s: 2 + (r - 1) * segments + s % segments
    for s in range(segments):
        faces.append((0, ring(1, s + 1), ring(1, s)))
        faces.append((1, ring(rings - 1, s), ring(rings - 1, s + 1)))
        for r in range(1, rings - 1):
            faces += [(ring(r, s), ring(r, s + 1), ring(r + 1, s)),
                      (ring(r, s + 1), ring(r + 1, s + 1), ring(r + 1, s))]
    gltf(path, [(points, faces, (0.2, 0.45, 0.9), None)])


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rocket(os.path.join(out, "rocket.gltf"))
    torus(out)
    pawn(os.path.join(out, "pawn.stl"))
    blocks(os.path.join(out, "blocks.ply"))
    crate(os.path.join(out, "crate.gltf"))
    sphere(os.path.join(out, "sphere.gltf"))
    if len(sys.argv) == 3:
        names = ["rocket.gltf", "torus.obj", "pawn.stl", "blocks.ply", "crate.gltf", "sphere.gltf"]
        subprocess.run([sys.argv[2], "sheet", "-o", os.path.join(out, "imported.png")]
                       + [os.path.join(out, n) for n in names], check=True)


if __name__ == "__main__":
    main()
