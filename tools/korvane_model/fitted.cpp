// A model drawn to fill a square, with no polygon selected: the cells of the sheet, the
// thumbnails and the frames of the turntable GIF. Drawn by the viewer's own frame code.

#include <allegro.h>  // Required for: BITMAP, stretch_blit

#include <cmath>  // Required for: std::sqrt

#include "companion.h"
#include "shell/startup.h"  // Required for: back_buffer, SCREEN_SIZE

constexpr int FITTED_MARGIN = 8;      // pixels between a model and its square's edge
constexpr int FITTED_PITCH = -8;      // turn steps: seen a little from above
constexpr int FITTED_YAW = 12;        // and from the side
constexpr double FITTED_FOCAL = 512;  // pixels per unit of x / depth on the screen

int companion_fit_depth(const Model* model, int cell) {
  double radius = 1;
  for (int i = 1; i < model->point_count; i++) {
    const ModelPoint& p = model->points[i];
    const double r = std::sqrt((double)p.x * p.x + (double)p.y * p.y + (double)p.z * p.z);
    if (r > radius) radius = r;
  }
  // No point, turned any way, comes nearer the square's edge than the margin: the sphere
  // round the origin is fitted, so every orientation of a turntable fits too.
  const double half = cell / 2 - FITTED_MARGIN;
  return (int)(radius + FITTED_FOCAL * radius / half) + 1;
}

void companion_draw_fitted(const Model* source, const Matrix3* orientation, int cell, BITMAP* out,
                           int x, int y, int size) {
  companion_copy_to_model_1(source);
  Model* model = model_get(1);
  // An empty polygon after the model's own takes the selection, so no face is highlighted
  // and the read-out names no polygon. A full table keeps the first polygon selected.
  const int appended = model->polygon_count < MODEL_LOADED_CAPACITY ? 1 : 0;
  const int cursor = appended ? model->polygon_count : 0;
  if (appended) {
    model->polygons[model->polygon_count] = ModelPolygon{};
    model->polygon_count++;
  }
  CompanionView view = {};
  view.model = 1;
  view.depth = companion_fit_depth(model, cell);
  if (orientation) {
    view.orientation = orientation;
  } else {
    view.pitch = FITTED_PITCH;
    view.yaw = FITTED_YAW;
  }
  view.polygon_cursor = cursor;
  companion_draw_view(&view);
  model->polygon_count -= appended;  // the record as it came, for the next drawing
  // The square stays clear of the read-outs at the top and the captions at the bottom.
  const int from = SCREEN_SIZE / 2 - cell / 2;
  stretch_blit(back_buffer, out, from, from, cell, cell, x, y, size, size);
}
