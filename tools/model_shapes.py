#!/usr/bin/env python3
"""Designs the 32 built-in models and prints src/model/builtin_models.cpp.

A helper for the designer, not part of the build: the checked-in C++ tables are what the
program uses, and the ctest entry builtin_models_generated fails when they and this script's
output differ. Convex parts are given as point sets and turned into faces by an exact convex
hull (integer arithmetic, coplanar faces merged), so their winding is outward by
construction: for corners P1, P2, P3 the vector (P2 - P1) x (P3 - P1) points out of the
solid.
Run:   python3 tools/model_shapes.py > src/model/builtin_models.cpp
Check: python3 tools/model_shapes.py --check src/model/builtin_models.cpp
"""

import io
import itertools
import math
import sys
import textwrap

# ---------------------------------------------------------------------------------------
# Vector arithmetic on integer triples
# ---------------------------------------------------------------------------------------


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normal(pts):
    return cross(sub(pts[1], pts[0]), sub(pts[2], pts[0]))


# ---------------------------------------------------------------------------------------
# Shape helpers
# ---------------------------------------------------------------------------------------


def ring_z(poly, z, scale=1, dx=0, dy=0):
    """A polygon of (x, y) pairs placed in the plane at depth z."""
    return [(x * scale + dx, y * scale + dy, z) for x, y in poly]


def box(x0, x1, y0, y1, z0, z1):
    return [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]


def hull(points):
    """Faces of the convex hull, each a list of points in outward (counter-clockwise) order.

    Every point must be a vertex of the hull; faces with coplanar points are merged."""
    pts = list(dict.fromkeys(points))
    assert len(pts) == len(points), "repeated point in a solid"
    faces = {}
    for i, j, k in itertools.combinations(range(len(pts)), 3):
        n = normal([pts[i], pts[j], pts[k]])
        if n == (0, 0, 0):
            continue
        side = [dot(n, sub(p, pts[i])) for p in pts]
        if all(s <= 0 for s in side):
            pass
        elif all(s >= 0 for s in side):
            n = (-n[0], -n[1], -n[2])
        else:
            continue
        on = frozenset(m for m, s in enumerate(side) if s == 0)
        faces[on] = n
    result = []
    used = set()
    for on, n in faces.items():
        members = sorted(on)
        c = [sum(pts[m][a] for m in members) / len(members) for a in range(3)]
        u = [pts[members[0]][a] - c[a] for a in range(3)]
        v = cross(n, u)

        def angle(m):
            d = [pts[m][a] - c[a] for a in range(3)]
            return math.atan2(dot(d, v), dot(d, u))

        ring = sorted(members, key=angle)
        # Start at the earliest given point so the rows read in the order of design.
        first = ring.index(min(ring))
        ring = ring[first:] + ring[:first]
        poly = [pts[m] for m in ring]
        for a in range(len(poly)):
            p0, p1, p2 = poly[a - 1], poly[a], poly[(a + 1) % len(poly)]
            t = cross(sub(p1, p0), sub(p2, p1))
            assert dot(t, n) > 0, "point %s is not a corner of its face" % (p1,)
        result.append((poly, n))
        used.update(ring)
    assert len(used) == len(pts), "a point lies inside the solid"
    return result


# ---------------------------------------------------------------------------------------
# Colours: ramps from dark to light, chosen by how much a face turns towards the light
# ---------------------------------------------------------------------------------------

GREY = [237, 234, 248, 242]
RED = [28, 1, 71, 49]
BLUE = [4, 133, 46, 45]
GREEN = [86, 17, 2]
GOLD = [39, 37]
WARM = [71, 49, 39, 37]
PALE = [234, 248, 242, 255]
LIGHT = (0.45, 0.75, 0.5)
NAMED = {0, 1, 2, 4, 17, 28, 37, 39, 45, 46, 49, 71, 86, 133, 183, 234, 235, 237, 242, 248, 255}


def shade(ramp, n):
    length = math.sqrt(dot(n, n))
    t = (sum(n[a] * LIGHT[a] for a in range(3)) / length / math.sqrt(dot(LIGHT, LIGHT)) + 1) / 2
    return ramp[min(len(ramp) - 1, int(t * len(ramp)))]


# ---------------------------------------------------------------------------------------
# Model builder
# ---------------------------------------------------------------------------------------


