// Headless Allegro, the generated input files, the standing frame and the random segments
// that the benchmarks and the instruction counter share.

#include "bench_support.h"

#include <allegro.h>

#include <cmath>  // Required for: std::sin, std::cos
#include <cstdio>

#include "model/model.h"
#include "model/model_file.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/star_field.h"
#include "shell/startup.h"
#include "shell/viewer.h"

// Each ring holds SPHERE_SECTORS points evenly spaced around it, and the rings sit at even angles
// between the two poles, which are not part of any ring.
constexpr int SPHERE_RINGS = 8;        // rings of points between the two poles
constexpr int SPHERE_SECTORS = 37;     // points per ring: 8 x 37 + 2 poles = 298
constexpr double SPHERE_RADIUS = 180;  // model units: about the size of the built-in models
constexpr int STAR_SEED = 12345;       // the same star field in every run
// Seeds the generator in make_segments, so every run draws the same segments.
constexpr int SEGMENT_SEED = 4711;

// Ties the sphere to the header's constants: 8 rings of 37 points plus 2 poles gives 298 point
// lines.
static_assert(SPHERE_RINGS * SPHERE_SECTORS + 2 == BENCH_LOADED_POINTS, "sphere points");
// The sphere has 37 north-cap triangles, 37 south-cap triangles and 7 bands of 37 quadrilaterals,
// 333 polygons in all, enough to fill the reader's 300.
static_assert((SPHERE_RINGS + 1) * SPHERE_SECTORS >= BENCH_LOADED_POLYGONS, "sphere polygons");

// ----------------------------------------------------------------------------------------
// Allegro
// ----------------------------------------------------------------------------------------
int bench_start_allegro() {
  if (start_headless(KORVANE_DAT_PATH) != 0) {
    std::fprintf(stderr, "cannot start Allegro headless with %s\n", KORVANE_DAT_PATH);
    return 1;
  }
  return 0;
}

// Releases what bench_start_allegro left in back_buffer and data_file, and sets both to null. Call
// it only after every benchmark has run, since the line and frame benchmarks draw into
// back_buffer.
void bench_stop_allegro() {
  destroy_bitmap(back_buffer);
  back_buffer = nullptr;
  unload_datafile(data_file);
  data_file = nullptr;
}

// ----------------------------------------------------------------------------------------
// Generated files
// ----------------------------------------------------------------------------------------
static std::string scratch_path(const char* name) {
  // The directory itself is not created here. If it is absent, the writers' fopen fails and they
  // return silently, and main's line counts catch the unwritten file.
  return std::string(KORVANE_BENCH_SCRATCH) + "/" + name;
}

// Point numbers of the sphere: 1 the north pole, then the rings from north to south, then
// the south pole. Faces are wound as the built-in solids: (P2 - P1) x (P3 - P1) points out.
static int sphere_point(int ring, int sector) {
  // Ring -1 is the north pole (1) and ring SPHERE_RINGS is the south pole (298). Sectors wrap, so
  // ring 0, sector 37 gives 2 + 0 + 0 = 2, closing the ring.
  if (ring < 0) return 1;
  if (ring >= SPHERE_RINGS) return BENCH_LOADED_POINTS;
  return 2 + ring * SPHERE_SECTORS + sector % SPHERE_SECTORS;
}

// Writes the points numbered 1 to 298 in the order sphere_point assumes, so the polygon lines can
// name their corners through it.
static void write_loaded_model(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "Name:Bench Sphere\n");
  std::fprintf(f, "point %3d:%d,%d,%d\n", 1, 0, 0, static_cast<int>(SPHERE_RADIUS));
  int number = 2;
  for (int ring = 0; ring < SPHERE_RINGS; ring++) {
    // Ring 0 lies at pi/9 from the north pole and ring 7 at 8pi/9, so no ring lands on a pole.
    const double theta = M_PI * (ring + 1) / (SPHERE_RINGS + 1);
    for (int sector = 0; sector < SPHERE_SECTORS; sector++) {
      const double phi = 2 * M_PI * sector / SPHERE_SECTORS;
      std::fprintf(f, "point %3d:%d,%d,%d\n", number++,
                   static_cast<int>(SPHERE_RADIUS * std::sin(theta) * std::cos(phi)),
                   static_cast<int>(SPHERE_RADIUS * std::sin(theta) * std::sin(phi)),
                   static_cast<int>(SPHERE_RADIUS * std::cos(theta)));
    }
  }
  std::fprintf(f, "point %3d:%d,%d,%d\n", number, 0, 0, -static_cast<int>(SPHERE_RADIUS));
  // A line of equals signs ends the point list before the polygon lines.
  std::fprintf(f, "====\n");
  // The two caps first, then the bands: the 33 lines the reader leaves out are bands.
  int polygon = 1;
  // These are polygons 1 to 37. Their colour 16 + polygon % 200 stays within 16..215.
  for (int s = 0; s < SPHERE_SECTORS; s++, polygon++) {
    std::fprintf(f, "polyg %3d:%d,%d,%d,%d\n", polygon, 16 + polygon % 200, sphere_point(-1, 0),
                 sphere_point(0, s), sphere_point(0, s + 1));
  }
  // These are polygons 38 to 74. The pole comes between the two ring points here, the reverse of
  // the north cap's order.
  for (int s = 0; s < SPHERE_SECTORS; s++, polygon++) {
    std::fprintf(f, "polyg %3d:%d,%d,%d,%d\n", polygon, 16 + polygon % 200,
                 sphere_point(SPHERE_RINGS - 1, s), sphere_point(SPHERE_RINGS, 0),
                 sphere_point(SPHERE_RINGS - 1, s + 1));
  }
  // These are 7 bands of 37 quadrilaterals, numbered 75 to 333. The reader stops at 300, so 301 to
  // 333 are left out.
  for (int ring = 0; ring + 1 < SPHERE_RINGS; ring++) {
    for (int s = 0; s < SPHERE_SECTORS; s++, polygon++) {
      std::fprintf(f, "polyg %3d:%d,%d,%d,%d,%d\n", polygon, 16 + polygon % 200,
                   sphere_point(ring, s), sphere_point(ring + 1, s), sphere_point(ring + 1, s + 1),
                   sphere_point(ring, s + 1));
    }
  }
  std::fclose(f);
}

