// Shared by the import's tests: one small L-shaped model written in several formats, other
// small files of each format the tests read, and measures of a mesh that was read.
#pragma once

#include <string>
#include <vector>

#include "import.h"

// Writes bytes as they stand to path.
void write_bytes(const std::string& path, const std::string& bytes);
// The whole file at path, or "" when there is none.
std::string read_bytes(const std::string& path);
// A fixture's path under tests/fixtures/import.
std::string import_fixture(const char* name);

Vector3 sub(Vector3 a, Vector3 b);
Vector3 cross(Vector3 a, Vector3 b);
// Six times the signed volume the triangles enclose: positive when their fronts face out.
double signed_volume(const ImportMesh& mesh);

struct Box {
  Vector3 low, high;
};
// The mesh's bounding box; the mesh has a point.
Box bounds(const ImportMesh& mesh);

struct Triangle3 {
  Vector3 corner[3];
};

// An L-shaped prism: long arm along +x (0 to 4), short arm up (0 to 3), from the back
// (toward 0) to the front (toward 1), triangles counter-clockwise seen from outside, in the
// right-handed frame (x right, up, toward the front camera).
std::vector<Triangle3> l_prism();
// (x, up, toward) as a z-up file has it: y runs away from the front camera.
Vector3 z_up(Vector3 p);
// (x, up, toward) as an x-up file has it: x up, z toward the camera, so y runs left.
Vector3 x_up(Vector3 p);
// (x, up, toward) as a y-up file has it.
Vector3 same(Vector3 p);

// The triangles as a Wavefront OBJ text, turned by turn (y up: same), each with its own
// three vertices.
std::string obj_of(const std::vector<Triangle3>& triangles, Vector3 (*turn)(Vector3) = same);
// As a binary STL, turned by turn, its header beginning with "solid".
std::string stl_binary_of(const std::vector<Triangle3>& triangles, Vector3 (*turn)(Vector3));
// As a COLLADA file that says <up_axis>Z_UP</up_axis>.
std::string collada_z_up_of(const std::vector<Triangle3>& triangles);
// As a glTF under a node that scales x by -1.
std::string gltf_mirrored_of(const std::vector<Triangle3>& triangles);
// As an ASCII PLY.
std::string ply_of(const std::vector<Triangle3>& triangles);
// A 3DS file of one triangle.
std::string three_ds();
// A textured unit quad as glTF, its image and buffer in data URIs (see the test that reads it).
std::string textured_gltf();
std::string base64(const std::string& bytes);