class Model:
    def __init__(self, number, name, about, attributes, scale):
        self.number, self.name, self.about, self.attributes = number, name, about, attributes
        self.scale = scale  # the design's coordinates are multiplied by it and rounded
        self.points = [(0, 0, 0)]
        self.polygons = []  # (colour, corner numbers, part label)
        self.open = []  # polygon numbers that belong to no closed solid

    def sized(self, p):
        def r(c):
            v = abs(c) * self.scale
            return int(math.floor(v + 0.5)) * (1 if c >= 0 else -1)
        return (r(p[0]), r(p[1]), r(p[2]))

    def point(self, p):
        if p in self.points[1:]:
            return self.points.index(p, 1)
        self.points.append(p)
        return len(self.points) - 1

    def _add(self, colour, pts, label, is_open):
        if len(pts) >= 3:
            n = normal(pts)
            for a in range(len(pts)):
                p0, p1, p2 = pts[a - 1], pts[a], pts[(a + 1) % len(pts)]
                assert dot(n, sub(p1, pts[0])) == 0, "face not flat: %s" % (pts,)
                assert dot(n, cross(sub(p1, p0), sub(p2, p1))) > 0, "face not convex: %s" % (pts,)
        corners = [self.point(p) for p in pts]
        self.polygons.append((colour, corners, label))
        if is_open:
            self.open.append(len(self.polygons))

    def solid(self, pts, ramp, label, colours=(), split=None, paint=None):
        """A convex solid. colours maps an outward direction to a colour in place of the ramp;
        paint(face, normal), given the face's design points, may name a colour (None: keep);
        split names the direction of a face drawn as two triangles."""
        design = {self.sized(p): p for p in pts}
        sized = list(design)
        assert len(sized) == len(pts), "points of a solid merged by scaling"
        for p in sized:
            self.point(p)
        first = True
        for poly, n in hull(sized):
            colour = shade(ramp, n)
            for direction, c in colours:
                if dot(direction, n) > 0 and cross(direction, n) == (0, 0, 0):
                    colour = c
            if paint and paint([design[p] for p in poly], n) is not None:
                colour = paint([design[p] for p in poly], n)
            if split and dot(split, n) > 0 and cross(split, n) == (0, 0, 0):
                self._add(colour, poly[:3], label if first else "", False)
                self._add(colour, [poly[0], poly[2], poly[3]], "", False)
            else:
                self._add(colour, poly, label if first else "", False)
            first = False

    def face(self, pts, colour, label="", towards=None):
        """An open face, seen from the side its corners run counter-clockwise, or from the
        side towards points at."""
        pts = [self.sized(p) for p in pts]
        if towards and dot(normal(pts), towards) < 0:
            pts.reverse()
        self._add(colour, pts, label, True)

    def panel(self, pts, front, back, label, towards):
        """A flat panel seen from both sides: the face towards a direction and its reverse."""
        pts = [self.sized(p) for p in pts]
        if dot(normal(pts), towards) < 0:
            pts.reverse()
        self._add(front, pts, label, True)
        self._add(back, list(reversed(pts)), "", True)

    def sheet(self, pts, offset, front, back, label):
        """A thin sheet seen from both sides: two faces apart by offset, each turned away from
        the other, with points of their own."""
        a = [self.sized(add(p, offset)) for p in pts]
        b = [self.sized(sub(p, offset)) for p in pts]
        if dot(normal(a), offset) < 0:
            a.reverse()
        if dot(normal(b), offset) > 0:
            b.reverse()
        self._add(front, a, label, True)
        self._add(back, b, "", True)

    def line(self, a, b, colour, label=""):
        self._add(colour, [self.sized(a), self.sized(b)], label, True)

    def empty(self, label=""):
        self.polygons.append((0, [], label))
        self.open.append(len(self.polygons))

    def spare(self, p):
        """A point that belongs to no polygon."""
        p = self.sized(p)
        assert p not in self.points
        self.points.append(p)


MODELS = []


def model(number, name, about, attributes, scale=1):
    m = Model(number, name, about, attributes, scale)
    MODELS.append(m)
    return m


def attrs(a0, selectable, a3, max_speed, a5=0, a7=0, a8=0, a9=0, a10=0, a27=0, a28=0, a29=0,
          a30=0, a31=0):
    a = [0] * 32
    a[0], a[1], a[3], a[4], a[5] = a0, selectable, a3, max_speed, a5
    a[7], a[8], a[9], a[10] = a7, a8, a9, a10
    a[27], a[28], a[29], a[30], a[31] = a27, a28, a29, a30, a31
    return a


# Common cross-sections in (x, y), counter-clockwise seen from +z. Scaled copies keep their
# edges parallel, so the sides of a loft between them are planar.
PENTAGON = [(0, 10), (-10, 3), (-6, -8), (6, -8), (10, 3)]
HEXAGON = [(-1, -2), (1, -2), (2, 0), (1, 2), (-1, 2), (-2, 0)]
HEPTAGON = [(0, 100), (-78, 62), (-97, -22), (-43, -90), (43, -90), (97, -22), (78, 62)]


def heptagon(scale):
    return [(round(x * scale / 100), round(y * scale / 100)) for x, y in HEPTAGON]


# ---------------------------------------------------------------------------------------
# The models. +z is the nose (the side first shown to the viewer), +y is up.
# ---------------------------------------------------------------------------------------

def has(face, *points):
    """Whether a face has all the given design points among its corners."""
    return all(p in face for p in points)


# 1: a loft of four rectangular sections has fourteen faces; the stern is drawn as two
# triangles to make the fifteen polygons model 1 has.
m = model(1, "Swift Courier", "a fast mail carrier, a slim hull of four sections with a "
          "blue windscreen and the engine glow at its stern",
          attrs(4, 250, 120, 0, a5=20, a7=3, a8=1, a9=1, a27=4, a28=12, a29=6, a30=2, a31=4), 1.8)
