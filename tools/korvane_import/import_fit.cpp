// The import's fitting: simplify, colour and join a mesh until it fits the viewer's limits,
// searching for the least simplification that still fits.

#include <algorithm>  // Required for: std::min, std::max
#include <cmath>      // Required for: std::isfinite, std::log, std::exp
#include <cstdio>     // Required for: std::snprintf
#include <utility>    // Required for: std::swap, std::pair

#include "import.h"

// A big mesh is first simplified to as many triangles as are fitted whole.
constexpr int FIT_BASE_TRIANGLES = IMPORT_FIT_WHOLE_TRIANGLES;
// Of the model's size: no simplification is finer. At the 200 units a model is fitted to, this
// is a fifth of a unit, which whole-number coordinates lose anyway; searching finer only keeps
// the many points of flat faces that a plane would show as well.
constexpr double FIT_ERROR_LEAST = 1e-3;
constexpr double FIT_ERROR_MOST = 1.0;           // the error-bounded simplifier's whole reach
constexpr int FIT_SEARCH_STEPS = 10;             // halvings of the error's (logarithmic) range
constexpr int FIT_SLOPPY_LEAST = 4;              // triangles: the searches' floor
constexpr double FIT_ERROR_SLOPPY_WORTH = 0.02;  // an error-bounded fit coarser: try by count too
constexpr int FIT_OUTLINE_GRID = 64;             // cells along each side of a view compared

// The most triangles that fit, searched by count: the error-bounded simplifier without an
// error bound (sloppy 0) or the sloppy one (sloppy 1), from `from` into best. Returns 0 when no
// count fits.
static int fit_by_count(const ImportMesh* from, int sloppy, const ImportOptions* options,
                        ImportMesh* best) {
  ImportMesh candidate{};
  auto attempt = [&](int target) {
    if (sloppy)
      import_simplify_sloppy(from, target, &candidate);
    else
      import_simplify(from, target, FIT_ERROR_MOST, &candidate);
    if (!import_fit_try(&candidate, options)) return 0;
    std::swap(*best, candidate);
    return 1;
  };
  // Doubling first: the sloppy simplifier leaves nothing of a count too small for its grid.
  int fits = 0, fails = (int)from->triangles.size() + 1;
  for (int target = FIT_SLOPPY_LEAST; target < fails && !fits; target *= 2) {
    if (attempt(target))
      fits = target;
    else if (!candidate.triangles.empty())
      fails = target;
  }
  for (int low = fits, high = fails; fits && high - low > 1;) {
    const int middle = (low + high) / 2;
    (attempt(middle) ? low : high) = middle;
  }
  return fits > 0;
}

// The last resort, for a soup that neither simplifier brings down: the largest triangles, as
// many as the limits take. Returns 0 when not even one fits.
static int fit_largest(const ImportMesh* from, const ImportOptions* options, ImportMesh* best) {
  std::vector<std::pair<double, int>> by_area;
  for (size_t k = 0; k < from->triangles.size(); k++) {
    const int* c = from->triangles[k].corner;
    const Vector3& a = from->points[c[0]];
    const Vector3 u{from->points[c[1]].x - a.x, from->points[c[1]].y - a.y,
                    from->points[c[1]].z - a.z};
    const Vector3 v{from->points[c[2]].x - a.x, from->points[c[2]].y - a.y,
                    from->points[c[2]].z - a.z};
    const Vector3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    by_area.push_back({-dot_product(n, n), (int)k});
  }
  std::sort(by_area.begin(), by_area.end());
  std::vector<char> used(from->points.size(), 0);
  int points = 0;
  ImportMesh candidate{};
  candidate.points = from->points;
  for (const std::pair<double, int>& entry : by_area) {
    const ImportTriangle& t = from->triangles[entry.second];
    const int fresh = !used[t.corner[0]] + !used[t.corner[1]] + !used[t.corner[2]];
    if (points + fresh > IMPORT_MAX_POINTS) continue;
    if ((int)candidate.triangles.size() == IMPORT_MAX_POLYGONS) break;
    for (int c : t.corner) used[c] = 1;
    points += fresh;
    candidate.triangles.push_back(t);
  }
  import_compact(&candidate);
  if (!import_fit_try(&candidate, options)) return 0;
  std::swap(*best, candidate);
  return 1;
}

