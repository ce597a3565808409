// The import's join: neighbouring triangles of one colour and one plane gathered into flat
// regions, each cut into as few convex polygons of up to eight corners as a greedy merge of
// its outline's triangles finds, so that the viewer's 300 polygons hold more of a shape.

#include <algorithm>      // Required for: std::stable_sort, std::sort, std::adjacent_find
#include <cmath>          // Required for: std::sqrt, std::fabs
#include <cstdint>        // Required for: uint64_t, the edge keys
#include <unordered_map>  // Required for: the triangle on each side of an edge

#include "import.h"

// cos 0.5 degrees: triangles whose normals are this near lie in one plane (and their corners
// within JOIN_PLANE_SHARE of it).
constexpr double JOIN_COS_ANGLE = 0.99996192306;
constexpr double JOIN_PLANE_SHARE = 1e-4;  // of the model's size: corners nearer lie in the plane
constexpr double JOIN_STRAIGHT = 1e-4;     // sine of a turn: a corner turning less is on a side
constexpr int JOIN_MANY_TRIANGLES = -2;    // an edge run the same way by several triangles

static Vector3 join_minus(const Vector3& a, const Vector3& b) {
  return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

static Vector3 join_cross(const Vector3& u, const Vector3& v) {
  return Vector3{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

static uint64_t join_edge(int from, int to) {
  return (uint64_t)(uint32_t)from << 32 | (uint32_t)to;
}

// How the boundary turns at corner k about normal: 1 a corner, 0 a straight run along a side,
// -1 inwards or back on itself, which no convex polygon does.
static int join_turn(const ImportMesh* mesh, const std::vector<int>& ring, size_t k,
                     const Vector3& normal) {
  const size_t n = ring.size();
  const Vector3& p = mesh->points[ring[(k + n - 1) % n]];
  const Vector3& v = mesh->points[ring[k]];
  const Vector3& w = mesh->points[ring[(k + 1) % n]];
  const Vector3 in = join_minus(v, p), out = join_minus(w, v);
  const double lengths = std::sqrt(dot_product(in, in) * dot_product(out, out));
  if (lengths == 0) return -1;
  const double sine = dot_product(join_cross(in, out), normal) / lengths;
  if (sine > JOIN_STRAIGHT) return 1;
  if (sine >= -JOIN_STRAIGHT && dot_product(in, out) > 0) return 0;
  return -1;
}

// The corners of ring: its turning points, or -1 when it is not convex.
static int join_corners(const ImportMesh* mesh, const std::vector<int>& ring,
                        const Vector3& normal) {
  int corners = 0;
  for (size_t k = 0; k < ring.size(); k++) {
    const int turn = join_turn(mesh, ring, k, normal);
    if (turn < 0) return -1;
    corners += turn;
  }
  return corners;
}

static double join_size(const ImportMesh* mesh) {
  if (mesh->points.empty()) return 0;
  Vector3 low = mesh->points[0], high = low;
  for (const Vector3& p : mesh->points) {
    low = Vector3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = Vector3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const Vector3 span = join_minus(high, low);
  return std::max(span.x, std::max(span.y, span.z));
}

// The ring of a and ring b made one across the sides they share, which must run as one chain
// (a's from s to e, b's from e to s); empty where they share none, several chains (the union
// would hold a hole) or a point away from the chain (it would pinch). The chain's inner points
// are left out.
static std::vector<int> join_union(const std::vector<int>& a, const std::vector<int>& b) {
  const size_t na = a.size(), nb = b.size();
  auto in_b = [&](int from, int to) {  // b runs to -> from
    for (size_t k = 0; k < nb; k++)
      if (b[k] == to && b[(k + 1) % nb] == from) return true;
    return false;
  };
  std::vector<char> shared(na);
  size_t count = 0;
  for (size_t k = 0; k < na; k++) count += shared[k] = in_b(a[k], a[(k + 1) % na]);
  if (count == 0 || count == na) return {};
  // The chain's first side is the shared one after a side that is not.
  size_t first = 0;
  while (!(shared[first] && !shared[(first + na - 1) % na])) first++;
  for (size_t k = 0; k < count; k++)
    if (!shared[(first + k) % na]) return {};  // a second chain
  const int s = a[first], e = a[(first + count) % na];
  std::vector<int> joined;
  for (size_t k = first + count; k <= first + na; k++) joined.push_back(a[k % na]);  // e .. s
  size_t start = 0;
  while (b[start] != s) start++;
  for (size_t k = start + 1; b[k % nb] != e; k++) joined.push_back(b[k % nb]);
  std::vector<int> sorted = joined;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return {};
  return joined;
}

struct JoinRegion {
  std::vector<int> members;  // triangles
  Vector3 normal;            // of its first triangle; every member lies in that plane
  int colour;
};

// Merges rings that share a side while the union stays convex with at most
// MODEL_MAX_CORNERS corners, then appends what is left to polygons.
static void join_merge(const ImportMesh* mesh, const JoinRegion& region,
                       std::vector<std::vector<int>>& rings, std::vector<ImportPolygon>* polygons) {
  std::unordered_map<uint64_t, int> owner;  // side as a ring runs it -> that ring
  for (size_t r = 0; r < rings.size(); r++)
    for (size_t k = 0; k < rings[r].size(); k++)
      owner[join_edge(rings[r][k], rings[r][(k + 1) % rings[r].size()])] = (int)r;
  for (int changed = 1; changed;) {
    changed = 0;
    for (size_t r = 0; r < rings.size(); r++) {
      for (size_t k = 0; k < rings[r].size(); k++) {
        const size_t n = rings[r].size();
        auto found = owner.find(join_edge(rings[r][(k + 1) % n], rings[r][k]));
        if (found == owner.end() || found->second == (int)r || rings[found->second].empty())
          continue;
        std::vector<int>& other = rings[found->second];
        std::vector<int> joined = join_union(rings[r], other);
        if (joined.empty()) continue;
        const int corners = join_corners(mesh, joined, region.normal);
        if (corners < 3 || corners > MODEL_MAX_CORNERS) continue;
        other.clear();
        rings[r].swap(joined);
        for (size_t e = 0; e < rings[r].size(); e++)
          owner[join_edge(rings[r][e], rings[r][(e + 1) % rings[r].size()])] = (int)r;
        changed = 1;
        k = (size_t)-1;  // the ring has new sides: from its start again
      }
    }
  }
  for (const std::vector<int>& ring : rings) {
    if (ring.empty()) continue;
    ImportPolygon polygon{};
    polygon.colour = region.colour;
    for (size_t k = 0; k < ring.size(); k++) {
      // A lone triangle keeps its three corners however thin it is.
      if (ring.size() > 3 && join_turn(mesh, ring, k, region.normal) == 0) continue;
      polygon.corner[polygon.corner_count++] = ring[k];
    }
    polygons->push_back(polygon);
  }
}

// The region's outline as one ring wound as its triangles, or empty where it has a hole or
// touches itself at a point: those keep their own triangles.
static std::vector<int> join_outline(const ImportMesh* mesh, const JoinRegion& region) {
  std::unordered_map<uint64_t, int> inner;
  for (int t : region.members) {
    const int* c = mesh->triangles[t].corner;
    for (int e = 0; e < 3; e++) inner[join_edge(c[e], c[(e + 1) % 3])] = 1;
  }
  std::unordered_map<int, int> next;  // outline point -> the next one
  for (int t : region.members) {
    const int* c = mesh->triangles[t].corner;
    for (int e = 0; e < 3; e++) {
      if (inner.count(join_edge(c[(e + 1) % 3], c[e]))) continue;
      if (!next.emplace(c[e], c[(e + 1) % 3]).second) return {};
    }
  }
  std::vector<int> ring;
  const int start = next.begin()->first;
  int at = start;
  do {
    ring.push_back(at);
    auto found = next.find(at);
    if (found == next.end() || ring.size() > next.size()) return {};
    at = found->second;
  } while (at != start);
  if (ring.size() != next.size()) return {};
  return ring;
}

// Cuts the ring (its straight points left out) into triangles by clipping ears in the
// region's plane; empty where the ring is not a simple polygon.
static std::vector<std::vector<int>> join_ears(const ImportMesh* mesh, const JoinRegion& region,
                                               const std::vector<int>& outline) {
  std::vector<int> ring;
  for (size_t k = 0; k < outline.size(); k++)
    if (join_turn(mesh, outline, k, region.normal) != 0) ring.push_back(outline[k]);
  const Vector3& n = region.normal;
  const Vector3 across = std::fabs(n.x) < 0.6 ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
  const Vector3 u = normalise(join_cross(n, across)), v = join_cross(n, u);  // u x v = n
  std::vector<double> x, y;
  for (int p : ring) {
    x.push_back(dot_product(mesh->points[p], u));
    y.push_back(dot_product(mesh->points[p], v));
  }
  auto turn = [&](int a, int b, int c) {
    return (x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]);
  };
  std::vector<int> left(ring.size());
  for (size_t k = 0; k < ring.size(); k++) left[k] = (int)k;
  std::vector<std::vector<int>> ears;
  while (left.size() > 3) {
    const size_t count = left.size();
    size_t ear = count;
    for (size_t k = 0; k < count && ear == count; k++) {
      const int a = left[(k + count - 1) % count], b = left[k], c = left[(k + 1) % count];
      if (turn(a, b, c) <= 0) continue;
      int clear = 1;
      for (size_t m = 0; m < count && clear; m++) {
        const int p = left[m];
        if (p == a || p == b || p == c) continue;
        clear = !(turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0);
      }
      if (clear) ear = k;
    }
    if (ear == count) return {};
    ears.push_back(
        {ring[left[(ear + count - 1) % count]], ring[left[ear]], ring[left[(ear + 1) % count]]});
    left.erase(left.begin() + ear);
  }
  if (left.size() == 3) ears.push_back({ring[left[0]], ring[left[1]], ring[left[2]]});
  return ears;
}

static void join_region(const ImportMesh* mesh, const JoinRegion& region,
                        std::vector<ImportPolygon>* polygons) {
  std::vector<std::vector<int>> rings;
  const std::vector<int> outline =
      region.members.size() > 1 ? join_outline(mesh, region) : std::vector<int>();
  if (!outline.empty()) {
    // A convex outline is the polygon; another is cut anew, without the inner points.
    const int corners = join_corners(mesh, outline, region.normal);
    if (corners >= 3 && corners <= MODEL_MAX_CORNERS)
      rings.push_back(outline);
    else
      rings = join_ears(mesh, region, outline);
  }
  if (rings.empty()) {
    for (int t : region.members) {
      const int* c = mesh->triangles[t].corner;
      rings.push_back({c[0], c[1], c[2]});
    }
  }
  join_merge(mesh, region, rings, polygons);
}

void import_join(ImportMesh* mesh, const std::vector<int>& entries) {
  const int count = (int)mesh->triangles.size();
  mesh->polygons.clear();
  std::vector<Vector3> normal(count);
  std::vector<double> area(count);
  std::unordered_map<uint64_t, int> side;  // edge as a triangle runs it -> that triangle
  side.reserve(3 * count);
  for (int k = 0; k < count; k++) {
    const int* c = mesh->triangles[k].corner;
    const Vector3& a = mesh->points[c[0]];
    const Vector3 n =
        join_cross(join_minus(mesh->points[c[1]], a), join_minus(mesh->points[c[2]], a));
    area[k] = std::sqrt(dot_product(n, n));
    normal[k] = normalise(n);
    for (int e = 0; e < 3; e++) {
      auto placed = side.emplace(join_edge(c[e], c[(e + 1) % 3]), k);
      if (!placed.second) placed.first->second = JOIN_MANY_TRIANGLES;
    }
  }
  // The largest triangles seed first, so that a big flat face's plane is its own.
  std::vector<int> order(count);
  for (int k = 0; k < count; k++) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return area[a] > area[b]; });
  const double plane_reach = join_size(mesh) * JOIN_PLANE_SHARE;
  std::vector<char> taken(count, 0);
  JoinRegion region;
  for (int seed : order) {
    if (taken[seed]) continue;
    taken[seed] = 1;
    region.members.assign(1, seed);
    region.normal = normal[seed];
    region.colour = entries[seed];
    const Vector3 origin = mesh->points[mesh->triangles[seed].corner[0]];
    for (size_t i = 0; i < region.members.size() && area[seed] > 0; i++) {
      const int* c = mesh->triangles[region.members[i]].corner;
      for (int e = 0; e < 3; e++) {
        // The neighbour runs this edge the other way.
        auto found = side.find(join_edge(c[(e + 1) % 3], c[e]));
        if (found == side.end() || found->second < 0) continue;
        const int t = found->second;
        if (taken[t] || entries[t] != region.colour || area[t] == 0 ||
            dot_product(normal[t], region.normal) < JOIN_COS_ANGLE)
          continue;
        int flat = 1;
        for (int p : mesh->triangles[t].corner)
          flat = flat && std::fabs(dot_product(join_minus(mesh->points[p], origin),
                                               region.normal)) <= plane_reach;
        if (!flat) continue;
        taken[t] = 1;
        region.members.push_back(t);
      }
    }
    join_region(mesh, region, &mesh->polygons);
  }
}