sections = [(-90, 30, -18, 18), (-40, 40, -22, 24), (40, 34, -20, 20), (100, 12, -8, 6)]
m.solid([(sx * w, y, z) for z, w, y0, y1 in sections
         for sx, y in ((-1, y0), (1, y0), (1, y1), (-1, y1))], PALE, "hull",
        colours=[((0, 0, -1), 49), ((0, 0, 1), 71)], split=(0, 0, -1),
        paint=lambda f, n: 45 if has(f, (-12, 6, 100), (12, 6, 100)) else
        (71 if has(f, (40, 24, -40), (34, 20, 40)) or has(f, (-40, 24, -40), (-34, 20, 40)) else None))

m = model(2, "Weather Eye", "a weather satellite, a five-sided body with two solar panels, "
          "a dish at the back and a mast",
          attrs(0, 250, 60, 0, a7=-1, a8=0, a27=0, a28=0, a29=3, a30=0, a31=8), 1.25)
m.solid(ring_z(PENTAGON, -50, 3) + ring_z(PENTAGON, 50, 3), GREY, "body",
        colours=[((0, 0, 1), 39)])
for s in (-1, 1):
    m.panel([(s * 34, -4, -36), (s * 150, -4, -36), (s * 150, -4, 36), (s * 34, -4, 36)],
            46, 133, "solar panel", (0, 1, 0))
m.face(ring_z(PENTAGON, -64, 4), 248, "dish", (0, 0, -1))
m.face([(0, 30, -50), (0, 30, 50), (0, 80, -44)], 49, "mast", (1, 0, 0))

m = model(3, "Gadfly", "a light fighter, a square fuselage with a pointed nose, two wedge "
          "wings and a gun",
          attrs(4, 40, 90, 50, a5=12, a7=10, a8=1, a9=1, a27=3, a28=8, a29=14, a30=1, a31=4), 1.3)
m.solid([(x, y, -70) for x in (-16, 16) for y in (-12, 12)]
        + [(x, y, 30) for x in (-14, 14) for y in (-10, 12)] + [(0, -2, 110)], GREY, "fuselage",
        colours=[((0, 0, -1), 39)],
        paint=lambda f, n: 45 if has(f, (-14, 12, 30), (14, 12, 30), (0, -2, 110)) else None)
for s in (-1, 1):
    m.solid([(s * x, y, z) for x, y, z in ((18, -4, 10), (18, -4, -55), (110, -10, -60),
                                           (20, 4, -30))], WARM, "wing")
m.line((0, -2, 110), (0, -2, 150), 39, "gun")

m = model(4, "Thornball Mine", "a space mine, an eight-sided core with six spikes",
          attrs(0, 40, 16, 0, a5=55, a7=-1, a8=-1, a9=0, a27=10, a28=0, a29=0, a30=8, a31=0), 2)
tips = [(40, 0, 0), (-40, 0, 0), (0, 40, 0), (0, -40, 0), (0, 0, 40), (0, 0, -40)]
m.solid(tips, RED, "core")
for i, p in enumerate(tips):
    m.line(p, (2 * p[0], 2 * p[1], 2 * p[2]), 39, "spikes" if i == 0 else "")

# 5: fixed to the letter.
m = model(5, "Spark Drone", "a small drone, a tetrahedron with a side fin",
          [5, 30, 0, 17, 8] + [0] * 22 + [2, 0, 0, 0, 0])
for p in ((-7, 0, 36), (-7, -14, -12), (-7, 14, -12), (21, 0, 0)):
    m.point(p)
for colour, corners in ((49, (4, 2, 3)), (28, (1, 4, 3)), (1, (1, 2, 4)), (71, (1, 3, 2))):
    m.polygons.append((colour, list(corners), "body" if colour == 49 else ""))

m = model(6, "Sun Kite", "a solar kite, a diamond sail gold on its sunward face",
          attrs(0, 50, 24, 16, a5=4, a7=0, a8=0, a27=1, a28=10, a29=2, a30=0, a31=0), 1.5)
m.panel([(0, 100, 0), (-60, 10, 0), (0, -110, 0), (60, 10, 0)], 39, 46, "sail", (0, 0, 1))

m = model(7, "Supply Canister", "a cargo canister, a five-sided drum with gold ends",
          attrs(0, 75, 40, 15, a5=0, a7=0, a8=0, a27=0, a28=15, a29=0, a30=0, a31=0), 2)
m.solid(ring_z(PENTAGON, -70, 4) + ring_z(PENTAGON, 70, 4), GREY, "drum",
        colours=[((0, 0, 1), 39), ((0, 0, -1), 39)])

m = model(8, "Ice Shard", "a drifting crystal, a long five-sided double point",
          attrs(0, 100, 30, 30, a5=0, a7=-1, a8=0, a27=0, a28=0, a29=0, a30=0, a31=0), 1.5)
m.solid(ring_z(PENTAGON, 10, 4) + [(4, 6, 120), (-3, -4, -95)], [133, 46, 45, 255], "crystal")