// The overlap (intersection over union) of the outlines of source's triangles and
// candidate's polygons, seen along each axis on a grid over source's box: the mean of three.
static double fit_outline_overlap(const ImportMesh* source, const ImportMesh* candidate) {
  Vector3 low = source->points[0], high = low;
  for (const Vector3& p : source->points) {
    low = Vector3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = Vector3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const double size = std::max(high.x - low.x, std::max(high.y - low.y, high.z - low.z));
  if (!(size > 0)) return 1;
  const double scale = (FIT_OUTLINE_GRID - 1) / size;
  double total = 0;
  for (int view = 0; view < 3; view++) {
    std::vector<unsigned char> grid(FIT_OUTLINE_GRID * FIT_OUTLINE_GRID, 0);
    auto fill = [&](const ImportMesh* mesh, int a, int b, int c, unsigned char bit) {
      double x[3], y[3];
      const int corner[3] = {a, b, c};
      for (int k = 0; k < 3; k++) {
        const Vector3& p = mesh->points[corner[k]];
        const double at[3] = {p.x - low.x, p.y - low.y, p.z - low.z};
        x[k] = at[(view + 1) % 3] * scale;
        y[k] = at[(view + 2) % 3] * scale;
      }
      const double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
      if (area == 0) return;
      const int x0 = std::max(0, (int)std::min(x[0], std::min(x[1], x[2])));
      const int x1 = std::min(FIT_OUTLINE_GRID - 1, (int)std::max(x[0], std::max(x[1], x[2])) + 1);
      const int y0 = std::max(0, (int)std::min(y[0], std::min(y[1], y[2])));
      const int y1 = std::min(FIT_OUTLINE_GRID - 1, (int)std::max(y[0], std::max(y[1], y[2])) + 1);
      for (int gy = y0; gy <= y1; gy++) {
        for (int gx = x0; gx <= x1; gx++) {
          double inside = 1;
          for (int k = 0; k < 3 && inside; k++) {
            const int m = (k + 1) % 3;
            inside = ((x[m] - x[k]) * (gy - y[k]) - (y[m] - y[k]) * (gx - x[k])) / area >= 0;
          }
          if (inside) grid[gy * FIT_OUTLINE_GRID + gx] |= bit;
        }
      }
    };
    for (const ImportTriangle& t : source->triangles)
      fill(source, t.corner[0], t.corner[1], t.corner[2], 1);
    for (const ImportPolygon& polygon : candidate->polygons)
      for (int k = 2; k < polygon.corner_count; k++)
        fill(candidate, polygon.corner[0], polygon.corner[k - 1], polygon.corner[k], 2);
    int both = 0, either = 0;
    for (unsigned char g : grid) {
      both += g == 3;
      either += g != 0;
    }
    total += either ? (double)both / either : 1;
  }
  return total / 3;
}

// The mesh simplified to fit, searched for the smallest error that fits. Where only a coarse
// error fits (many small parts: the error-bounded simplifier keeps each part's topology, and
// the parts vanish together), the most triangles that fit by count, with either simplifier,
// may keep more: the one whose outline matches the source's best wins. Returns 0 when nothing
// fits.
static int fit_simplified(const ImportMesh* mesh, const ImportOptions* options, ImportMesh* best) {
  ImportMesh base{};
  const ImportMesh* from = mesh;
  if ((int)mesh->triangles.size() > FIT_BASE_TRIANGLES) {
    // Every search step then starts from a mesh of a few thousand triangles.
    import_simplify(mesh, FIT_BASE_TRIANGLES, FIT_ERROR_MOST, &base);
    from = &base;
  }
  ImportMesh candidate{};
  double best_error = -1;
  double reached = import_simplify(from, FIT_SLOPPY_LEAST, FIT_ERROR_MOST, &candidate);
  if (import_fit_try(&candidate, options)) {
    std::swap(*best, candidate);
    best_error = reached;
    reached = import_simplify(from, FIT_SLOPPY_LEAST, FIT_ERROR_LEAST, &candidate);
    if (import_fit_try(&candidate, options)) {
      std::swap(*best, candidate);
      return 1;
    }
    double fits = std::log(FIT_ERROR_MOST), fails = std::log(FIT_ERROR_LEAST);
    for (int step = 0; step < FIT_SEARCH_STEPS; step++) {
      const double middle = (fits + fails) / 2;
      reached = import_simplify(from, FIT_SLOPPY_LEAST, std::exp(middle), &candidate);
      if (import_fit_try(&candidate, options)) {
        std::swap(*best, candidate);
        best_error = reached;
        fits = middle;
      } else {
        fails = middle;
      }
    }
  }
  if (best_error >= 0 && best_error <= FIT_ERROR_SLOPPY_WORTH) return 1;
  double best_overlap = best_error >= 0 ? fit_outline_overlap(from, best) : -1;
  for (int sloppy = 0; sloppy <= 1; sloppy++) {
    if (!fit_by_count(from, sloppy, options, &candidate)) continue;
    const double overlap = fit_outline_overlap(from, &candidate);
    if (overlap > best_overlap) {
      std::swap(*best, candidate);
      best_overlap = overlap;
    }
  }
  return best_overlap >= 0 || fit_largest(from, options, best);
}

int import_fit_simplify(ImportMesh* mesh, const ImportOptions* options, char* why) {
  ImportMesh result{};
  if (!fit_simplified(mesh, options, &result)) {
    std::snprintf(why, IMPORT_WHY_SIZE,
                  "no simplification of the model's %d triangles fits %d points and %d polygons",
                  (int)mesh->triangles.size(), IMPORT_MAX_POINTS, IMPORT_MAX_POLYGONS);
    return -1;
  }
  import_fit_take(mesh, &result);
  return 0;
}

int import_fit(ImportMesh* mesh, const ImportOptions* options, char* why) {
  // A small mesh may fit as it is, its flat parts joined; a big one is simplified first, since
  // the simplifier's first, error-free steps merge what the join would.
  const int whole = import_fit_whole(mesh, options, why);
  return whole == IMPORT_FIT_SIMPLIFY ? import_fit_simplify(mesh, options, why) : whole;
}
