// Models wound inside out: some exporters (STL files above all) write every face the wrong way
// round, and the viewer, which draws only the faces that turn their front to it, would show
// such a model's inside. A closed mesh tells which way is out by the sign of its volume.

#include <algorithm>  // Required for: std::sort, std::binary_search
#include <cstdint>    // Required for: uint64_t, an edge as one sortable number
#include <utility>    // Required for: std::swap
#include <vector>

#include "import.h"

static uint64_t outward_edge(int from, int to) {
  return (uint64_t)(uint32_t)from << 32 | (uint32_t)to;
}

// Whether every edge runs once each way: a closed surface, wound alike all over. Only there
// does the sign of the volume say which side is out.
static int outward_closed(const ImportMesh* mesh) {
  std::vector<uint64_t> edges;
  edges.reserve(mesh->triangles.size() * 3);
  for (const ImportTriangle& t : mesh->triangles) {
    for (int k = 0; k < 3; k++) edges.push_back(outward_edge(t.corner[k], t.corner[(k + 1) % 3]));
  }
  std::sort(edges.begin(), edges.end());
  for (size_t i = 0; i < edges.size(); i++) {
    if (i + 1 < edges.size() && edges[i + 1] == edges[i]) return 0;  // an edge twice one way
    const uint64_t back = edges[i] << 32 | edges[i] >> 32;
    if (!std::binary_search(edges.begin(), edges.end(), back)) return 0;
  }
  return !edges.empty();
}

int import_turn_outward(ImportMesh* mesh) {
  if (!outward_closed(mesh)) return 0;
  // Six times the volume, by the divergence theorem: each face with the origin a tetrahedron.
  double volume = 0;
  for (const ImportTriangle& t : mesh->triangles) {
    const Vector3& a = mesh->points[t.corner[0]];
    const Vector3& b = mesh->points[t.corner[1]];
    const Vector3& c = mesh->points[t.corner[2]];
    volume += a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) +
              a.z * (b.x * c.y - b.y * c.x);
  }
  if (!(volume < 0)) return 0;
  for (ImportTriangle& t : mesh->triangles) std::swap(t.corner[1], t.corner[2]);
  return 1;
}