m = model(9, "Tumbling Rock", "an asteroid, an irregular nine-cornered boulder",
          attrs(0, 60, 200, 30, a5=0, a7=-1, a8=-1, a27=0, a28=0, a29=0, a30=0, a31=0), 2)
m.solid([(0, 75, 10), (62, 30, -22), (-55, 42, 28), (70, -18, 34), (-66, -24, -30),
         (10, -72, 16), (22, 12, 80), (-16, 8, -84), (42, -46, -56)], GREY, "rock")
for i in range(3):
    m.empty("unused" if i == 0 else "")

m = model(10, "Seeker Dart", "a homing missile, a long three-sided point",
          attrs(5, 60, 16, 10, a5=30, a7=11, a8=1, a9=3, a10=3, a27=6, a28=21, a29=0, a30=0,
                a31=0), 1.4)
m.solid([(0, 0, 130), (0, 30, -40), (26, -15, -40), (-26, -15, -40)], [71, 49, 248, 242], "body",
        colours=[((0, 0, -1), 39)])

m = model(11, "Stiletto", "a delta-winged fighter, a keeled body swept out to two wing tips",
          attrs(4, 150, 110, 30, a5=18, a7=10, a8=1, a9=1, a27=5, a28=12, a29=20, a30=3, a31=4),
          1.4)
m.solid([(-100, -10, -50), (100, -10, -50)]
        + [(0, y, z) for z, y in ((140, 0), (40, 28), (-80, 50), (-95, 5), (-75, -18), (-30, -25),
                                  (60, -14))], BLUE, "body",
        paint=lambda f, n: 45 if has(f, (0, 28, 40), (0, 0, 140)) else
        (39 if has(f, (0, 5, -95)) else None))

m = model(12, "Bulk Freighter", "a slow freighter, a cargo hold with a sloped bow and a flared "
          "engine",
          attrs(4, 100, 252, 8, a5=2, a7=3, a8=0, a9=1, a27=8, a28=15, a29=31, a30=6, a31=132),
          1.5)
m.solid(box(-45, 45, -35, 35, -90, 50), GREY, "hold", colours=[((0, 1, 0), 39)])
m.solid([(x, y, z) for x in (-40, 40) for y, z in ((30, 55), (-30, 55), (-30, 110))], BLUE, "bow")
m.solid([(x, y, -120) for x in (-28, 28) for y in (-24, 24)] + [(0, 0, -70)], RED, "engine",
        colours=[((0, 0, -1), 39)])

m = model(13, "Hex Lancer", "a heavy fighter, a six-sided stern tapering to a narrow visor",
          attrs(4, 150, 130, 23, a5=25, a7=10, a8=1, a9=1, a27=6, a28=12, a29=18, a30=4, a31=4),
          2)
m.solid(ring_z([(-30, -40), (30, -40), (60, 0), (30, 40), (-30, 40), (-60, 0)], -70)
        + ring_z([(-24, -6), (24, -6), (12, 10), (-12, 10)], 80), GREEN, "hull",
        colours=[((0, 0, 1), 45), ((0, 0, -1), 39)])

m = model(14, "Patrol Cutter", "a patrol craft, a six-sided hull of two sections",
          attrs(4, 75, 160, 24, a5=20, a7=3, a8=1, a9=1, a27=4, a28=10, a29=12, a30=2, a31=8))
m.solid(ring_z(HEXAGON, -110, 20) + ring_z(HEXAGON, -10, 28) + ring_z(HEXAGON, 150, 11, dy=6),
        PALE, "hull", colours=[((0, 0, 1), 45), ((0, 0, -1), 49)],
        paint=lambda f, n: 46 if n[1] > 0 and n[2] > 0 else (71 if n[1] < 0 and n[2] == 0 else None))

m = model(15, "Redline Racer", "a racer, a six-sided tapering hull with a tall tail fin",
          attrs(4, 150, 70, 36, a5=8, a7=0, a8=1, a9=1, a27=2, a28=8, a29=9, a30=1, a31=4))
m.solid(ring_z(HEXAGON, -104, 23) + ring_z(HEXAGON, 117, 10, dy=-5), RED, "hull",
        colours=[((0, 0, -1), 39), ((0, 0, 1), 45)])
m.solid([(-8, 46, -100), (8, 46, -100), (0, 36, -30), (0, 104, -120)], PALE, "tail fin")
m.spare((0, 0, 170))

m = model(16, "Skylark Shuttle", "a shuttle, a tapering body with two wings and a tail fin",
          attrs(4, 100, 100, 32, a5=10, a7=3, a8=0, a9=1, a27=3, a28=10, a29=10, a30=2, a31=8),
          1.5)
m.solid([(x, y, -90) for x in (-24, 24) for y in (-20, 20)]
        + [(x, y, 70) for x in (-14, 14) for y in (-20, 10)], PALE, "body",
        colours=[((0, 0, 1), 45), ((0, 0, -1), 39), ((0, -1, 0), 237)])
for s in (-1, 1):
    m.face([(s * 24, -20, -90), (s * 110, -20, -80), (s * 60, -20, 10), (s * 14, -20, 70)],
           248, "wing", (0, 1, 0))