// A band of triangles round a cylinder, as a modeller exports a large mesh.
static void write_large_3ds(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  const int header_lines = 5;
  // The counts fill exactly 100,000 lines: 5 header lines, 33332 vertex lines, "Face list:", then
  // 33331 faces of two lines each.
  const int vertices = (BENCH_LARGE_FILE_LINES - header_lines - 1) / 3 + 1;  // 33332
  const int faces = (BENCH_LARGE_FILE_LINES - header_lines - 1 - vertices) / 2;
  std::fprintf(f, "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n\n");
  std::fprintf(f, "Named object: \"Mesh01\"\n");
  std::fprintf(f, "Tri-mesh, Vertices: %d     Faces: %d\n", vertices, faces);
  std::fprintf(f, "Vertex list:\n");
  // Vertices go 64 to a ring of radius 150, and each ring is 0.75 above the one before, so the
  // model is a cylinder.
  for (int v = 0; v < vertices; v++) {
    const double phi = 2 * M_PI * (v % 64) / 64;
    std::fprintf(f, "Vertex %d:  X: %.6f     Y: %.6f     Z: %.6f\n", v, 150 * std::cos(phi),
                 150 * std::sin(phi), -200.0 + (v / 64) * 0.75);
  }
  std::fprintf(f, "Face list:\n");
  for (int i = 0; i < faces; i++) {
    // Corners are taken modulo the vertex count, so every index names a listed vertex; the last
    // faces wrap back to the start.
    std::fprintf(f, "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:1\n", i, i % vertices,
                 (i + 1) % vertices, (i + 64) % vertices);
    std::fprintf(f, "Material:\"Material%d\"\n", 16 + i % 200);
  }
  std::fclose(f);
}

// Every face names vertices beyond the 298 listed, so each one reads and none is accepted.
static void write_parsed_3ds(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  const int header_lines = 5;
  const int vertices = BENCH_LOADED_POINTS;
  // Here (100000 - 5 - 298 - 1) / 2 = 49848 faces, so the file again totals 100,000 lines.
  const int faces = (BENCH_LARGE_FILE_LINES - header_lines - vertices - 1) / 2;
  std::fprintf(f, "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n\n");
  std::fprintf(f, "Named object: \"Mesh02\"\n");
  std::fprintf(f, "Tri-mesh, Vertices: %d     Faces: %d\n", vertices, faces);
  std::fprintf(f, "Vertex list:\n");
  for (int v = 0; v < vertices; v++) {
    const double phi = 2 * M_PI * (v % 64) / 64;
    std::fprintf(f, "Vertex %d:  X: %.6f     Y: %.6f     Z: %.6f\n", v, 150 * std::cos(phi),
                 150 * std::sin(phi), -200.0 + (v / 64) * 0.75);
  }
  std::fprintf(f, "Face list:\n");
  for (int i = 0; i < faces; i++) {
    // Corners run from 298 to 1297, all at or past the vertex count.
    std::fprintf(f, "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:1\n", i, vertices + i % 1000,
                 vertices + (i + 1) % 1000, vertices + (i + 64) % 1000);
    std::fprintf(f, "Material:\"Material%d\"\n", 16 + i % 200);
  }
  std::fclose(f);
}

// An empty path means the file is not yet written. The path is set before the write, so a failed
// write is not retried and later calls return the same path.
const std::string& bench_loaded_model_file() {
  static std::string path;
  if (path.empty()) {
    path = scratch_path("bench_sphere.txt");
    write_loaded_model(path);
  }
  return path;
}

