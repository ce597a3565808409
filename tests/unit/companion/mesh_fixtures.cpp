// Generated meshes and the silhouette comparison for the import's fitting tests.

#include "mesh_fixtures.h"

#include <algorithm>  // Required for: std::min, std::max
#include <cmath>      // Required for: std::sin, std::cos, std::floor, std::ceil
#include <map>        // Required for: the lattice points of a voxel surface
#include <set>        // Required for: the cells of a voxel shape

// Generates closed test meshes and scores how well a fitted mesh's outline matches its source's.
// mesh_sphere and mesh_voxels build ImportMesh values with outward-wound triangles and record
// their own point and triangle counts. mesh_silhouette_overlap projects both meshes along each
// axis onto a 96 x 96 grid framed by the source's box. It rasterises each mesh's triangles through
// silhouette_fill, fanning polygons first when a mesh has them, and averages the three
// intersection-over-union scores.
ImportMesh mesh_sphere(int slices, int stacks, double radius, ImportColour colour) {
  ImportMesh mesh{};
  // Index 0 is the top pole, then come stacks - 1 rings of slices points from top to bottom, then
  // the bottom pole; slices 4 and stacks 3 give 1 + 8 + 1 = 10 points.
  mesh.points.push_back({0, radius, 0});
  for (int j = 1; j < stacks; j++) {
    const double polar = M_PI * j / stacks;
    for (int i = 0; i < slices; i++) {
      const double around = 2 * M_PI * i / slices;
      mesh.points.push_back({radius * std::sin(polar) * std::cos(around), radius * std::cos(polar),
                             radius * std::sin(polar) * std::sin(around)});
    }
  }
  mesh.points.push_back({0, -radius, 0});
  const int bottom = (int)mesh.points.size() - 1;
  // Gives ring j's point i, with i wrapped so that i + 1 == slices closes the ring on its first
  // point. j runs from 1 to stacks - 1, so stacks must be at least 2 for the pole fans to find a
  // ring.
  auto ring = [&](int j, int i) { return 1 + (j - 1) * slices + (i % slices); };
  auto add = [&](int a, int b, int c) {
    // Outward: the normal points away from the centre, as the viewer's back-face test wants.
    const Vector3 &p = mesh.points[a], &q = mesh.points[b], &r = mesh.points[c];
    const Vector3 u{q.x - p.x, q.y - p.y, q.z - p.z}, v{r.x - p.x, r.y - p.y, r.z - p.z};
    const Vector3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    // n · (p + q + r) tests n against three times the centroid; when it is below zero the normal
    // faces the centre, and swapping b and c reverses it.
    if (n.x * (p.x + q.x + r.x) + n.y * (p.y + q.y + r.y) + n.z * (p.z + q.z + r.z) < 0)
      std::swap(b, c);
    mesh.triangles.push_back(ImportTriangle{{a, b, c}, colour});
  };
  for (int i = 0; i < slices; i++) add(0, ring(1, i), ring(1, i + 1));
  for (int j = 1; j + 1 < stacks; j++) {
    for (int i = 0; i < slices; i++) {
      add(ring(j, i), ring(j + 1, i), ring(j + 1, i + 1));
      add(ring(j, i), ring(j + 1, i + 1), ring(j, i + 1));
    }
  }
  // With slices 4 and stacks 3, the three loops add 4 + 8 + 4 = 16 triangles, which is 2 * slices
  // * (stacks - 1).
  for (int i = 0; i < slices; i++) add(bottom, ring(stacks - 1, i + 1), ring(stacks - 1, i));
  mesh.source_points = (int)mesh.points.size();
  mesh.source_triangles = (int)mesh.triangles.size();
  return mesh;
}

ImportMesh mesh_voxels(const std::vector<std::array<int, 3>>& cells, int subdivisions) {
  ImportMesh mesh{};
  // The set serves only the neighbour lookups; a cell listed twice in cells still has its faces
  // emitted twice.
  const std::set<std::array<int, 3>> filled(cells.begin(), cells.end());
  std::map<std::array<int, 3>, int> lattice;  // lattice point in 1/subdivisions -> point
  // Returns the index of a lattice point and adds the point on first sight, so squares on
  // neighbouring faces and cells share corner indices.
  auto point = [&](std::array<int, 3> at) {
    auto found = lattice.emplace(at, (int)mesh.points.size());
    if (found.second) {
      mesh.points.push_back({(double)at[0] / subdivisions, (double)at[1] / subdivisions,
                             (double)at[2] / subdivisions});
    }
    return found.first->second;
  };
  const int n = subdivisions;
  for (const std::array<int, 3>& cell : cells) {
    for (int axis = 0; axis < 3; axis++) {
      for (int sign = -1; sign <= 1; sign += 2) {
        std::array<int, 3> next = cell;
        next[axis] += sign;
        // A face between two filled cells is interior and is skipped, leaving only the outer
        // surface.
        if (filled.count(next)) continue;
        // u x v = the outward normal: (axis+1, axis+2) for +, swapped for -.
        const int u = sign > 0 ? (axis + 1) % 3 : (axis + 2) % 3;
        const int v = sign > 0 ? (axis + 2) % 3 : (axis + 1) % 3;
        // This is the cell's corner in lattice units, and the + face sits n further along axis.
        // For cell {0,0,0}, n = 2 and +x, base is (2,0,0) with u = y and v = z, and four squares
        // give eight triangles; the whole cube gives 48 triangles on 26 points.
        std::array<int, 3> base{cell[0] * n, cell[1] * n, cell[2] * n};
        if (sign > 0) base[axis] += n;
        for (int a = 0; a < n; a++) {
          for (int b = 0; b < n; b++) {
            auto at = [&](int da, int db) {
              std::array<int, 3> p = base;
              p[u] += a + da;
              p[v] += b + db;
              return point(p);
            };
            const int p00 = at(0, 0), p10 = at(1, 0), p11 = at(1, 1), p01 = at(0, 1);
            mesh.triangles.push_back(ImportTriangle{{p00, p10, p11}, {1, 1, 1}});
            mesh.triangles.push_back(ImportTriangle{{p00, p11, p01}, {1, 1, 1}});
          }
        }
      }
    }
  }
  mesh.source_points = (int)mesh.points.size();
  mesh.source_triangles = (int)mesh.triangles.size();
  return mesh;
}