m.panel([(0, 20, -85), (0, 20, -40), (0, 62, -98)], 49, 71, "tail fin", (1, 0, 0))

m = model(17, "Lance Torpedo", "a torpedo, a long square body with a red warhead and two "
          "strakes",
          attrs(5, 100, 20, 37, a5=40, a7=11, a8=1, a9=3, a10=3, a27=7, a28=21, a29=0, a30=0,
                a31=0), 1.6)
m.solid([(x, y, -90) for x in (-14, 14) for y in (-14, 14)]
        + [(x, y, 70) for x in (-7, 7) for y in (-7, 7)], PALE, "body",
        colours=[((0, 0, 1), 49), ((0, 0, -1), 39)])
for s in (-1, 1):
    m.face([(s * 14, 14, -90), (s * 7, 7, 70), (s * 45, 45, -100)], 71, "strake", (-s, 1, 0))

m = model(18, "Sunsail Clipper", "a sailing ship, a long hull under a main sail and a jib, "
          "with a ram at the bow",
          attrs(4, 125, 90, 30, a5=0, a7=0, a8=0, a9=1, a27=3, a28=10, a29=8, a30=1, a31=8), 1.1)
m.solid(box(-20, 20, -16, 14, -90, 90), BLUE, "hull", colours=[((0, 1, 0), 39)])
m.sheet([(0, 20, -80), (0, 20, 40), (0, 170, -20), (0, 170, -60)], (1, 0, 0), 242, 248,
        "main sail")
m.sheet([(0, 20, 50), (0, 20, 110), (0, 110, 62), (0, 110, 54)], (1, 0, 0), 37, 39, "jib")
m.face([(-20, -16, 90), (20, -16, 90), (0, -46, 120)], 49, "ram", (0, -1, 1))

m = model(19, "Survey Probe", "a probe, a tapered body with two forward antennas",
          attrs(0, 150, 50, 25, a5=0, a7=0, a8=0, a9=0, a27=1, a28=0, a29=4, a30=0, a31=0), 1.6)
sections = [(-60, 20, -20, 20), (10, 30, -26, 26), (60, 14, -12, 12)]
m.solid([(sx * w, y, z) for z, w, y0, y1 in sections
         for sx, y in ((-1, y0), (1, y0), (1, y1), (-1, y1))], WARM, "body",
        colours=[((0, 0, 1), 46), ((0, 0, -1), 237)])
for s in (-1, 1):
    m.line((s * 14, 12, 60), (s * 40, 60, 110), 255, "antenna")

m = model(20, "Moon Hopper", "a lander, a descent stage on three legs under a cabin with an "
          "antenna",
          attrs(4, 150, 60, 30, a5=6, a7=0, a8=0, a9=1, a27=2, a28=8, a29=7, a30=1, a31=4), 2)
m.solid([(0, 0, 44), (38, 0, -22), (-38, 0, -22), (0, 18, 0), (0, -28, 0)], WARM,
        "descent stage")
m.solid([(0, 22, -20), (18, 22, 10), (-18, 22, 10), (0, 52, -4)], PALE, "cabin",
        paint=lambda f, n: 45 if n[2] > 0 and n[1] > 0 else None)
for i, (top, foot) in enumerate((((19, 0, 11), (57, -55, 33)), ((0, 0, -22), (0, -55, -66)),
                                 ((-19, 0, 11), (-57, -55, 33)))):
    m.line(top, foot, 248, "legs" if i == 0 else "")
m.line((0, 54, -4), (0, 88, -4), 255, "antenna")

m = model(21, "Marker Buoy", "a navigation buoy, a box under a hipped roof with two antennas",
          attrs(0, 100, 30, 30, a5=0, a7=-1, a8=0, a9=0, a27=0, a28=0, a29=1, a30=0, a31=0), 2)
m.solid(box(-30, 30, -50, 20, -30, 30) + [(0, 50, 12), (0, 50, -12)], GOLD, "buoy",
        colours=[((1, 0, 0), 71), ((-1, 0, 0), 71), ((0, -1, 0), 237)],
        paint=lambda f, n: (49 if n[0] > 0 else 28) if n[1] > 0 and n[2] == 0 else None)
m.line((0, 50, 12), (0, 96, 20), 255, "antennas")
m.line((0, 50, -12), (0, 86, -28), 255)
for i in range(3):
    m.empty("unused" if i == 0 else "")

m = model(22, "Star Yacht", "a yacht, a keeled five-sided hull, a cabin and two stays",
          attrs(4, 150, 80, 40, a5=4, a7=0, a8=1, a9=1, a27=2, a28=10, a29=8, a30=1, a31=8), 1.6)
keel = [(-30, 10), (-24, -10), (0, -24), (24, -10), (30, 10)]
m.solid(ring_z(keel, -100) + ring_z(keel, 90), [237, 248, 242, 255], "hull",
        colours=[((0, 1, 0), 46), ((0, 0, -1), 39)])