const std::string& bench_large_3ds_file() {
  static std::string path;
  if (path.empty()) {
    path = scratch_path("bench_large.asc");
    write_large_3ds(path);
  }
  return path;
}

const std::string& bench_parsed_3ds_file() {
  static std::string path;
  if (path.empty()) {
    path = scratch_path("bench_parsed.asc");
    write_parsed_3ds(path);
  }
  return path;
}

// ----------------------------------------------------------------------------------------
// The standing frame
// ----------------------------------------------------------------------------------------
// Model number 1 as built, kept while a loaded model stands in its place.
static ModelKept saved_model_1;
static int model_1_saved = 0;

// Model 1 is kept only on the first load, so a later load cannot save the loaded sphere as the
// built-in original.
static void load_in_place_of_model_1() {
  if (!model_1_saved) {
    model_keep_1(&saved_model_1);
    model_1_saved = 1;
  }
  load_model_file(bench_loaded_model_file().c_str());
}

// Does nothing if no model was kept, and may be called any number of times.
void bench_restore_model_1() {
  if (model_1_saved) model_put_back_1(&saved_model_1);
}

// The model goes into place first, then the flight, palette and edit state are zeroed, so every
// call yields the same frame. Asking for model 1 restores the built-in one, so a loaded sphere
// never stands in for it.
void bench_frame_setup(int model_number, int wireframe_drawing) {
  if (model_number == 0) {
    load_in_place_of_model_1();
    model_number = 1;
  } else if (model_number == 1) {
    bench_restore_model_1();
  }
  // Seeded before viewer_reset and the scene calls, so any random draws in them repeat across
  // runs.
  random_seed(STAR_SEED);
  viewer_reset();
  flight_speed = flight_roll = flight_climb = 0;
  palette_mode = 0;
  chosen_colour = -1;
  point_cursor = polygon_cursor = 0;
  point_move_x = point_move_y = point_move_z = 0;
  wireframe = wireframe_drawing;
  show_axes = 1;
  current_model = model_number;
  // Slot 0 is emptied before the model is added into it.
  scene_remove_object(0);
  scene_add_object(model_number, 0, 0, BENCH_STANDING_DEPTH, &start_orientation, -TURN_ENDLESS, 0,
                   -TURN_ENDLESS);
  z_speed = 0;
  // The first timed frame starts from a blank back buffer.
  clear_to_color(back_buffer, 0);
}

int bench_largest_builtin_model() {
  // The comparison is strict, so a tie goes to the lower model number. Starting best_size at -1
  // lets model 1 qualify even when it is empty.
  int best = 1, best_size = -1;
  for (int n = 1; n <= MODEL_BUILTIN_COUNT; n++) {
    const Model* m = model_get(n);
    const int size = m->point_count + m->polygon_count;
    if (size > best_size) {
      best = n;
      best_size = size;
    }
  }
  return best;
}

std::string bench_model_name(int model_number) {
  const Model* m = model_get(model_number);
  // strnlen keeps the read within MODEL_NAME_SIZE even when the name fills the whole array without
  // a terminator.
  return std::string(m->name, strnlen(m->name, MODEL_NAME_SIZE));
}

// ----------------------------------------------------------------------------------------
// Random segments
// ----------------------------------------------------------------------------------------
static int segment_table[4 * BENCH_SEGMENT_COUNT];
// Also serves as the "made" flag: every segment adds at least 2 pixels, so the count is non-zero
// once make_segments has run.
static long segment_pixels = 0;

static void make_segments() {
  uint32_t state = SEGMENT_SEED;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    // The results run from 1 to 510, keeping end points off the 512-pixel view's outer rows and
    // columns.
    return static_cast<int>((state >> 8) % 510) + 1;  // inside the border
  };
  for (int i = 0; i < BENCH_SEGMENT_COUNT; i++) {
    int x1, y1, x2, y2;
    do {
      x1 = next();
      y1 = next();
      x2 = next();
      y2 = next();
    } while (x1 == x2 || y1 == y2);
    int* s = segment_table + 4 * i;
    s[0] = x1;
    s[1] = y1;
    s[2] = x2;
    s[3] = y2;
    // For example, (10,20) to (40,25) gives dx 30 and dy 5, so it counts 31 pixels.
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    segment_pixels += (dx > dy ? dx : dy) + 1;
  }
}

const int* bench_segments() {
  if (segment_pixels == 0) make_segments();
  return segment_table;
}

long bench_segment_pixels() {
  if (segment_pixels == 0) make_segments();
  return segment_pixels;
}

// ----------------------------------------------------------------------------------------
// The plain read
// ----------------------------------------------------------------------------------------
long bench_plain_read(const char* path) {
  FILE* f = std::fopen(path, "r");
  // Returns -1 when the file cannot be opened; main treats any count of 0 or less as an unwritten
  // file.
  if (!f) return -1;
  char line[256];
  long lines = 0;
  while (std::fgets(line, sizeof line, f)) lines++;
  std::fclose(f);
  return lines;
}
