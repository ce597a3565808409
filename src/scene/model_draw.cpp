// Projection of a scene object's model onto the screen and its two drawings: solid through
// the render list with polygon inspection, or a wireframe drawn at once with point editing.
// The inspection state that the viewer's keys write is defined here, beside its one reader.

#include "scene/model_draw.h"

#include <cstdint>  // Required for: int64_t, INT32_MIN, INT32_MAX
#include <cstdio>   // Required for: std::snprintf

#include "draw/draw.h"    // Required for: draw_disc, draw_line, SCREEN_CENTRE, the colours
#include "draw/render.h"  // Required for: render_add_polygon, RENDER_MAX_POINTS
#include "draw/text.h"    // Required for: draw_text

constexpr double FOCAL = 256;  // projected units per unit of x / depth; doubled on screen
// Projected X and Y are held within this, so that screen positions stay a few screens
// around the view: far inside what the polygon filler and the line drawing can take.
constexpr int PROJECTED_LIMIT = 2000;
constexpr int AXIS_LENGTH = 100;  // model units from the origin to an axis end
constexpr int AXIS_COLOUR = COLOUR_GOLD;
constexpr int AXIS_LABEL_GAP = 3;                // pixels between an axis end and its label
constexpr int HIGHLIGHT = COLOUR_CYAN;           // the selected polygon
constexpr int HIGHLIGHT_OF_CYAN = COLOUR_WHITE;  // the highlight of a polygon cyan already
constexpr int MARKER_COLOUR = COLOUR_GREEN_1;    // the selected corner or point
constexpr int POINT_DISC_RADIUS = 2;
constexpr int READOUT_X = 10;
constexpr int POLYGON_READOUT_Y = 10;
constexpr int POINT_READOUT_Y = 25;

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
ProjectedPoint projected_points[PROJECTED_CAPACITY];  // model points, then three axis ends
char point_readout[READOUT_SIZE];                     // kept between frames
char polygon_readout[READOUT_SIZE];                   // kept between frames

// Inspection state
int wireframe = 0;
int show_axes = 0;
int point_cursor = 0;
int polygon_cursor = 0;
int point_move_x = 0;
int point_move_y = 0;
int point_move_z = 0;
int chosen_colour = -1;
uint8_t palette_cursor = 0;

static const char* const axis_labels[3] = {"x", "y", "z"};

// The number of model points that may be projected: never more than the table holds.
static int usable_point_count(const Model* model) {
  if (!model->points || model->point_count < 0) return 0;
  return model->point_count > MODEL_LOADED_CAPACITY ? MODEL_LOADED_CAPACITY : model->point_count;
}

static int usable_polygon_count(const Model* model) {
  return model->polygons && model->polygon_count > 0 ? model->polygon_count : 0;
}

// A cursor moved one step past either end comes round to the other: the keys move a cursor
// one step a frame, and the drawing wraps it before anything reads it. With count 0 it
// becomes -1 or 0, which names nothing; callers test for that. Written in place and only
// when it wraps: storing the global cursor every frame cost the solid frame's polygon loop
// one more instruction per polygon under callgrind.
static void wrap_cursor(int* cursor, int count) {
  if (*cursor < 0)
    *cursor = count - 1;
  else if (*cursor >= count)
    *cursor = 0;
}

static int clamp_projected(double value) {
  const int v = truncate_to_int(value);  // truncation towards zero, as everywhere
  return v > PROJECTED_LIMIT ? PROJECTED_LIMIT : v < -PROJECTED_LIMIT ? -PROJECTED_LIMIT : v;
}

// A point at or behind the viewer's plane is projected as if its depth were 1, in both
// drawings: the division has no meaning there.
static void project(const SceneObject* object, const Matrix3& transposed, double px, double py,
                    double pz, bool with_depth, ProjectedPoint* out) {
  Vector3 v{px, py, pz};
  transform_vector(v, transposed);
  double d = v.z + object->position.z;
  if (d <= 0) d = 1;
  const int x = clamp_projected((v.x + object->position.x) * FOCAL / d);
  const int y = clamp_projected((v.y + object->position.y) * FOCAL / d);
  out->x = SCREEN_CENTRE + 2 * x;
  out->y = SCREEN_CENTRE - 2 * y;
  if (with_depth) out->depth = truncate_to_int(d);
}

