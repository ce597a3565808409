// The last stages of an import: the plain cut of --truncate, centring and scaling, and the
// hand-over of the fitted mesh to a model record in whole numbers.

#include <cmath>  // Required for: std::fabs, std::fmin, std::fmax
#include <cstdio>
#include <cstring>

#include "import.h"

// Finishes an import in three steps: a plain cut of a triangle mesh to the viewer's limits,
// centring and scaling of the points with a check that each coordinate stays below 2^31 in
// magnitude, and a copy of the polygons into a Model in whole numbers. In the Model, point 0 is
// the origin and mesh point i becomes point i + 1. Corners that land on one point after the cut to
// whole numbers are merged, and a polygon left without area is dropped.
constexpr double IMPORT_INT_LIMIT = 2147483648.0;  // a coordinate's magnitude stays below

// Keeps the first IMPORT_MAX_POINTS points and, in order, only triangles whose three corners are
// among them, compacting in place and stopping once IMPORT_MAX_POLYGONS are kept.
void import_truncate(ImportMesh* mesh) {
  const int kept_points =
      (int)mesh->points.size() < IMPORT_MAX_POINTS ? (int)mesh->points.size() : IMPORT_MAX_POINTS;
  size_t kept = 0;
  for (const ImportTriangle& t : mesh->triangles) {
    if (kept == (size_t)IMPORT_MAX_POLYGONS) break;
    if (t.corner[0] < kept_points && t.corner[1] < kept_points && t.corner[2] < kept_points)
      mesh->triangles[kept++] = t;
  }
  mesh->triangles.resize(kept);
  mesh->points.resize((size_t)kept_points);
}

// An empty mesh returns 0 with nothing written to why. A fit overrides the scale: with fit 100 and
// a largest side of 25, factor is 4.
int import_place(ImportMesh* mesh, const ImportPlacing* placing, char* why) {
  if (mesh->points.empty()) return 0;
  Vector3 low = mesh->points[0];
  Vector3 high = low;
  for (const Vector3& p : mesh->points) {
    low = Vector3{std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
    high = Vector3{std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
  }
  const Vector3 middle =
      placing->centre ? Vector3{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2}
                      : Vector3{0, 0, 0};
  // Only the longest side of the bounding box counts, so a fit keeps the proportions.
  const double extent = std::fmax(high.x - low.x, std::fmax(high.y - low.y, high.z - low.z));
  double factor = placing->scale > 0 ? placing->scale : 1;
  if (placing->fit > 0) {
    // A zero extent would divide by zero in the factor below.
    if (!(extent > 0)) {
      std::snprintf(why, IMPORT_WHY_SIZE, "every point lies in one place: there is nothing to fit");
      return -1;
    }
    factor = placing->fit / extent;
  }
  for (Vector3& p : mesh->points) {
    p = Vector3{(p.x - middle.x) * factor, (p.y - middle.y) * factor, (p.z - middle.z) * factor};
    // Also refuses NaN, which no comparison lets through.
    if (!(std::fabs(p.x) < IMPORT_INT_LIMIT && std::fabs(p.y) < IMPORT_INT_LIMIT &&
          std::fabs(p.z) < IMPORT_INT_LIMIT)) {
      std::snprintf(why, IMPORT_WHY_SIZE, "a point lies beyond 32-bit coordinates after scaling");
      return -1;
    }
  }
  return 0;
}

static int import_same(const ModelPoint& a, const ModelPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Whether the corners, cut to whole numbers, still span an area: a polygon without one has
// no side to face the viewer.
static int import_has_area(const Model* model, const ModelPolygon& polygon, int count) {
  // Walks the fan of triangles from corner 0 and stops at the first nonzero cross product. For
  // (0,0,0), (1,0,0), (2,0,0) every product is zero, so the result is 0.
  const ModelPoint& a = model->points[polygon.corners[0]];
  for (int i = 1; i + 1 < count; i++) {
    const ModelPoint& b = model->points[polygon.corners[i]];
    const ModelPoint& c = model->points[polygon.corners[i + 1]];
    const double ux = (double)b.x - a.x, uy = (double)b.y - a.y, uz = (double)b.z - a.z;
    const double vx = (double)c.x - a.x, vy = (double)c.y - a.y, vz = (double)c.z - a.z;
    if (uy * vz - uz * vy != 0 || uz * vx - ux * vz != 0 || ux * vy - uy * vx != 0) return 1;
  }
  return 0;
}

int import_to_model(const ImportMesh* mesh, Model* model, char* why) {
  if (mesh->points.size() > (size_t)IMPORT_MAX_POINTS ||
      mesh->polygons.size() > (size_t)IMPORT_MAX_POLYGONS) {
    std::snprintf(why, IMPORT_WHY_SIZE, "%zu points and %zu polygons: beyond the viewer's limits",
                  mesh->points.size(), mesh->polygons.size());
    return -1;
  }
  std::memset(model->name, 0, MODEL_NAME_SIZE);
  std::memcpy(model->name, mesh->name, strnlen(mesh->name, MODEL_NAME_SIZE));
  model->points[0] = ModelPoint{0, 0, 0};
  for (size_t i = 0; i < mesh->points.size(); i++) {
    const Vector3& p = mesh->points[i];
    model->points[i + 1] =
        ModelPoint{truncate_to_int(p.x), truncate_to_int(p.y), truncate_to_int(p.z)};
  }
  int kept = 0;
  for (const ImportPolygon& source : mesh->polygons) {
    // A dropped polygon leaves kept unchanged, so the next source polygon overwrites its slot.
    ModelPolygon& polygon = model->polygons[kept];
    polygon = ModelPolygon{};
    polygon.colour = source.colour;
    int count = 0;
    for (int k = 0; k < source.corner_count && k < MODEL_MAX_CORNERS; k++) {
      // The number is shifted by one because point 0 is the origin.
      const uint16_t number = (uint16_t)(source.corner[k] + 1);
      // Cutting to whole numbers can land neighbouring corners on one point.
      if (count > 0 &&
          import_same(model->points[polygon.corners[count - 1]], model->points[number]))
        continue;
      polygon.corners[count++] = number;
    }
    // Trailing corners that close back onto corner 0 are removed and their slots zeroed, so the
    // polygon does not end on its start.
    while (count > 1 && import_same(model->points[polygon.corners[count - 1]],
                                    model->points[polygon.corners[0]]))
      polygon.corners[--count] = 0;
    if (count >= 3 && import_has_area(model, polygon, count)) kept++;
  }
  if (kept == 0) {
    std::snprintf(why, IMPORT_WHY_SIZE, "no polygon keeps an area in whole-number coordinates");
    return -1;
  }
  // The count includes the origin at point 0.
  model->point_count = (int32_t)mesh->points.size() + 1;
  model->polygon_count = kept;
  return 0;
}
