// The import tests' small models and measures (see import_test_support.h).

#include "import_test_support.h"

#include <stb/stb_image_write.h>  // Required for: the PNG of the textured fixture

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "headless.h"

// Builds the import tests' fixtures as bytes in memory and measures what a reader gives back.
// l_prism makes one L-shaped solid as loose triangles, and z_up, x_up or same turn each corner
// into the axis order of a file convention. The five writers ending in _of then serialise the
// triangles with each corner as its own vertex, so no two triangles share an index. base64 fills
// the glTF data URIs, png_append collects stb's PNG, and write_bytes puts any result on disk;
// signed_volume and bounds check the ImportMesh read back.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Reads through istreambuf_iterator, so the bytes come back as they stand; a path that cannot be
// opened gives an empty stream and so an empty string.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Prefixes "import/" to name before fixture_path resolves it.
std::string import_fixture(const char* name) {
  return fixture_path((std::string("import/") + name).c_str());
}

Vector3 sub(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
// The right-handed cross product: cross({1,0,0}, {0,1,0}) gives {0,0,1}.
Vector3 cross(Vector3 a, Vector3 b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Sums a · (b × c), the triple product of each triangle with the origin, which is six times that
// tetrahedron's signed volume; on a closed mesh the origin's place cancels out. For l_prism, an L
// of area 6 and depth 1 wound outward, the result is 36.
double signed_volume(const ImportMesh& mesh) {
  double volume = 0;
  for (const ImportTriangle& t : mesh.triangles) {
    const Vector3 a = mesh.points[t.corner[0]], b = mesh.points[t.corner[1]],
                  c = mesh.points[t.corner[2]];
    const Vector3 n = cross(b, c);
    volume += a.x * n.x + a.y * n.y + a.z * n.z;
  }
  return volume;
}

// Starts from the first point, so the mesh must have at least one point; an empty points vector is
// indexed out of range.
Box bounds(const ImportMesh& mesh) {
  Box box = {mesh.points[0], mesh.points[0]};
  for (const Vector3& p : mesh.points) {
    box.low =
        Vector3{std::fmin(box.low.x, p.x), std::fmin(box.low.y, p.y), std::fmin(box.low.z, p.z)};
    box.high =
        Vector3{std::fmax(box.high.x, p.x), std::fmax(box.high.y, p.y), std::fmax(box.high.z, p.z)};
  }
  return box;
}

// The profile runs counter-clockwise seen from +z (its shoelace sum is +12, area 6), and the wall
// order pf, pb, qb depends on that to face out. Six walls of two triangles and two cap rectangles
// of four triangles give 20 triangles.
std::vector<Triangle3> l_prism() {
  const double profile[6][2] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
  std::vector<Triangle3> out;
  // For the first edge, (0,0) to (4,0), the triangle (0,0,1) (0,0,0) (4,0,0) has normal (0,-4,0),
  // pointing away from the L.
  for (int i = 0; i < 6; ++i) {  // the walls, one quad an edge
    const double* p = profile[i];
    const double* q = profile[(i + 1) % 6];
    const Vector3 pf{p[0], p[1], 1}, pb{p[0], p[1], 0}, qf{q[0], q[1], 1}, qb{q[0], q[1], 0};
    out.push_back({{pf, pb, qb}});
    out.push_back({{pf, qb, qf}});
  }
  // Front caps at z = 1 keep a, b, c counter-clockwise seen from +z; the back copies at z = 0 swap
  // the last two corners so they face -z.
  const double rects[2][4] = {{0, 0, 4, 1}, {0, 1, 1, 3}};  // the caps as two rectangles
  for (const double* r : rects) {
    const Vector3 a{r[0], r[1], 1}, b{r[2], r[1], 1}, c{r[2], r[3], 1}, d{r[0], r[3], 1};
    out.push_back({{a, b, c}});
    out.push_back({{a, c, d}});
    const Vector3 a0{r[0], r[1], 0}, b0{r[2], r[1], 0}, c0{r[2], r[3], 0}, d0{r[0], r[3], 0};
    out.push_back({{a0, c0, b0}});
    out.push_back({{a0, d0, c0}});
  }
  return out;
}

// Maps (x, up, toward) to (x, -toward, up): the up point (0,1,0) becomes (0,0,1) and the toward
// point (0,0,1) becomes (0,-1,0).
Vector3 z_up(Vector3 p) { return Vector3{p.x, -p.z, p.y}; }
// Maps (x, up, toward) to (up, -x, toward): (0,1,0) becomes (1,0,0) and (1,0,0) becomes (0,-1,0).
Vector3 x_up(Vector3 p) { return Vector3{p.y, -p.x, p.z}; }
Vector3 same(Vector3 p) { return p; }

// Writes every corner as its own v line, then one f line per triangle with 1-based indices:
// triangle i names 3i+1, 3i+2 and 3i+3, so triangle 0 is "f 1 2 3". std::to_string prints six
// decimals, so coordinates are rounded at the millionth.
std::string obj_of(const std::vector<Triangle3>& triangles, Vector3 (*turn)(Vector3)) {
  std::string text;
  for (const Triangle3& t : triangles)
    for (const Vector3& corner : t.corner) {
      const Vector3 p = turn(corner);
      text +=
          "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
    }
  for (size_t i = 0; i < triangles.size(); ++i)
    text += "f " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " +
            std::to_string(3 * i + 3) + "\n";
  return text;
}

// Lays out an 80-byte header, a 32-bit triangle count, then 50 bytes per triangle, so 20 triangles
// make 84 + 1000 = 1084 bytes. The count and the floats are copied from memory, so they take the
// machine's byte order.
std::string stl_binary_of(const std::vector<Triangle3>& triangles, Vector3 (*turn)(Vector3)) {
  std::string bytes(80, ' ');
  bytes.replace(0, 5, "solid");  // the trap: a binary header that begins like the text form
  const uint32_t count = static_cast<uint32_t>(triangles.size());
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  for (const Triangle3& t : triangles) {
    // The braces zero all twelve floats; the first three, the facet normal, stay zero, and the
    // corners fill slots 3 to 11.
    float record[12] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const Vector3 p = turn(t.corner[k]);
      record[3 + 3 * k] = static_cast<float>(p.x);
      record[4 + 3 * k] = static_cast<float>(p.y);
      record[5 + 3 * k] = static_cast<float>(p.z);
    }
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    // The two-byte attribute field after each 48-byte record, left zero.
    bytes.append(2, '\0');
  }
  return bytes;
}

// Vertices go through z_up and are listed once per corner, so the <p> indices simply run 0, 1, 2
// and onward. float_array holds 9 numbers per triangle and the accessor holds 3 entries per
// triangle, matching the counts written next to them.
std::string collada_z_up_of(const std::vector<Triangle3>& triangles) {
  std::string floats, indices;
  for (size_t i = 0; i < triangles.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      const Vector3 p = z_up(triangles[i].corner[k]);
      floats += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " ";
      indices += std::to_string(3 * i + k) + " ";
    }
  const std::string n = std::to_string(triangles.size() * 3);
  return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
         "version=\"1.4.1\"><asset><up_axis>Z_UP</up_axis></asset><library_geometries>"
         "<geometry id=\"g\"><mesh><source id=\"p\"><float_array id=\"pa\" count=\"" +
         std::to_string(triangles.size() * 9) + "\">" + floats +
         "</float_array><technique_common><accessor source=\"#pa\" count=\"" + n +
         "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
         "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
         "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
         "<triangles count=\"" +
         std::to_string(triangles.size()) +
         "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" + indices +
         "</p></triangles></mesh></geometry></library_geometries><library_visual_scenes>"
         "<visual_scene id=\"s\"><node id=\"n\"><instance_geometry url=\"#g\"/></node>"
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/>"
         "</scene></COLLADA>\n";
}

// Encodes each group of three bytes as four digits of the standard alphabet and pads a short last
// group with '='. n bytes give 4 * ceil(n / 3) characters, so 36 bytes give 48 and an empty input
// gives an empty string.
std::string base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The group's first byte always exists because i < size; the next two are ORed in only when
    // present, so missing ones stay as zero bits.
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// A glTF of the triangles under a node that scales x by -1: a mirror the file itself makes,
// which turns the triangles' winding inside out unless the reader turns it back.
std::string gltf_mirrored_of(const std::vector<Triangle3>& triangles) {
  // Corners go in unturned (y up) as three native floats, 12 bytes each, so each triangle adds 36
  // bytes.
  std::string buffer;
  for (const Triangle3& t : triangles)
    for (const Vector3& p : t.corner) {
      const float xyz[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z)};
      buffer.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
    }
  const std::string n = std::to_string(buffer.size());
  // The buffer and its single view share byteLength n. The accessor's min and max are written as
  // the L prism's box rather than computed, so they fit only triangles within 0..4, 0..3 and 0..1.
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"children":[1]},{"mesh":0,"scale":[-1,1,1]}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
"buffers":[{"byteLength":)" +
         n + R"(,"uri":"data:application/octet-stream;base64,)" + base64(buffer) +
         R"("}],"bufferViews":[{"buffer":0,"byteLength":)" + n + R"(}],
