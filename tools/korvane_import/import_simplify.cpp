// The import's simplification: the mesh simplifier's error-bounded and sloppy passes, and the
// source colours carried over to the triangles that replace the source's.

#include <meshoptimizer.h>  // Required for: meshopt_simplify, meshopt_simplifySloppy

#include <algorithm>      // Required for: std::min, std::max
#include <cmath>          // Required for: std::cbrt, std::floor, std::sqrt
#include <cstdint>        // Required for: uint64_t, a point and a palette entry as one key
#include <set>            // Required for: the source colours, counted
#include <tuple>          // Required for: a colour's components as one key
#include <unordered_map>  // Required for: the simplifier's vertex of a point and entry

#include "import.h"

constexpr int SIMPLIFY_SLOPPY_ABOVE = 40000;   // triangles: a first, sloppy pass above this
constexpr int SIMPLIFY_SLOPPY_TARGET = 20000;  // triangles that first pass leaves
constexpr int SIMPLIFY_GRID_LOAD = 16;         // grid entries per source triangle at most
constexpr int SIMPLIFY_SAMPLES = 4;          // points of a new triangle whose surface is looked up
constexpr int SIMPLIFY_QUERY_LIMIT = 256;    // source triangles one look-up measures at most
constexpr size_t SIMPLIFY_SEAM_COLOURS = 8;  // source colours at most whose borders are seams

