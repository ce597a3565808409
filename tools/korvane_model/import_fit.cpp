// The import's fitting: simplify, colour and join a mesh until it fits the viewer's limits,
// searching for the least simplification that still fits.

#include <cmath>    // Required for: std::isfinite, std::log, std::exp
#include <cstdio>   // Required for: std::snprintf
#include <utility>  // Required for: std::swap

#include "import.h"

constexpr int FIT_BASE_TRIANGLES = 2400;  // a big mesh is first simplified to this many
// Of the model's size: no simplification is finer. At the 200 units a model is fitted to, this
// is a fifth of a unit, which whole-number coordinates lose anyway; searching finer only keeps
// the many points of flat faces that a plane would show as well.
constexpr double FIT_ERROR_LEAST = 1e-3;
constexpr double FIT_ERROR_MOST = 1.0;    // the error-bounded simplifier's whole reach
constexpr int FIT_SEARCH_STEPS = 14;      // halvings of the error's (logarithmic) range
constexpr int FIT_SLOPPY_LEAST = 4;       // triangles: the sloppy search's floor

// Colours and joins candidate; 1 when the polygons and the points they use fit the limits.
static int fit_try(ImportMesh* candidate, const ImportOptions* options) {
  std::vector<int> entries;
  import_colour(candidate, options, &entries);
  import_join(candidate, entries);
  if (candidate->polygons.empty() || (int)candidate->polygons.size() > IMPORT_MAX_POLYGONS)
    return 0;
  std::vector<char> used(candidate->points.size(), 0);
  int points = 0;
  for (const ImportPolygon& polygon : candidate->polygons) {
    for (int k = 0; k < polygon.corner_count; k++) {
      points += !used[polygon.corner[k]];
      used[polygon.corner[k]] = 1;
    }
  }
  return points <= IMPORT_MAX_POINTS;
}

// The corners that name no point, or a point that is not finite, would fault the passes
// below; the weld drops such triangles, but fitting must not rely on it.
static void fit_drop_broken(ImportMesh* mesh) {
  const int count = (int)mesh->points.size();
  std::vector<ImportTriangle> kept;
  kept.reserve(mesh->triangles.size());
  for (const ImportTriangle& t : mesh->triangles) {
    int sound = 1;
    for (int c : t.corner) {
      sound = sound && c >= 0 && c < count && std::isfinite(mesh->points[c].x) &&
              std::isfinite(mesh->points[c].y) && std::isfinite(mesh->points[c].z);
    }
    if (sound) kept.push_back(t);
  }
  mesh->triangles.swap(kept);
  import_compact(mesh);
}

// The mesh simplified to fit, searched for the smallest error that fits; the sloppy
// simplifier searched by triangle count where the error-bounded one cannot get low enough.
// Returns 0 when nothing fits.
static int fit_simplified(const ImportMesh* mesh, const ImportOptions* options, ImportMesh* best) {
  ImportMesh base{};
  const ImportMesh* from = mesh;
  if ((int)mesh->triangles.size() > FIT_BASE_TRIANGLES) {
    // Every search step then starts from a mesh of a few thousand triangles.
    import_simplify(mesh, FIT_BASE_TRIANGLES, FIT_ERROR_MOST, &base);
    from = &base;
  }
  ImportMesh candidate{};
  import_simplify(from, FIT_SLOPPY_LEAST, FIT_ERROR_MOST, &candidate);
  if (fit_try(&candidate, options)) {
    *best = candidate;
    double fits = std::log(FIT_ERROR_MOST), fails = std::log(FIT_ERROR_LEAST);
    import_simplify(from, FIT_SLOPPY_LEAST, FIT_ERROR_LEAST, &candidate);
    if (fit_try(&candidate, options)) {
      *best = candidate;
      return 1;
    }
    for (int step = 0; step < FIT_SEARCH_STEPS; step++) {
      const double middle = (fits + fails) / 2;
      import_simplify(from, FIT_SLOPPY_LEAST, std::exp(middle), &candidate);
      if (fit_try(&candidate, options)) {
        std::swap(*best, candidate);
        fits = middle;
      } else {
        fails = middle;
      }
    }
    return 1;
  }
  // The sloppy simplifier reaches any count: the most triangles that fit.
  int fits = 0, fails = (int)from->triangles.size() + 1;
  for (int target = FIT_SLOPPY_LEAST; target < fails && !fits; target *= 2) {
    import_simplify_sloppy(from, target, &candidate);
    if (fit_try(&candidate, options)) {
      fits = target;
      *best = candidate;
    } else if (!candidate.triangles.empty()) {
      fails = target;
    }
  }
  if (!fits) return 0;
  for (int low = fits, high = fails; high - low > 1;) {
    const int middle = (low + high) / 2;
    import_simplify_sloppy(from, middle, &candidate);
    if (fit_try(&candidate, options)) {
      std::swap(*best, candidate);
      low = middle;
    } else {
      high = middle;
    }
  }
  return 1;
}

int import_fit(ImportMesh* mesh, const ImportOptions* options, char* why) {
  fit_drop_broken(mesh);
  if (mesh->triangles.empty()) {
    std::snprintf(why, IMPORT_WHY_SIZE, "the model has no triangle with an area");
    return -1;
  }
  // A small mesh may fit as it is, its flat parts joined; a big one is simplified first, since
  // the simplifier's first, error-free steps merge what the join would.
  ImportMesh result{};
  const int small = (int)mesh->triangles.size() <= FIT_BASE_TRIANGLES;
  if (small) {
    result.points = mesh->points;
    result.triangles = mesh->triangles;
  }
  if (!(small && fit_try(&result, options)) && !fit_simplified(mesh, options, &result)) {
    std::snprintf(why, IMPORT_WHY_SIZE,
                  "no simplification of the model's %d triangles fits %d points and %d polygons",
                  (int)mesh->triangles.size(), IMPORT_MAX_POINTS, IMPORT_MAX_POLYGONS);
    return -1;
  }
  // Only the points the polygons use: the join leaves out inner points and straight corners.
  std::vector<int> renumber(result.points.size(), -1);
  mesh->points.clear();
  for (ImportPolygon& polygon : result.polygons) {
    for (int k = 0; k < polygon.corner_count; k++) {
      int& number = renumber[polygon.corner[k]];
      if (number < 0) {
        number = (int)mesh->points.size();
        mesh->points.push_back(result.points[polygon.corner[k]]);
      }
      polygon.corner[k] = number;
    }
  }
  mesh->polygons.swap(result.polygons);
  mesh->triangles.clear();
  return 0;
}
