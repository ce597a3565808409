// The import, stage by stage, on a generated mesh written as a binary glTF: the time of each
// stage and the peak memory of the process after it. One size per run, so that the peak of a
// big mesh does not hide that of a small one:
//   import_stages TRIANGLES SCRATCH_DIR     e.g. import_stages 200000 /tmp
// Prints one line a stage: "stage ms peak_MiB child_MiB" (the peaks so far of this process
// and of the import library's own), then the whole of convert's fitting.

#include <sys/resource.h>  // Required for: getrusage, the peak resident memory

#include <chrono>
#include <cmath>  // Required for: std::sin, std::cos
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // Required for: std::atoi
#include <string>
#include <vector>

#include "import.h"

// The peak resident memory of this process, or of the largest child it waited for: the import
// library reads in korvane_import.
static double stages_peak_mib(int who) {
  rusage usage = {};
  getrusage(who, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// A sphere of about triangles triangles with a bumpy surface, so that no two neighbours share a
// plane and the simplifier has real work; red above the equator, blue below.
static void stages_sphere(int triangles, std::vector<float>* points, std::vector<uint32_t>* red,
                          std::vector<uint32_t>* blue) {
  const int rings = (int)std::sqrt(triangles / 2.0) + 2;
  const int segments = rings;
  for (int r = 0; r <= rings; r++) {
    const double theta = M_PI * r / rings;
    for (int s = 0; s < segments; s++) {
      const double phi = 2 * M_PI * s / segments;
      const double bump = 1 + 0.03 * std::sin(7 * phi) * std::sin(5 * theta);
      points->push_back((float)(100 * bump * std::sin(theta) * std::cos(phi)));
      points->push_back((float)(100 * bump * std::cos(theta)));
      points->push_back((float)(100 * bump * std::sin(theta) * std::sin(phi)));
    }
  }
  for (int r = 0; r < rings; r++) {
    std::vector<uint32_t>* part = r < rings / 2 ? red : blue;
    for (int s = 0; s < segments; s++) {
      const uint32_t a = (uint32_t)(r * segments + s);
      const uint32_t b = (uint32_t)(r * segments + (s + 1) % segments);
      const uint32_t c = a + (uint32_t)segments, d = b + (uint32_t)segments;
      // Counter-clockwise seen from outside, as the format wants its front faces.
      if (r > 0) part->insert(part->end(), {a, b, c});
      if (r < rings - 1) part->insert(part->end(), {b, d, c});
    }
  }
}

static void stages_append(std::string* out, const void* data, size_t size) {
  out->append((const char*)data, size);
}

// A binary glTF: one mesh of two primitives, red and blue, sharing the points.
static int stages_write_glb(const char* path, const std::vector<float>& points,
                            const std::vector<uint32_t>& red, const std::vector<uint32_t>& blue) {
  const size_t point_bytes = points.size() * 4, red_bytes = red.size() * 4;
  const size_t blue_bytes = blue.size() * 4;
  char json[2048];
  std::snprintf(json, sizeof json,
                "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
                "\"nodes\":[{\"mesh\":0,\"name\":\"Bumpy sphere\"}],\"meshes\":[{\"primitives\":["
                "{\"attributes\":{\"POSITION\":0},\"indices\":1,\"material\":0},"
                "{\"attributes\":{\"POSITION\":0},\"indices\":2,\"material\":1}]}],"
                "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,0,0,1]}},"
                "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,0,1,1]}}],"
                "\"buffers\":[{\"byteLength\":%zu}],\"bufferViews\":["
                "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":%zu},"
                "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu},"
                "{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu}],\"accessors\":["
                "{\"bufferView\":0,\"componentType\":5126,\"count\":%zu,\"type\":\"VEC3\","
                "\"min\":[-110,-110,-110],\"max\":[110,110,110]},"
                "{\"bufferView\":1,\"componentType\":5125,\"count\":%zu,\"type\":\"SCALAR\"},"
                "{\"bufferView\":2,\"componentType\":5125,\"count\":%zu,\"type\":\"SCALAR\"}]}",
                point_bytes + red_bytes + blue_bytes, point_bytes, point_bytes, red_bytes,
                point_bytes + red_bytes, blue_bytes, points.size() / 3, red.size(), blue.size());
  std::string json_chunk = json;
  while (json_chunk.size() % 4 != 0) json_chunk += ' ';
  const uint32_t json_size = (uint32_t)json_chunk.size();
  const uint32_t bin_size = (uint32_t)(point_bytes + red_bytes + blue_bytes);
  const uint32_t total = 12 + 8 + json_size + 8 + bin_size;
  std::string out;
  const uint32_t header[3] = {0x46546C67u, 2, total};  // "glTF", version 2
  stages_append(&out, header, sizeof header);
  const uint32_t json_head[2] = {json_size, 0x4E4F534Au};  // "JSON"
  stages_append(&out, json_head, sizeof json_head);
  out += json_chunk;
  const uint32_t bin_head[2] = {bin_size, 0x004E4942u};  // "BIN"
  stages_append(&out, bin_head, sizeof bin_head);
  stages_append(&out, points.data(), point_bytes);
  stages_append(&out, red.data(), red_bytes);
  stages_append(&out, blue.data(), blue_bytes);
  FILE* file = std::fopen(path, "wb");
  if (!file) return -1;
  const int written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && written ? 0 : -1;
}

using stages_clock = std::chrono::steady_clock;

static double stages_report(const char* stage, stages_clock::time_point start) {
  const double ms = std::chrono::duration<double, std::milli>(stages_clock::now() - start).count();
  std::printf("%-10s %9.1f %8.1f %9.1f\n", stage, ms, stages_peak_mib(RUSAGE_SELF),
              stages_peak_mib(RUSAGE_CHILDREN));
  return ms;
}

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 100) {
    std::fprintf(stderr, "usage: import_stages TRIANGLES SCRATCH_DIR\n");
    return 2;
  }
  const int triangles = std::atoi(argv[1]);
  import_program = KORVANE_IMPORT_EXE;
  const std::string path = std::string(argv[2]) + "/bumpy_" + argv[1] + ".glb";
  {
    std::vector<float> points;
    std::vector<uint32_t> red, blue;
    stages_sphere(triangles, &points, &red, &blue);
    if (stages_write_glb(path.c_str(), points, red, blue) != 0) {
      std::fprintf(stderr, "import_stages: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  std::printf("# %s\n%-10s %9s %8s %9s\n", path.c_str(), "stage", "ms", "peak_MiB", "child_MiB");
  const ImportOptions options = {};
  char why[IMPORT_WHY_SIZE];
  ImportMesh mesh;

  auto start = stages_clock::now();
  if (import_read(path.c_str(), &options, &mesh, why) != 0) {
    std::fprintf(stderr, "import_stages: %s\n", why);
    return 1;
  }
  double total = stages_report("read", start);
  std::printf("# %d points, %d triangles read\n", mesh.source_points, mesh.source_triangles);
  start = stages_clock::now();
  import_weld(&mesh);
  total += stages_report("weld", start);
  const ImportMesh welded = mesh;

  // The stages one by one, as import_fit runs them once at its final target.
  ImportMesh simplified;
  start = stages_clock::now();
  import_simplify(&welded, IMPORT_MAX_POLYGONS, 1.0, &simplified);
  stages_report("simplify", start);
  std::vector<int> entries;
  start = stages_clock::now();
  import_colour(&simplified, &options, &entries);
  stages_report("colour", start);
  start = stages_clock::now();
  import_join(&simplified, entries);
  stages_report("join", start);

  // What convert does after the weld: the search for the largest model within the limits.
  mesh = welded;
  start = stages_clock::now();
  if (import_fit(&mesh, &options, why) != 0) {
    std::fprintf(stderr, "import_stages: %s\n", why);
    return 1;
  }
  total += stages_report("fit", start);
  std::printf("# %zu points, %zu polygons; read + weld + fit %.1f ms\n", mesh.points.size(),
              mesh.polygons.size(), total);
  return 0;
}