// Entries 0 to count - 1 for the model's points, then the x, y and z axis ends. Only the
// solid drawing has a use for the depth column.
static void project_model(const SceneObject* object, const Model* model, int count,
                          bool with_depth) {
  Matrix3 transposed;
  const Matrix3& o = object->orientation;
  transposed.row[0] = Vector3{o.row[0].x, o.row[1].x, o.row[2].x};
  transposed.row[1] = Vector3{o.row[0].y, o.row[1].y, o.row[2].y};
  transposed.row[2] = Vector3{o.row[0].z, o.row[1].z, o.row[2].z};
  for (int i = 0; i < count; ++i) {
    const ModelPoint& p = model->points[i];
    project(object, transposed, p.x, p.y, p.z, with_depth, &projected_points[i]);
  }
  project(object, transposed, AXIS_LENGTH, 0, 0, with_depth, &projected_points[count]);
  project(object, transposed, 0, AXIS_LENGTH, 0, with_depth, &projected_points[count + 1]);
  project(object, transposed, 0, 0, AXIS_LENGTH, with_depth, &projected_points[count + 2]);
}

// The corners in use: those before the first 0, at most eight.
static int corner_count(const ModelPolygon& polygon) {
  int n = 0;
  while (n < MODEL_MAX_CORNERS && polygon.corners[n] != 0) ++n;
  return n;
}

// A polygon that names a point beyond the table (the first three corners are read by the
// back-face test even when unused) is not drawn at all.
static bool corners_in_table(const ModelPolygon& polygon, int n, int point_count) {
  for (int k = 0; k < MODEL_MAX_CORNERS; ++k)
    if ((k < n || k < 3) && polygon.corners[k] >= point_count && polygon.corners[k] != 0)
      return false;
  return true;
}

static void draw_axes(int point_count) {
  const ProjectedPoint& origin = projected_points[0];
  for (int k = 0; k < 3; ++k) {
    const ProjectedPoint& end = projected_points[point_count + k];
    int points[2 * RENDER_MAX_POINTS] = {origin.x, origin.y, end.x, end.y};
    render_add_polygon(2, points, AXIS_COLOUR, 0);
    draw_text(end.x + AXIS_LABEL_GAP, end.y, axis_labels[k]);
  }
}

void draw_object(const SceneObject* object) {
  const Vector3& p = object->position;
  // The view pyramid |x| <= z, |y| <= z; its faces themselves pass.
  if (p.z < (p.x < 0 ? -p.x : p.x) || p.z < (p.y < 0 ? -p.y : p.y)) return;
  if (wireframe)
    draw_model_wireframe(object);
  else
    draw_model_solid(object);
}

// A point read from a file may lie at either end of the 32-bit range: a move stops there
// instead of overflowing to the other end.
static void move_point(ModelPoint* point) {
  const int32_t moves[3] = {point_move_x, point_move_y, point_move_z};
  int32_t* coordinates[3] = {&point->x, &point->y, &point->z};
  for (int k = 0; k < 3; ++k) {
    const int64_t moved = int64_t{*coordinates[k]} + moves[k];
    if (moved >= INT32_MIN && moved <= INT32_MAX) *coordinates[k] = static_cast<int32_t>(moved);
  }
}

// Where a pending move goes in solid drawing: the selected corner's point of the selected
// polygon, with both cursors wrapped as the drawing below will wrap them. Nothing when there
// is no such corner.
static void solid_apply_point_moves(Model* model, int point_count, int polygon_count) {
  if (polygon_count == 0) return;
  int polygon = polygon_cursor;
  wrap_cursor(&polygon, polygon_count);
  const ModelPolygon& selected = model->polygons[polygon];
  const int n = corner_count(selected);
  if (n == 0) return;
  int corner = point_cursor;
  wrap_cursor(&corner, n);
  const int number = selected.corners[corner];  // one-based point numbers: 0 is no point
  if (number >= point_count) return;
  move_point(&model->points[number]);
}

// The back-face test on the first three corners, a missing corner (0) taking entry 0, the
// origin's position. In 64 bits: the product of two screen differences can pass 32 bits.
static bool solid_faces_viewer(const ModelPolygon& polygon) {
  const ProjectedPoint& p1 = projected_points[polygon.corners[0]];
  const ProjectedPoint& p2 = projected_points[polygon.corners[1]];
  const ProjectedPoint& p3 = projected_points[polygon.corners[2]];
  const int64_t c = (int64_t{p1.x} - p2.x) * (int64_t{p3.y} - p2.y) -
                    (int64_t{p1.y} - p2.y) * (int64_t{p3.x} - p2.x);
  return c <= 0;  // clockwise on the screen, or on a line
}

// The selected polygon, facing the viewer: the pending colour, the highlight, the marker of
// the selected corner and the point read-out.
static void solid_enter_selected(const Model* model, ModelPolygon& polygon, int n,
                                 const int* points, int depth) {
  wrap_cursor(&point_cursor, n);
  if (chosen_colour >= 0) {  // a choice from the palette picker, applied once
    polygon.colour = palette_cursor;
    chosen_colour = -1;
  }
  palette_cursor = static_cast<uint8_t>(polygon.colour);  // the picker opens on it
  render_add_polygon(n, points, polygon.colour == HIGHLIGHT ? HIGHLIGHT_OF_CYAN : HIGHLIGHT, depth);
  if (n == 0) {
    std::snprintf(point_readout, sizeof point_readout, "Point: 0/0,  no corners");
    return;
  }
  // The list copies 16 ints from what it is given: hand it a whole array.
  const int marker[2 * RENDER_MAX_POINTS] = {points[2 * point_cursor],
                                             points[2 * point_cursor + 1]};
  render_add_polygon(1, marker, MARKER_COLOUR, 0);
  const int number = polygon.corners[point_cursor];
  const ModelPoint& p = model->points[number];
  std::snprintf(point_readout, sizeof point_readout, "Point: %d/%d,  [%d: %d,%d,%d]",
                point_cursor + 1, n, number, p.x, p.y, p.z);
}