m.solid(box(-16, 16, 12, 32, -50, 10), GOLD, "cabin", colours=[((0, 0, 1), 45)])
for s in (-1, 1):
    m.line((0, 70, -60), (s * 30, 10, 90), 255, "stays" if s < 0 else "")

m = model(23, "Drill Drone", "a mining drone, a wedge chassis pushing a pointed drill on two "
          "struts",
          attrs(0, 150, 60, 26, a5=0, a7=3, a8=0, a9=0, a27=3, a28=8, a29=5, a30=0, a31=0), 1.6)
m.solid([(x, y, z) for x in (-35, 35) for z, y in ((-60, -20), (-60, 30), (30, -20))], WARM,
        "chassis")
m.solid([(x, y, 40) for x in (-20, 20) for y in (-25, 15)] + [(0, -5, 120)], GREY, "drill")
for s in (-1, 1):
    m.line((s * 35, 30, -60), (s * 20, 15, 40), 248, "struts" if s < 0 else "")

m = model(24, "Orbital Hub", "a space station, a seven-sided drum with a docking tower, a "
          "solar array and two antennas",
          attrs(0, 250, 252, 28, a5=0, a7=0, a8=0, a9=0, a27=10, a28=0, a29=31, a30=8, a31=0))
m.solid(ring_z(heptagon(100), -30) + ring_z(heptagon(100), 30), GREY, "drum",
        colours=[((0, 0, 1), 248), ((0, 0, -1), 234)])
m.solid(box(-14, 14, -14, 14, 35, 100), GOLD, "docking tower", colours=[((0, 0, 1), 49)])
m.panel([(-190, -30, -50), (190, -30, -50), (190, 30, -50), (-190, 30, -50)], 46, 133,
        "solar array", (0, 0, 1))
for s in (-1, 1):
    m.line((s * 14, 14, 100), (s * 36, 50, 130), 255, "antennas" if s < 0 else "")

m = model(25, "Dart Racer", "a racer, a square body with a sloped nose and a spoiler",
          attrs(4, 100, 50, 40, a5=6, a7=0, a8=1, a9=1, a27=1, a28=8, a29=6, a30=0, a31=4), 1.5)
m.solid(box(-18, 18, -14, 14, -90, 20), RED, "body", colours=[((0, 0, -1), 39)])
m.solid([(x, y, z) for x in (-16, 16) for z, y in ((25, 14), (25, -14), (110, -14))], PALE,
        "nose", colours=[((0, 0, -1), 237)])
m.face([(-18, 14, -90), (18, 14, -90), (0, 44, -105)], 39, "spoiler", (0, 1, -1))
for p in ((-30, -20, -40), (30, -20, -40), (-30, -20, 0), (30, -20, 0)):
    m.spare(p)

m = model(26, "Colony Barge", "a colony ship, a long seven-sided drum with a bridge and two "
          "keels",
          attrs(4, 100, 252, 10, a5=0, a7=3, a8=0, a9=1, a27=9, a28=15, a29=28, a30=7, a31=132))
m.solid(ring_z(heptagon(60), -120) + ring_z(heptagon(60), 120), GREY, "drum",
        colours=[((0, 0, 1), 45), ((0, 0, -1), 39)])
m.solid(box(-20, 20, 64, 90, 40, 90), GOLD, "bridge", colours=[((0, 0, 1), 45)])
for s in (-1, 1):
    m.face([(s * 26, -54, -120), (s * 26, -54, 120), (s * 45, -92, -110)], 71,
           "keels" if s < 0 else "", (s, 0, 0))

m = model(27, "Signal Lantern", "a signal beacon, an eight-sided lamp on a pyramid stand",
          attrs(0, 150, 24, 20, a5=0, a7=-1, a8=0, a9=0, a27=0, a28=0, a29=2, a30=0, a31=0), 2)
m.solid([(28, 40, 0), (-28, 40, 0), (0, 40, 28), (0, 40, -28), (0, 75, 0), (0, 5, 0)],
        [49, 39, 37, 255], "lamp")
m.solid([(x, -50, z) for x in (-35, 35) for z in (-35, 35)] + [(0, -5, 0)], GREY, "stand")

m = model(28, "Cargo Rocket", "a cargo rocket, a six-sided body with a pointed red nose",
          attrs(5, 150, 90, 24, a5=15, a7=11, a8=0, a9=3, a10=0, a27=5, a28=15, a29=11, a30=2,
                a31=0), 1.3)
m.solid(ring_z(HEXAGON, -120, 12) + ring_z(HEXAGON, 60, 12) + [(0, 0, 130)], PALE, "body",
        paint=lambda f, n: 49 if (0, 0, 130) in f else (39 if n[2] < 0 else None))

m = model(29, "Ore Tanker", "an ore tanker, a five-sided barrel of two sections",
          attrs(4, 150, 220, 14, a5=0, a7=3, a8=0, a9=1, a27=8, a28=15, a29=24, a30=5, a31=132))
m.solid(ring_z(PENTAGON, -140, 6) + ring_z(PENTAGON, 0, 9) + ring_z(PENTAGON, 130, 5), GREEN,
        "barrel", colours=[((0, 0, -1), 39), ((0, 0, 1), 45)])