"accessors":[{"bufferView":0,"componentType":5126,"count":)" +
         std::to_string(3 * triangles.size()) + R"(,"type":"VEC3","min":[0,0,0],"max":[4,3,1]}]})";
}

// The callback that stb's write-to-function call invokes for each piece of the PNG; context is the
// std::string passed in, which grows by size bytes.
void png_append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

// A unit quad textured upright with an 8 x 8 image of four quadrants: red top left, green
// top right, blue bottom left, white bottom right; the base colour factor halves green.
std::string textured_gltf() {
  // Row y = 0 is the top of the image, so y >= 4 is the bottom half: red (255,0,0) where neither
  // half applies, green (0,255,0) for right only, blue (0,0,255) for bottom only, white where
  // both.
  unsigned char image[8 * 8 * 3];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned char* p = image + (y * 8 + x) * 3;
      const bool right = x >= 4, bottom = y >= 4;
      p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
      p[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
      p[2] = bottom ? 255 : 0;
    }
  std::string png;
  // Rows are 8 * 3 = 24 bytes apart, matching the tightly packed RGB array.
  stbi_write_png_to_func(png_append, &png, 8, 8, 3, image, 8 * 3);
  // Positions (0,0,0) (1,0,0) (1,1,0) (0,1,0); texture v runs down the image in glTF.
  const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  // Corner (0,0,0) gets uv (0,1), the image's bottom left, and (1,1,0) gets (1,0), its top right,
  // so the picture lies upright on the quad.
  const float uvs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  // Positions (48 bytes), uvs (32) and indices (12) are packed back to back, which gives the
  // byteLength 92 and the view offsets 0, 48 and 80 in the JSON.
  std::string buffer(reinterpret_cast<const char*>(positions), sizeof positions);
  buffer.append(reinterpret_cast<const char*>(uvs), sizeof uvs);
  buffer.append(reinterpret_cast<const char*>(indices), sizeof indices);
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
"meshes":[{"name":"Tile","primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],
"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0},"baseColorFactor":[1,0.5,1,1]}}],
"textures":[{"source":0}],
"images":[{"uri":"data:image/png;base64,)" +
         base64(png) + R"("}],
"buffers":[{"byteLength":92,"uri":"data:application/octet-stream;base64,)" +
         base64(buffer) + R"("}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":32},
{"buffer":0,"byteOffset":80,"byteLength":12}],
"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
{"bufferView":1,"componentType":5126,"count":4,"type":"VEC2"},
{"bufferView":2,"componentType":5123,"count":6,"type":"SCALAR"}]})";
}

