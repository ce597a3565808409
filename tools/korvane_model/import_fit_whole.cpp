// The part of the import's fitting that needs no simplifier: a mesh small enough is coloured
// and joined as it stands. korvane_model fits small files of its own readers so, in its own
// process; only a mesh that must be simplified goes to korvane_import.

#include <cmath>   // Required for: std::isfinite
#include <cstdio>  // Required for: std::snprintf

#include "import.h"

// Corners that name no point or a point that is not finite would fault the passes below, and
// a triangle without area would become a polygon without one; the weld drops all these, but
// fitting must not rely on it.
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
    if (!sound) continue;
    const Vector3& a = mesh->points[t.corner[0]];
    const Vector3& b = mesh->points[t.corner[1]];
    const Vector3& c = mesh->points[t.corner[2]];
    const Vector3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    const Vector3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    if (dot_product(n, n) > 0) kept.push_back(t);
  }
  mesh->triangles.swap(kept);
  import_compact(mesh);
}

int import_fit_try(ImportMesh* candidate, const ImportOptions* options) {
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

void import_fit_take(ImportMesh* mesh, ImportMesh* result) {
  // Only the points the polygons use: the join leaves out inner points and straight corners.
  std::vector<int> renumber(result->points.size(), -1);
  mesh->points.clear();
  for (ImportPolygon& polygon : result->polygons) {
    for (int k = 0; k < polygon.corner_count; k++) {
      int& number = renumber[polygon.corner[k]];
      if (number < 0) {
        number = (int)mesh->points.size();
        mesh->points.push_back(result->points[polygon.corner[k]]);
      }
      polygon.corner[k] = number;
    }
  }
  mesh->polygons.swap(result->polygons);
  mesh->triangles.clear();
}

int import_fit_whole(ImportMesh* mesh, const ImportOptions* options, char* why) {
  fit_drop_broken(mesh);
  if (mesh->triangles.empty()) {
    std::snprintf(why, IMPORT_WHY_SIZE, "the model has no triangle with an area");
    return -1;
  }
  if ((int)mesh->triangles.size() > IMPORT_FIT_WHOLE_TRIANGLES) return IMPORT_FIT_SIMPLIFY;
  ImportMesh result{};
  result.points = mesh->points;
  result.triangles = mesh->triangles;
  if (!import_fit_try(&result, options)) return IMPORT_FIT_SIMPLIFY;
  import_fit_take(mesh, &result);
  return 0;
}

int import_shape_whole(ImportMesh* mesh, const ImportOptions* options, int truncate,
                       ImportTally* tally, char* why) {
  *tally = ImportTally{};
  tally->source_triangles = mesh->source_triangles;
  // Points are counted once welded: formats that list a face's corners apart (STL, and the
  // library's own output of many others) would otherwise count each point several times.
  import_weld(mesh);
  import_turn_outward(mesh);
  tally->source_points = (int)mesh->points.size();
  if (truncate) {
    import_truncate(mesh);
    tally->kept_points = (int)mesh->points.size();
    tally->kept_triangles = (int)mesh->triangles.size();
  }
  return import_fit_whole(mesh, options, why);
}