m = model(30, "Gunship", "a gunship, a five-sided hull with a bridge and a belly fin",
          attrs(4, 150, 180, 30, a5=35, a7=10, a8=1, a9=1, a27=7, a28=12, a29=22, a30=5, a31=8),
          1.6)
m.solid(ring_z(PENTAGON, -100, 4) + ring_z(PENTAGON, 80, 4), BLUE, "hull",
        colours=[((0, 0, -1), 39)])
m.solid([(x, y, z) for x in (-18, 18) for z, y in ((-60, 44), (-60, 70), (0, 44))], PALE,
        "bridge", paint=lambda f, n: 45 if n[2] > 0 else None)
m.face([(0, -36, -90), (0, -36, -30), (0, -80, -100)], 49, "belly fin", (1, 0, 0))

m = model(31, "Twin Hull Racer", "a racer, two slim hulls joined by a wing and two struts",
          attrs(4, 150, 80, 39, a5=10, a7=0, a8=1, a9=1, a27=2, a28=8, a29=10, a30=1, a31=4), 1.6)
for s in (-1, 1):
    m.solid([(s * 60 + x, y, -90) for x in (-14, 14) for y in (-12, 12)]
            + [(s * 60 + x, y, 80) for x in (-8, 8) for y in (-8, 8)], RED, "hull",
            colours=[((0, 0, -1), 39), ((0, 0, 1), 45)])
m.panel([(-47, 0, -60), (47, 0, -60), (47, 0, 20), (-47, 0, 20)], 248, 234, "wing", (0, 1, 0))
m.line((-52, 8, 80), (52, 8, 80), 248, "struts")
m.line((-46, 12, -90), (46, 12, -90), 248)

m = model(32, "Arrowhead", "a fighter, a flat five-sided arrowhead with bevelled edges",
          attrs(4, 100, 70, 30, a5=16, a7=10, a8=1, a9=1, a27=4, a28=10, a29=15, a30=2, a31=4))
m.solid([(x, -14, z) for x, z in ((0, 160), (70, 15), (110, -100), (-110, -100), (-70, 15))]
        + [(x, 14, z) for x, z in ((0, 96), (42, 9), (66, -60), (-66, -60), (-42, 9))], GREEN,
        "body", colours=[((0, 0, -1), 39)])

# ---------------------------------------------------------------------------------------
# The table every row must meet: points, polygons, selectable, max_speed, two-corner
# polygons, largest corner count (0: any; negative: every polygon has that many), empty
# polygons at the end, points that belong to no polygon.
# ---------------------------------------------------------------------------------------

TABLE = {
    1: (17, 15, 250, 0, 0, 4, 0, ()), 2: (25, 13, 250, 0, 0, 5, 0, ()),
    3: (19, 18, 40, 50, 1, 4, 0, ()), 4: (13, 14, 40, 0, 6, 3, 0, ()),
    5: (5, 4, 30, 8, 0, -3, 0, ()), 6: (5, 2, 50, 16, 0, -4, 0, ()),
    7: (11, 7, 75, 15, 0, 5, 0, ()), 8: (8, 10, 100, 30, 0, -3, 0, ()),
    9: (10, 17, 60, 30, 0, 0, 3, ()), 10: (5, 4, 60, 10, 0, -3, 0, ()),
    11: (10, 14, 150, 30, 0, -3, 0, ()), 12: (20, 16, 100, 8, 0, 4, 0, ()),
    13: (11, 8, 150, 23, 0, 6, 0, ()), 14: (19, 14, 75, 24, 0, 6, 0, ()),
    15: (18, 12, 150, 36, 0, 6, 0, (17,)), 16: (16, 10, 100, 32, 0, 4, 0, ()),
    17: (11, 8, 100, 37, 0, 4, 0, ()), 18: (26, 11, 125, 30, 0, 4, 0, ()),
    19: (15, 12, 150, 25, 2, 4, 0, ()), 20: (18, 14, 150, 30, 4, 3, 0, ()),
    21: (13, 14, 100, 30, 2, 0, 3, ()), 22: (20, 15, 150, 40, 2, 5, 0, ()),
    23: (12, 12, 150, 26, 2, 4, 0, ()), 24: (29, 19, 250, 28, 2, 7, 0, ()),
    25: (20, 12, 100, 40, 0, 4, 0, (16, 17, 18, 19)), 26: (25, 17, 100, 10, 0, 7, 0, ()),
    27: (12, 13, 150, 20, 0, 4, 0, ()), 28: (14, 13, 150, 24, 0, 6, 0, ()),
    29: (16, 12, 150, 14, 0, 5, 0, ()), 30: (20, 13, 150, 30, 0, 5, 0, ()),
    31: (21, 16, 150, 39, 2, 4, 0, ()), 32: (11, 7, 100, 30, 0, 5, 0, ()),
}


