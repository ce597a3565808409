// Model number 1 kept and put back: the record that the reader, the editing keys and the
// tools' scratch drawing all write over, restored for whoever has to hand it on unchanged.

#include <cstring>  // Required for: std::memcpy

#include "model/model.h"

void model_keep_1(ModelKept* kept) {
  const Model* model = model_get(1);
  kept->record = *model;
  std::memcpy(kept->points, model->points, sizeof kept->points);
  std::memcpy(kept->polygons, model->polygons, sizeof kept->polygons);
}

void model_put_back_1(const ModelKept* kept) {
  Model* model = model_get(1);
  // The tables through the kept pointers: they name model 1's own tables whatever was
  // written into the record's pointer fields meanwhile.
  std::memcpy(kept->record.points, kept->points, sizeof kept->points);
  std::memcpy(kept->record.polygons, kept->polygons, sizeof kept->polygons);
  *model = kept->record;
}