constexpr int SILHOUETTE_GRID = 96;  // cells along each side of a view

// A point projected into grid units, where whole numbers are cell edges.
struct Flat {
  double x, y;
};

// Marks the grid cells whose middles lie in the triangle a b c (either winding).
static void silhouette_fill(std::vector<char>& grid, Flat a, Flat b, Flat c) {
  // Twice the signed area. It divides the weights below, so a degenerate triangle returns before
  // any division by zero, and its sign makes the weights positive inside for either winding.
  const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (area == 0) return;
  // Clamps the triangle's box to the grid, so corners off the grid only shorten the scan.
  const int x0 = std::max(0, (int)std::floor(std::min({a.x, b.x, c.x})));
  const int x1 = std::min(SILHOUETTE_GRID - 1, (int)std::ceil(std::max({a.x, b.x, c.x})));
  const int y0 = std::max(0, (int)std::floor(std::min({a.y, b.y, c.y})));
  const int y1 = std::min(SILHOUETTE_GRID - 1, (int)std::ceil(std::max({a.y, b.y, c.y})));
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      // Example: a (0,0), b (2,0), c (0,2) has area 4, and cell (0,0)'s middle (0.5,0.5) gets w0
      // 0.5, w1 0.25 and w2 0.25, all non-negative, so the cell is marked.
      const Flat p{x + 0.5, y + 0.5};
      const double w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
      const double w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
      const double w2 = 1 - w0 - w1;
      if (w0 >= 0 && w1 >= 0 && w2 >= 0) grid[y * SILHOUETTE_GRID + x] = 1;
    }
  }
}

// The triangles of mesh: its polygons fanned when it has any, else its triangles.
static std::vector<std::array<int, 3>> silhouette_triangles(const ImportMesh& mesh) {
  std::vector<std::array<int, 3>> out;
  // Fans from corner 0, so a polygon of 5 corners gives (0,1,2), (0,2,3) and (0,3,4); one with
  // fewer than 3 corners gives nothing.
  for (const ImportPolygon& polygon : mesh.polygons)
    for (int k = 2; k < polygon.corner_count; k++)
      out.push_back({polygon.corner[0], polygon.corner[k - 1], polygon.corner[k]});
  // Triangles count only when there are no polygons, so a mesh with both contributes its polygons
  // alone.
  if (mesh.polygons.empty())
    for (const ImportTriangle& t : mesh.triangles)
      out.push_back({t.corner[0], t.corner[1], t.corner[2]});
  return out;
}

double mesh_silhouette_overlap(const ImportMesh& source, const ImportMesh& result) {
  // Both meshes are framed by the source's box alone, and parts of result beyond the frame fall
  // off the grid and are dropped by silhouette_fill's clamp. source must have at least one point.
  Vector3 low = source.points[0], high = low;
  for (const Vector3& p : source.points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  // The largest extent plus 10% becomes the square frame that scale spreads over the 96 cells.
  // With the 5% margin added before scaling, an extent of 10 maps 0 to 4.8 and 10 to about 92.1.
  const double size = std::max({high.x - low.x, high.y - low.y, high.z - low.z}) * 1.1;
  const double scale = SILHOUETTE_GRID / size;
  double total = 0;
  for (int view = 0; view < 3; view++) {
    std::vector<char> grids[2];
    const ImportMesh* meshes[2] = {&source, &result};
    for (int m = 0; m < 2; m++) {
      grids[m].assign(SILHOUETTE_GRID * SILHOUETTE_GRID, 0);
      auto flat = [&](int index) {
        const Vector3& p = meshes[m]->points[index];
        const double c[3] = {p.x - low.x, p.y - low.y, p.z - low.z};
        const double margin = size * 0.05;
        // View 0 looks along x and keeps (y, z), view 1 keeps (z, x), and view 2 keeps (x, y).
        return Flat{(c[(view + 1) % 3] + margin) * scale, (c[(view + 2) % 3] + margin) * scale};
      };
      for (const std::array<int, 3>& t : silhouette_triangles(*meshes[m]))
        silhouette_fill(grids[m], flat(t[0]), flat(t[1]), flat(t[2]));
    }
    int both = 0, either = 0;
    for (int i = 0; i < SILHOUETTE_GRID * SILHOUETTE_GRID; i++) {
      both += grids[0][i] && grids[1][i];
      either += grids[0][i] || grids[1][i];
    }
    // A view where neither mesh covers any cell counts as full agreement, 1.
    total += either ? (double)both / either : 1;
  }
  return total / 3;
}