def check(m):
    points, polygons, selectable, max_speed, lines, largest, empties, spare = TABLE[m.number]
    problems = []

    def want(what, got, expected):
        if got != expected:
            problems.append("%s %s, wanted %s" % (what, got, expected))

    want("points", len(m.points), points)
    want("polygons", len(m.polygons), polygons)
    want("selectable", m.attributes[1], selectable)
    want("max_speed", m.attributes[4], max_speed)
    counts = [len(c) for _, c, _ in m.polygons]
    want("two-corner polygons", counts.count(2), lines)
    if largest > 0:
        want("largest corner count", max(counts), largest)
    if largest < 0:
        want("corner counts", set(counts), {-largest})
    want("empty polygons", counts.count(0), empties)
    used = {c for _, cs, _ in m.polygons for c in cs}
    want("unused points", tuple(sorted(set(range(1, len(m.points))) - used)), spare)
    for colour, cs, _ in m.polygons:
        if colour not in NAMED or (colour == 0) != (not cs):
            problems.append("colour %d" % colour)
        if len(cs) > 8:
            problems.append("polygon of %d corners" % len(cs))
    if problems:
        sys.exit("model %d %s: %s" % (m.number, m.name, "; ".join(problems)))


# ---------------------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------------------


def emit(out):
    w = out.write
    w("// Generated by tools/model_shapes.py: change the script, not this file, and run\n")
    w("//   python3 tools/model_shapes.py > src/model/builtin_models.cpp\n")
    w("// A hand edit would vanish at the next run; the test builtin_models_generated catches it.\n")
    w("//\n")
    w("// The 32 built-in models: their points, polygons and attributes, and model_table.\n")
    w("// Closed solids are wound outwards: for corners P1, P2, P3, (P2 - P1) x (P3 - P1) points\n")
    w("// out of the solid, so the back-face test shows their outside from every side.\n\n")
    w('#include "model/model.h"\n\n')
    w("// One row per point and per polygon, numbered as the viewer and the model files number\n")
    w("// them.\n")
    w("// clang-format off\n\n")
    w("// Attributes other than selectable (1) and max_speed (4) are carried with each record;\n")
    w("// nothing in the viewer reads them.\n")
    for m in MODELS:
        n = m.number
        size = "MODEL_LOADED_CAPACITY" if n == 1 else str(len(m.points))
        psize = "MODEL_LOADED_CAPACITY" if n == 1 else str(len(m.polygons))
        w("\n" + textwrap.fill("%d %s: %s." % (n, m.name, m.about), 97, initial_indent="// ",
                              subsequent_indent="// ") + "\n")
        if n == 1:
            w("// Its tables have room for a model read from a file; the rest starts zeroed.\n")
        w("static ModelPoint points_%02d[%s] = {\n" % (n, size))
        for i, (x, y, z) in enumerate(m.points):
            row = "    {%d, %d, %d}," % (x, y, z)
            w("%-24s// %d\n" % (row, i))
        w("};\n")
        w("static ModelPolygon polygons_%02d[%s] = {\n" % (n, psize))
        for number, (colour, corners, label) in enumerate(m.polygons, 1):
            row = "    {%d, {%s}}," % (colour, ", ".join(str(c) for c in corners))
            w(("%-36s// %d %s" % (row, number, label)).rstrip() + "\n")
        w("};\n")
        w("static Model model_%02d = {\n" % n)
        w('    "%s",\n' % m.name)
        a = [str(v) for v in m.attributes]
        w("    {%s,\n     %s},\n" % (", ".join(a[:16]), ", ".join(a[16:])))
        w("    %d, points_%02d, %d, polygons_%02d};\n" % (len(m.points), n, len(m.polygons), n))
    w("\n// ----------------------------------------------------------------------------------------\n")
    w("// Globals\n")
    w("// ----------------------------------------------------------------------------------------\n")
    w("Model* model_table[MODEL_TABLE_SIZE] = {\n")
    for row in range(0, 32, 8):
        w("    %s\n" % " ".join("&model_%02d," % (k + 1) for k in range(row, row + 8)))
    w("    nullptr, nullptr, nullptr,\n};\n")
    w("// clang-format on\n")


def check_file(path):
    """0 when the file at path is what emit prints, byte for byte; else 1, naming the first
    line that differs."""
    made = io.StringIO()
    emit(made)
    expected = made.getvalue().encode()
    with open(path, "rb") as f:
        actual = f.read()
    if actual == expected:
        return 0
    want, have = expected.split(b"\n"), actual.split(b"\n")
    line = next((i for i, (a, b) in enumerate(zip(want, have)) if a != b),
                min(len(want), len(have)))
    sys.stderr.write("%s differs from the output of tools/model_shapes.py from line %d on;\n"
                     "run: python3 tools/model_shapes.py > %s\n" % (path, line + 1, path))
    return 1


if __name__ == "__main__":
    MODELS.sort(key=lambda m: m.number)
    assert [m.number for m in MODELS] == list(range(1, 33))
    for m in MODELS:
        check(m)
    names = [m.name for m in MODELS]
    assert len(set(names)) == 32 and all(3 <= len(s) <= 22 for s in names)
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        sys.exit(check_file(sys.argv[2]))
    emit(sys.stdout)