void draw_model_solid(const SceneObject* object) {
  Model* model = model_get(object->model);
  if (!model) return;
  const int point_count = usable_point_count(model);
  const int polygon_count = usable_polygon_count(model);

  solid_apply_point_moves(model, point_count, polygon_count);
  point_move_x = point_move_y = point_move_z = 0;

  project_model(object, model, point_count, true);

  wrap_cursor(&polygon_cursor, polygon_count);

  for (int i = 0; i < polygon_count; ++i) {
    ModelPolygon& polygon = model->polygons[i];
    const int n = corner_count(polygon);
    if (corners_in_table(polygon, n, point_count) && solid_faces_viewer(polygon)) {
      int points[2 * RENDER_MAX_POINTS] = {};
      int depth = 0;  // of no account for a polygon without corners
      for (int k = 0; k < n; ++k) {
        const ProjectedPoint& corner = projected_points[polygon.corners[k]];
        points[2 * k] = corner.x;
        points[2 * k + 1] = corner.y;
        if (k == 0 || corner.depth < depth) depth = corner.depth;  // the nearest decides
      }
      if (i == polygon_cursor)
        solid_enter_selected(model, polygon, n, points, depth);
      else
        render_add_polygon(n, points, polygon.colour, depth);
    }
    if (i == polygon_cursor)  // whether or not it faced away
      std::snprintf(polygon_readout, sizeof polygon_readout, "Poligon: %d/%d, %d", i + 1,
                    model->polygon_count, polygon.colour);
  }

  if (polygon_count == 0) return;
  if (show_axes) draw_axes(point_count);
  draw_text(READOUT_X, POLYGON_READOUT_Y, polygon_readout);
  draw_text(READOUT_X, POINT_READOUT_Y, point_readout);
}

void draw_model_wireframe(const SceneObject* object) {
  Model* model = model_get(object->model);
  if (!model) return;
  const int point_count = usable_point_count(model);
  const int polygon_count = usable_polygon_count(model);

  // Compared as unsigned: a negative cursor counts as very large and wraps to point 1. A
  // model with nothing but its origin has no point 1, so the cursor stays on the origin.
  if (static_cast<unsigned>(point_cursor) >= static_cast<unsigned>(point_count))
    point_cursor = point_count > 1 ? 1 : 0;
  else if (point_cursor == 0)
    point_cursor = point_count - 1;

  if (point_cursor != 0 && point_cursor < point_count) {
    // Into the model record itself: the change lasts and is written by the model file writer.
    move_point(&model->points[point_cursor]);
  }
  point_move_x = point_move_y = point_move_z = 0;

  project_model(object, model, point_count, false);
  for (int i = 1; i < point_count; ++i) {
    const ProjectedPoint& p = projected_points[i];
    draw_disc(p.x, p.y, POINT_DISC_RADIUS, i == point_cursor ? MARKER_COLOUR : COLOUR_WHITE);
  }

  for (int i = 0; i < polygon_count; ++i) {
    const ModelPolygon& polygon = model->polygons[i];
    const int n = corner_count(polygon);
    if (!corners_in_table(polygon, n, point_count)) continue;
    for (int k = 1; k < n; ++k) {
      const ProjectedPoint& a = projected_points[polygon.corners[k - 1]];
      const ProjectedPoint& b = projected_points[polygon.corners[k]];
      draw_line(a.x, a.y, b.x, b.y);
    }
    if (n >= 3) {
      const ProjectedPoint& last = projected_points[polygon.corners[n - 1]];
      const ProjectedPoint& first = projected_points[polygon.corners[0]];
      draw_line(last.x, last.y, first.x, first.y);
    }
  }

  if (show_axes) draw_axes(point_count);

  if (point_cursor < point_count) {
    const ModelPoint& p = model->points[point_cursor];
    std::snprintf(point_readout, sizeof point_readout, "Point: %d/%d [%d,%d,%d]", point_cursor,
                  model->point_count - 1, p.x, p.y, p.z);
  } else {
    std::snprintf(point_readout, sizeof point_readout, "Point: none, the model has no points");
  }
  draw_text(READOUT_X, POLYGON_READOUT_Y, point_readout);
}
