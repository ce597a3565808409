// The import's weld: points at one position become one point, triangles that lose their area
// or repeat another go, and so do the points no triangle uses.

#include <algorithm>  // Required for: std::sort, std::lower_bound, std::min
#include <array>      // Required for: a triangle's corners as a sortable key
#include <cmath>      // Required for: std::isfinite, std::floor, std::sqrt
#include <cstdint>    // Required for: int64_t, uint64_t
#include <utility>    // Required for: std::pair, a grid cell and its point

#include "import.h"

constexpr double WELD_SHARE = 1e-6;       // of the model's size: positions closer are one point
constexpr int WELD_AXIS_BITS = 21;        // bits of a cell number along one axis in the grid's key
constexpr double WELD_CELL_REACHES = 16;  // a grid cell's width in reaches: most points then
                                          // lie clear of its sides, and one cell is searched

static int weld_finite(const Vector3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

static Vector3 weld_minus(const Vector3& a, const Vector3& b) {
  return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

static Vector3 weld_cross(const Vector3& u, const Vector3& v) {
  return Vector3{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

void import_compact(ImportMesh* mesh) {
  std::vector<int> renumber(mesh->points.size(), -1);
  for (const ImportTriangle& t : mesh->triangles) {
    for (int c : t.corner) renumber[c] = 0;
  }
  int kept = 0;
  for (size_t i = 0; i < mesh->points.size(); i++) {
    if (renumber[i] < 0) continue;
    renumber[i] = kept;
    mesh->points[kept++] = mesh->points[i];
  }
  mesh->points.resize(kept);
  for (ImportTriangle& t : mesh->triangles) {
    for (int& c : t.corner) c = renumber[c];
  }
}

// The largest extent of the finite points that triangles use (a stray point elsewhere would
// widen the reach), low their box's lowest corner.
static double weld_size(const ImportMesh* mesh, Vector3* low) {
  const int count = (int)mesh->points.size();
  std::vector<char> used(count, 0);
  for (const ImportTriangle& t : mesh->triangles)
    for (int c : t.corner)
      if (c >= 0 && c < count) used[c] = 1;
  Vector3 high{0, 0, 0};
  int any = 0;
  *low = high;
  for (int i = 0; i < count; i++) {
    const Vector3& p = mesh->points[i];
    if (!used[i] || !weld_finite(p)) continue;
    if (!any) *low = high = p;
    any = 1;
    *low = Vector3{std::min(low->x, p.x), std::min(low->y, p.y), std::min(low->z, p.z)};
    high = Vector3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const Vector3 span = weld_minus(high, *low);
  return std::max(span.x, std::max(span.y, span.z));
}

// Each point's welded number: the first point within reach of it, found through a grid of
// cells WELD_CELL_REACHES reaches wide: its own cell and those whose sides are within reach.
// The cells are a sorted table rather than a hash map: one allocation, not one per point.
// Points that are not finite get -1.
static std::vector<int> weld_points(const ImportMesh* mesh, Vector3 low, double reach) {
  const size_t count = mesh->points.size();
  std::vector<int> same(count, -1);
  // Trap: a size of zero (one position) or beyond the doubles' range leaves no cell width;
  // every finite point is then the first one.
  if (!(reach > 0) || !std::isfinite(reach)) {
    int first = -1;
    for (size_t i = 0; i < count; i++) {
      if (!weld_finite(mesh->points[i])) continue;
      if (first < 0) first = (int)i;
      same[i] = first;
    }
    return same;
  }
  const int64_t cells = (int64_t)1 << WELD_AXIS_BITS;
  const double width = reach * WELD_CELL_REACHES;
  auto cell_of = [&](double v, double from) {
    // Clamped as a double: a stray point far outside the box would overflow the cast.
    const double c = std::floor((v - from) / width);
    return c <= 0 ? (int64_t)0 : c >= (double)(cells - 1) ? cells - 1 : (int64_t)c;
  };
  auto key = [&](int64_t x, int64_t y, int64_t z) {
    return (uint64_t)x | (uint64_t)y << WELD_AXIS_BITS | (uint64_t)z << (2 * WELD_AXIS_BITS);
  };
  std::vector<std::pair<uint64_t, int>> table;  // cell, point: sorted by cell, then point
  table.reserve(count);
  for (size_t i = 0; i < count; i++) {
    const Vector3& p = mesh->points[i];
    if (weld_finite(p))
      table.push_back({key(cell_of(p.x, low.x), cell_of(p.y, low.y), cell_of(p.z, low.z)), (int)i});
  }
  std::sort(table.begin(), table.end());
  for (size_t i = 0; i < count; i++) {
    const Vector3& p = mesh->points[i];
    if (!weld_finite(p)) continue;
    const int64_t cx = cell_of(p.x, low.x), cy = cell_of(p.y, low.y), cz = cell_of(p.z, low.z);
    // The next cell along an axis only where the point lies within reach of that side.
    auto side = [&](double v, double from, int64_t c) {
      const double in_cell = (v - from) / reach - (double)c * WELD_CELL_REACHES;
      return in_cell < 1 ? -1 : in_cell > WELD_CELL_REACHES - 1 ? 1 : 0;
    };
    const int64_t sx = side(p.x, low.x, cx), sy = side(p.y, low.y, cy), sz = side(p.z, low.z, cz);
    for (int64_t dz = 0; dz <= (sz != 0) && same[i] < 0; dz++) {
      for (int64_t dy = 0; dy <= (sy != 0) && same[i] < 0; dy++) {
        for (int64_t dx = 0; dx <= (sx != 0) && same[i] < 0; dx++) {
          const int64_t x = cx + dx * sx, y = cy + dy * sy, z = cz + dz * sz;
          if (x < 0 || y < 0 || z < 0 || x >= cells || y >= cells || z >= cells) continue;
          const uint64_t cell = key(x, y, z);
          auto at = std::lower_bound(table.begin(), table.end(), std::make_pair(cell, 0));
          // Earlier points only, and only those that stayed points of their own.
          for (; at != table.end() && at->first == cell && at->second < (int)i; ++at) {
            const int j = at->second;
            const Vector3 d = weld_minus(mesh->points[j], p);
            if (same[j] == j && d.x * d.x + d.y * d.y + d.z * d.z <= reach * reach) {
              same[i] = j;
              break;
            }
          }
        }
      }
    }
    if (same[i] < 0) same[i] = (int)i;
  }
  return same;
}

void import_weld(ImportMesh* mesh) {
  Vector3 low;
  // A corner nearer than the reach to the opposite side lies on it, as two points that near
  // are one.
  const double reach = weld_size(mesh, &low) * WELD_SHARE;
  const std::vector<int> same = weld_points(mesh, low, reach);
  const int point_count = (int)mesh->points.size();
  std::vector<ImportTriangle> kept;
  std::vector<std::array<int, 4>> seen;  // corners from the lowest, in winding order; index
  kept.reserve(mesh->triangles.size());
  for (const ImportTriangle& source : mesh->triangles) {
    ImportTriangle t = source;
    int valid = 1;
    for (int& c : t.corner) {
      valid = valid && c >= 0 && c < point_count && same[c] >= 0;
      if (valid) c = same[c];
    }
    if (!valid || t.corner[0] == t.corner[1] || t.corner[1] == t.corner[2] ||
        t.corner[2] == t.corner[0]) {
      continue;
    }
    const Vector3& a = mesh->points[t.corner[0]];
    const Vector3 u = weld_minus(mesh->points[t.corner[1]], a);
    const Vector3 v = weld_minus(mesh->points[t.corner[2]], a);
    const Vector3 w = weld_minus(v, u);
    const Vector3 n = weld_cross(u, v);
    const double twice_area = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    const double longest = std::sqrt(
        std::max(std::max(u.x * u.x + u.y * u.y + u.z * u.z, v.x * v.x + v.y * v.y + v.z * v.z),
                 w.x * w.x + w.y * w.y + w.z * w.z));
    // Its height over the longest side: below the reach, the triangle is a line.
    if (!(twice_area > reach * longest) || !std::isfinite(twice_area)) continue;
    const int* c = t.corner;
    const int turn = c[0] < c[1] ? (c[0] < c[2] ? 0 : 2) : (c[1] < c[2] ? 1 : 2);
    seen.push_back({c[turn], c[(turn + 1) % 3], c[(turn + 2) % 3], (int)kept.size()});
    kept.push_back(t);
  }
  // Exact repeats (the same corners in the same turn) go; the first one stays. The same
  // corners wound the other way are the back of a two-sided sheet and stay.
  std::sort(seen.begin(), seen.end());
  std::vector<char> repeat(kept.size(), 0);
  for (size_t k = 1; k < seen.size(); k++) {
    if (seen[k][0] == seen[k - 1][0] && seen[k][1] == seen[k - 1][1] &&
        seen[k][2] == seen[k - 1][2]) {
      repeat[seen[k][3]] = 1;
    }
  }
  mesh->triangles.clear();
  for (size_t k = 0; k < kept.size(); k++) {
    if (!repeat[k]) mesh->triangles.push_back(kept[k]);
  }
  import_compact(mesh);
}