// ----------------------------------------------------------------------------------------
// Vectors
// ----------------------------------------------------------------------------------------
static Vector3 simplify_minus(const Vector3& a, const Vector3& b) {
  return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

static Vector3 simplify_cross(const Vector3& u, const Vector3& v) {
  return Vector3{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

static Vector3 simplify_normal(const ImportMesh* mesh, const ImportTriangle& t) {
  const Vector3& a = mesh->points[t.corner[0]];
  return simplify_cross(simplify_minus(mesh->points[t.corner[1]], a),
                        simplify_minus(mesh->points[t.corner[2]], a));
}

// The squared distance from p to the triangle a b c (Ericson's closest point, by regions).
static double simplify_distance(const Vector3& p, const Vector3& a, const Vector3& b,
                                const Vector3& c) {
  const Vector3 ab = simplify_minus(b, a), ac = simplify_minus(c, a), ap = simplify_minus(p, a);
  auto at = [&](double v, double w) {
    const Vector3 q{a.x + ab.x * v + ac.x * w, a.y + ab.y * v + ac.y * w,
                    a.z + ab.z * v + ac.z * w};
    const Vector3 d = simplify_minus(p, q);
    return dot_product(d, d);
  };
  const double d1 = dot_product(ab, ap), d2 = dot_product(ac, ap);
  if (d1 <= 0 && d2 <= 0) return at(0, 0);
  const Vector3 bp = simplify_minus(p, b);
  const double d3 = dot_product(ab, bp), d4 = dot_product(ac, bp);
  if (d3 >= 0 && d4 <= d3) return at(1, 0);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return at(d1 / (d1 - d3), 0);
  const Vector3 cp = simplify_minus(p, c);
  const double d5 = dot_product(ab, cp), d6 = dot_product(ac, cp);
  if (d6 >= 0 && d5 <= d6) return at(0, 1);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return at(0, d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
    const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return at(1 - w, w);
  }
  const double denominator = va + vb + vc;
  if (denominator == 0) return at(0, 0);
  return at(vb / denominator, vc / denominator);
}

// ----------------------------------------------------------------------------------------
// The source's surface, for its colours
// ----------------------------------------------------------------------------------------
// The source triangles listed by the grid cells their boxes touch.
struct SurfaceGrid {
  const ImportMesh* mesh;
  Vector3 low;
  double cell;             // width of a cell
  int across;              // cells along each axis
  std::vector<int> first;  // per cell, where its list starts in items (across^3 + 1)
  std::vector<int> items;  // triangle numbers
};

static int surface_cell(const SurfaceGrid& grid, double v, double from) {
  const int c = (int)std::floor((v - from) / grid.cell);
  return std::min(std::max(c, 0), grid.across - 1);
}

// Calls visit(cell) for each cell touched by triangle t's box.
template <typename Visit>
static void surface_cells(const SurfaceGrid& grid, const ImportTriangle& t, Visit visit) {
  int low[3] = {grid.across, grid.across, grid.across}, high[3] = {-1, -1, -1};
  for (int corner : t.corner) {
    const Vector3& p = grid.mesh->points[corner];
    const int c[3] = {surface_cell(grid, p.x, grid.low.x), surface_cell(grid, p.y, grid.low.y),
                      surface_cell(grid, p.z, grid.low.z)};
    for (int k = 0; k < 3; k++) {
      low[k] = std::min(low[k], c[k]);
      high[k] = std::max(high[k], c[k]);
    }
  }
  for (int z = low[2]; z <= high[2]; z++)
    for (int y = low[1]; y <= high[1]; y++)
      for (int x = low[0]; x <= high[0]; x++) visit((z * grid.across + y) * grid.across + x);
}

static void surface_build(const ImportMesh* mesh, SurfaceGrid* grid) {
  grid->mesh = mesh;
  Vector3 high = mesh->points[0];
  grid->low = high;
  for (const Vector3& p : mesh->points) {
    grid->low =
        Vector3{std::min(grid->low.x, p.x), std::min(grid->low.y, p.y), std::min(grid->low.z, p.z)};
    high = Vector3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const Vector3 span = simplify_minus(high, grid->low);
  const double size = std::max(std::max(span.x, span.y), std::max(span.z, 1e-300));
  const size_t count = mesh->triangles.size();
  // A surface fills about across^2 of the across^3 cells: a few triangles to a filled cell,
  // with no more cells in all than a few per triangle. Coarser while long triangles would
  // fill too many cells.
  grid->across = std::max(1, (int)std::min(std::sqrt(count / 2.0), std::cbrt(4.0 * count)));
  for (;;) {
    grid->cell = size / grid->across * (1 + 1e-9);
    size_t load = 0;
    for (const ImportTriangle& t : mesh->triangles) surface_cells(*grid, t, [&](int) { load++; });
    if (load <= SIMPLIFY_GRID_LOAD * count || grid->across == 1) break;
    grid->across = std::max(1, grid->across / 2);
  }
  const int cells = grid->across * grid->across * grid->across;
  grid->first.assign(cells + 1, 0);
  for (const ImportTriangle& t : mesh->triangles)
    surface_cells(*grid, t, [&](int c) { grid->first[c + 1]++; });
  for (int c = 0; c < cells; c++) grid->first[c + 1] += grid->first[c];
  grid->items.resize(grid->first[cells]);
  std::vector<int> fill(grid->first.begin(), grid->first.end() - 1);
  for (size_t k = 0; k < count; k++)
    surface_cells(*grid, mesh->triangles[k], [&](int c) { grid->items[fill[c]++] = (int)k; });
}

// The source triangle nearest to p among those facing the way of normal, searched in shells of
// cells around p until no farther cell can hold a nearer one; -1 where none does within a few
// cells of the nearest surface, which *any gets (-1 only for a source of no triangle). Past
// SIMPLIFY_QUERY_LIMIT triangles the search stops with what it has, and *sure is 0: a soup
// of long triangles would otherwise cost every query the whole source.
static int surface_nearest(const SurfaceGrid& grid, const Vector3& p, const Vector3& normal,
                           int* any, int* sure) {
  const int cx = surface_cell(grid, p.x, grid.low.x), cy = surface_cell(grid, p.y, grid.low.y),
            cz = surface_cell(grid, p.z, grid.low.z);
  const int any_way = dot_product(normal, normal) == 0;  // a sliver faces no way
  double best = 1e300, best_any = 1e300;
  int found = -1, found_any = -1, examined = 0;
  *sure = 1;
  for (int shell = 0; shell < grid.across && *sure; shell++) {
    for (int z = cz - shell; z <= cz + shell && *sure; z++) {
      for (int y = cy - shell; y <= cy + shell && *sure; y++) {
        for (int x = cx - shell; x <= cx + shell && *sure; x++) {
          if (x < 0 || y < 0 || z < 0 || x >= grid.across || y >= grid.across || z >= grid.across)
            continue;
          // Only the shell's surface: the cells inside it were searched before.
          if (std::max(std::abs(x - cx), std::max(std::abs(y - cy), std::abs(z - cz))) != shell)
            continue;
          const int cell = (z * grid.across + y) * grid.across + x;
          for (int i = grid.first[cell]; i < grid.first[cell + 1] && *sure; i++) {
            if (++examined > SIMPLIFY_QUERY_LIMIT && found_any >= 0) *sure = 0;
            const int k = grid.items[i];
            const ImportTriangle& t = grid.mesh->triangles[k];
            const double d =
                simplify_distance(p, grid.mesh->points[t.corner[0]], grid.mesh->points[t.corner[1]],
                                  grid.mesh->points[t.corner[2]]);
            if (d < best_any) best_any = d, found_any = k;
            // Trap: a thin part's far side lies as near as its near side; only the side that
            // faces the same way has the colour that this side shows.
            if (d < best && (any_way || dot_product(simplify_normal(grid.mesh, t), normal) > 0))
              best = d, found = k;
          }
        }
      }
    }
    // No unsearched cell holds anything nearer than the searched block's nearest side.
    double clear = 1e300;
    const double at[3] = {p.x - grid.low.x, p.y - grid.low.y, p.z - grid.low.z};
    const int cell[3] = {cx, cy, cz};
    for (int k = 0; k < 3; k++) {
      if (cell[k] - shell > 0) clear = std::min(clear, at[k] - (cell[k] - shell) * grid.cell);
      if (cell[k] + shell < grid.across - 1)
        clear = std::min(clear, (cell[k] + shell + 1) * grid.cell - at[k]);
    }
    clear = std::max(clear, 0.0);
    if (found >= 0 && best <= clear * clear) break;
    // Where nothing near faces that way (a stray fin), the nearest surface will do.
    if (found < 0 && found_any >= 0 && clear > 2 * grid.cell + 4 * std::sqrt(best_any)) break;
  }
  *any = found_any;
  return found;
}

// Each triangle of result takes the colour most of its sample points find on source. A
// triangle that no source surface near it faces the way of is dropped: the simplifier turned
// it over in a fold, where the triangles around it cover its place already.
static void simplify_carry(const ImportMesh* source, ImportMesh* result) {
  SurfaceGrid grid;
  surface_build(source, &grid);
  int uniform = 1;
  const ImportColour& one = source->triangles[0].colour;
  for (const ImportTriangle& t : source->triangles)
    uniform = uniform && t.colour.r == one.r && t.colour.g == one.g && t.colour.b == one.b;
  std::vector<ImportTriangle> kept;
  kept.reserve(result->triangles.size());
  for (ImportTriangle t : result->triangles) {
    const Vector3& a = result->points[t.corner[0]];
    const Vector3& b = result->points[t.corner[1]];
    const Vector3& c = result->points[t.corner[2]];
    const Vector3 middle{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    const Vector3 normal = simplify_normal(result, t);
    // The middle first, then half-way from it to each corner: a triangle across a colour
    // border takes the colour of most of its area.
    const Vector3 samples[SIMPLIFY_SAMPLES] = {
        middle,
        {(middle.x + a.x) / 2, (middle.y + a.y) / 2, (middle.z + a.z) / 2},
        {(middle.x + b.x) / 2, (middle.y + b.y) / 2, (middle.z + b.z) / 2},
        {(middle.x + c.x) / 2, (middle.y + c.y) / 2, (middle.z + c.z) / 2}};
    ImportColour seen[SIMPLIFY_SAMPLES];
    int votes[SIMPLIFY_SAMPLES] = {0, 0, 0, 0};
    int turned = 0;
    // One colour needs no vote: the middle alone tells whether the triangle turned over.
    const int sample_count = uniform ? 1 : SIMPLIFY_SAMPLES;
    for (int s = 0; s < sample_count && !turned; s++) {
      int any, sure;
      const int facing = surface_nearest(grid, samples[s], normal, &any, &sure);
      turned = s == 0 && facing < 0 && sure && dot_product(normal, normal) > 0;
      seen[s] = source->triangles[facing >= 0 ? facing : any].colour;
      for (int e = 0; e <= s; e++) {
        if (seen[e].r == seen[s].r && seen[e].g == seen[s].g && seen[e].b == seen[s].b) {
          votes[e]++;
          break;
        }
      }
    }
    if (turned) continue;
    int chosen = 0;
    for (int s = 1; s < SIMPLIFY_SAMPLES; s++)
      if (votes[s] > votes[chosen]) chosen = s;
    t.colour = seen[chosen];
    kept.push_back(t);
  }
  result->triangles.swap(kept);
  import_compact(result);
}

// ----------------------------------------------------------------------------------------
// The simplifier's passes
// ----------------------------------------------------------------------------------------
struct SimplifyInput {
  std::vector<float> positions;  // x, y, z of each vertex
  std::vector<unsigned int> indices;
  std::vector<int> point;  // the mesh's point each vertex stands for
};

// The simplifier's vertices: one per point, and on a border between colours (as the palette
// will show them) one per point and colour. The simplifier takes vertices that share a
// position for a seam and moves them only along it, so that colour borders keep their course.
static void simplify_input(const ImportMesh* mesh, SimplifyInput* in) {
  // Many colours (a texture's means) would make seams of every other edge and stall the
  // simplifier: those borders are left to the colours carried over afterwards.
  std::vector<int> entry(mesh->triangles.size(), 0);
  std::set<std::tuple<double, double, double>> colours;
  for (size_t k = 0; k < mesh->triangles.size() && colours.size() <= SIMPLIFY_SEAM_COLOURS; k++) {
    const ImportColour& c = mesh->triangles[k].colour;
    colours.insert(std::make_tuple(c.r, c.g, c.b));
  }
  if (colours.size() <= SIMPLIFY_SEAM_COLOURS) {
    for (size_t k = 0; k < mesh->triangles.size(); k++)
      entry[k] = import_nearest_colour(mesh->triangles[k].colour);
  }
  std::unordered_map<uint64_t, int> vertex_of;  // point and entry -> vertex
  in->point.clear();
  in->indices.resize(mesh->triangles.size() * 3);
  for (size_t k = 0; k < mesh->triangles.size(); k++) {
    for (int c = 0; c < 3; c++) {
      const int point = mesh->triangles[k].corner[c];
      const uint64_t key = (uint64_t)(uint32_t)point << 8 | (uint64_t)entry[k];
      auto placed = vertex_of.emplace(key, (int)in->point.size());
      if (placed.second) in->point.push_back(point);
      in->indices[3 * k + c] = (unsigned int)placed.first->second;
    }
  }
  in->positions.resize(in->point.size() * 3);
  for (size_t v = 0; v < in->point.size(); v++) {
    const Vector3& p = mesh->points[in->point[v]];
    in->positions[3 * v] = (float)p.x;
    in->positions[3 * v + 1] = (float)p.y;
    in->positions[3 * v + 2] = (float)p.z;
  }
}

// The triangles that indices (count of them) make of in's vertices, on source's points,
// welded, with the colours of source's surface.
static void simplify_result(const ImportMesh* source, const SimplifyInput& in,
                            const unsigned int* indices, size_t count, ImportMesh* result) {
  result->points = source->points;
  result->triangles.resize(count / 3);
  for (size_t k = 0; k < count / 3; k++) {
    ImportTriangle& t = result->triangles[k];
    for (int c = 0; c < 3; c++) t.corner[c] = in.point[indices[3 * k + c]];
    t.colour = ImportColour{1, 1, 1};
  }
  // Trap: the simplifier can leave slivers of no area where it slid points along an edge;
  // the weld drops them (and any repeats), and with them points only they used.
  import_weld(result);
  if (!result->triangles.empty()) simplify_carry(source, result);
}

// The sloppy pass over in towards target triangles; in's indices become the result. Returns
// the error reached.
static float simplify_sloppy_pass(SimplifyInput* in, size_t vertices, int target) {
  std::vector<unsigned int> out(in->indices.size());
  float reached = 0;
  const size_t count = meshopt_simplifySloppy(out.data(), in->indices.data(), in->indices.size(),
                                              in->positions.data(), vertices, 3 * sizeof(float),
                                              (size_t)std::max(target, 1) * 3, 1e3f, &reached);
  out.resize(count);
  in->indices.swap(out);
  return reached;
}

double import_simplify(const ImportMesh* source, int target, double error, ImportMesh* result) {
  SimplifyInput in;
  simplify_input(source, &in);
  const size_t vertices = in.point.size();
  float first = 0, reached = 0;
  if ((int)source->triangles.size() > SIMPLIFY_SLOPPY_ABOVE && target < SIMPLIFY_SLOPPY_TARGET)
    first = simplify_sloppy_pass(&in, vertices, SIMPLIFY_SLOPPY_TARGET);
  std::vector<unsigned int> out(in.indices.size());
  const size_t count = meshopt_simplify(out.data(), in.indices.data(), in.indices.size(),
                                        in.positions.data(), vertices, 3 * sizeof(float),
                                        (size_t)std::max(target, 1) * 3, (float)error, 0, &reached);
  simplify_result(source, in, out.data(), count, result);
  return (double)first + reached;
}

double import_simplify_sloppy(const ImportMesh* source, int target, ImportMesh* result) {
  SimplifyInput in;
  simplify_input(source, &in);
  const float reached = simplify_sloppy_pass(&in, in.point.size(), target);
  simplify_result(source, in, in.indices.data(), in.indices.size(), result);
  return reached;
}
