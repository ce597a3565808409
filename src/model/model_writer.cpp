// The model file writer: a model in the own syntax, under a short name made from its name,
// written beside the old file and put in its place only when every write went through.

#include <signal.h>  // Required for: sigaction(), SIGXFSZ
#include <unistd.h>  // Required for: fsync(), fileno() on the temporary file

#include <cstdio>
#include <cstring>

#include "model/model.h"
#include "model/model_file.h"

// ----------------------------------------------------------------------------------------
// Writer
// ----------------------------------------------------------------------------------------
constexpr int WRITER_NAME_LENGTH = MODEL_SAVE_NAME_SIZE - 1;  // characters of a file name
constexpr int WRITER_DOT_AT = 8;  // a file name this long gets its "." before the next character
static const char WRITER_TEMPORARY_SUFFIX[] = ".tmp";  // never part of a file name made here
constexpr int WRITER_PATH_SIZE = 4096;  // bytes of a temporary file's path, the zero included

static int writer_keeps(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Every line ends in CR LF whatever the platform, so the file is opened binary. Returns 0
// when every line was handed to the stream.
static int writer_put_model(FILE* file, const Model* model) {
  int failed = 0;
  failed |= std::fprintf(file, "Name:%.*s\r\n", MODEL_NAME_SIZE, model->name) < 0;
  for (int i = 1; i < model->point_count; i++) {
    const ModelPoint* point = &model->points[i];
    failed |= std::fprintf(file, "point %3d:%d,%d,%d\r\n", i, point->x, point->y, point->z) < 0;
  }
  failed |= std::fprintf(file, "====\r\n") < 0;
  // Polygon numbers are one-based and keep counting across the empty polygons left out.
  for (int j = 1; j <= model->polygon_count; j++) {
    const ModelPolygon* polygon = &model->polygons[j - 1];
    if (polygon->corners[0] == 0) continue;
    // A colour with no name is written as one the reader would have made of it.
    const int colour = colour_from_value(polygon->colour);
    failed |= std::fprintf(file, "polyg %3d:%s,%u", j, colour_names[colour],
                           (unsigned)polygon->corners[0]) < 0;
    for (int k = 1; k < MODEL_MAX_CORNERS && polygon->corners[k] != 0; k++) {
      failed |= std::fprintf(file, ",%u", (unsigned)polygon->corners[k]) < 0;
    }
    failed |= std::fprintf(file, "\r\n") < 0;
  }
  return failed ? -1 : 0;
}

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
void model_file_name_of(const char* model_name, char* out) {
  int length = 0;
  out[length++] = '_';
  // Only letters, digits, "-" and "_" pass, so no name can leave the working directory.
  for (int i = 0; i < MODEL_NAME_SIZE && model_name[i] != '\0' && length < WRITER_NAME_LENGTH;
       i++) {
    if (length == WRITER_DOT_AT) out[length++] = '.';
    if (writer_keeps(model_name[i])) out[length++] = model_name[i];
  }
  out[length] = '\0';
}

int save_model_file_as(int model_number, char* file_name) {
  if (file_name) file_name[0] = '\0';
  const Model* model = model_get(model_number);
  if (!model) return -1;
  char name[MODEL_SAVE_NAME_SIZE];
  model_file_name_of(model->name, name);
  if (file_name) std::memcpy(file_name, name, sizeof name);
  return save_model_file_to(model_number, name);
}

int save_model_file_to(int model_number, const char* path) {
  const Model* model = model_get(model_number);
  if (!model || !path) return -1;
  // A failed save must never cost the file it would have replaced: all is written beside it,
  // and the rename that replaces it happens only when every byte has reached the disk.
  char temporary[WRITER_PATH_SIZE];
  const int length =
      std::snprintf(temporary, sizeof temporary, "%s%s", path, WRITER_TEMPORARY_SUFFIX);
  if (length < 0 || length >= (int)sizeof temporary) return -1;  // never a shortened name
  FILE* file = std::fopen(temporary, "wb");
  if (!file) return -1;
  // A write past the file size limit (ulimit -f) raises SIGXFSZ, which would end the program
  // with the temporary file half written: ignored while writing, the write fails instead.
  struct sigaction ignore = {};
  struct sigaction previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  int status = writer_put_model(file, model);
  if (std::fflush(file) != 0 || std::ferror(file)) status = -1;
  if (status == 0 && fsync(fileno(file)) != 0) status = -1;
  if (std::fclose(file) != 0) status = -1;
  sigaction(SIGXFSZ, &previous, nullptr);
  if (status == 0 && std::rename(temporary, path) != 0) status = -1;
  if (status != 0) std::remove(temporary);
  return status;
}