std::string three_ds() {  // the main chunk, an editor chunk, an object with one triangle
  // Each chunk is a 16-bit id, then a 32-bit length that counts its own six-byte head, so every
  // wrapper adds 6 to the body inside it; an empty body gives length 6. The id and length bytes
  // are copied from memory in the machine's order.
  auto chunk = [](uint16_t id, const std::string& body) {
    const uint32_t length = static_cast<uint32_t>(6 + body.size());
    std::string out(reinterpret_cast<const char*>(&id), 2);
    out.append(reinterpret_cast<const char*>(&length), 4);
    return out + body;
  };
  // count = 3 is the prefix of the three points in the vertices body; faces and points are written
  // as their in-memory bytes.
  const uint16_t count = 3, faces[5] = {1, 0, 1, 2, 0};
  const float points[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::string vertices = std::string(reinterpret_cast<const char*>(&count), 2) +
                               std::string(reinterpret_cast<const char*>(points), sizeof points);
  const std::string mesh =
      chunk(0x4110, vertices) +
      chunk(0x4120, std::string(reinterpret_cast<const char*>(faces), sizeof faces));
  // std::string("tri", 4) keeps the terminating null, so the object's name ends with a zero byte
  // just before its mesh chunk.
  return chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("tri", 4) + chunk(0x4100, mesh))));
}

// Unlike obj_of, corners are not turned and face indices start at 0: triangle i names 3i, 3i+1 and
// 3i+2.
std::string ply_of(const std::vector<Triangle3>& triangles) {
  std::string text =
      "ply\nformat ascii 1.0\nelement vertex " + std::to_string(3 * triangles.size()) +
      "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
      std::to_string(triangles.size()) + "\nproperty list uchar int vertex_indices\nend_header\n";
  for (const Triangle3& t : triangles)
    for (const Vector3& p : t.corner)
      text += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
  for (size_t i = 0; i < triangles.size(); ++i)
    text += "3 " + std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " +
            std::to_string(3 * i + 2) + "\n";
  return text;
}
