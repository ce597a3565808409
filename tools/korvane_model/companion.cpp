// What the subcommands share: messages, options and numbers of the command line, and loading
// a model file into model number 1 through the viewer's reader or the import.

#include "companion.h"

#include <cerrno>
#include <cmath>    // Required for: std::isfinite
#include <cstdarg>  // Required for: va_list in the messages
#include <cstdio>
#include <cstdlib>  // Required for: strtol, strtod
#include <cstring>

#include "model/model_file.h"  // Required for: load_model_file

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
const char* companion_program_path = nullptr;
// Results of the last companion_read or companion_import. companion_read clears companion_why and
// companion_imported. companion_import sets companion_imported to 1 before it knows whether the
// import gives a model.
char companion_format[IMPORT_FORMAT_SIZE] = "";
int companion_imported = 0;
int companion_source_points = 0;
int companion_source_triangles = 0;
// Only companion_import_fitted sets the kept counts. companion_import does not clear them, so
// after a failed conversion they still hold an earlier import's numbers.
int companion_kept_points = 0;
int companion_kept_triangles = 0;
char companion_why[IMPORT_WHY_SIZE] = "";

// ----------------------------------------------------------------------------------------
// Command line
// ----------------------------------------------------------------------------------------
void companion_message(const char* format, ...) {
  std::fputs("korvane_model: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

int companion_usage_error(const char* command, const char* format, ...) {
  std::fputs("korvane_model: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  // With command "convert" the hint reads "Try 'korvane_model convert --help'."; with nullptr both
  // parts are empty and it reads "Try 'korvane_model --help'.".
  std::fprintf(stderr, "\nTry 'korvane_model %s%s--help'.\n", command ? command : "",
               command ? " " : "");
  return COMPANION_USAGE;
}

int companion_option(int argc, char** argv, int* i, const char* name, const char** value) {
  const char* arg = argv[*i];
  const size_t length = std::strlen(name);
  // A prefix match is not enough on its own: "--scale" is also a prefix of "--scalex", so the
  // character after the name decides.
  if (std::strncmp(arg, name, length) != 0) return 0;
  if (arg[length] == '=') {
    *value = arg + length + 1;
    return 1;
  }
  // Any other trailing character means a different argument, and the caller's later tests see it:
  // in convert, "-ox" ends as an unknown option.
  if (arg[length] != '\0') return 0;
  *value = *i + 1 < argc ? argv[*i + 1] : nullptr;
  if (*value) (*i)++;
  return 1;
}

int companion_is_help(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

int companion_parse_int(const char* text, long min, long max, int* out) {
  if (!text || *text == '\0') return -1;
  char* end = nullptr;
  // strtol sets errno only on overflow and never clears it, so it is cleared first. strtol also
  // skips leading blanks, so " 5" is accepted. The min/max test on the long keeps the cast to int
  // exact while both bounds lie within int.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno == ERANGE || value < min || value > max) return -1;
  *out = (int)value;
  return 0;
}

int companion_parse_double(const char* text, double* out) {
  if (!text || *text == '\0') return -1;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // strtod accepts "inf" and "nan" and gives HUGE_VAL on overflow; isfinite turns all three away,
  // so errno is not needed here.
  if (*end != '\0' || !std::isfinite(value)) return -1;
  *out = value;
  return 0;
}

// ----------------------------------------------------------------------------------------
// Models
// ----------------------------------------------------------------------------------------
void companion_model_name(const Model* model, char* out) {
  // A name of 32 characters fills the field with no terminating zero.
  const size_t length = strnlen(model->name, MODEL_NAME_SIZE);
  // length is at most MODEL_NAME_SIZE, so out needs MODEL_NAME_SIZE + 1 bytes for the zero.
  std::memcpy(out, model->name, length);
  out[length] = '\0';
}

void companion_copy_to_model_1(const Model* source) {
  Model* model = model_get(1);
  // Copying model 1 onto itself would overlap in memcpy, so that case returns at once. The caller
  // must keep source's counts within model 1's tables.
  if (!model || !source || source == model) return;
  std::memcpy(model->name, source->name, MODEL_NAME_SIZE);
  std::memcpy(model->points, source->points, sizeof(ModelPoint) * (size_t)source->point_count);
  std::memcpy(model->polygons, source->polygons,
              sizeof(ModelPolygon) * (size_t)source->polygon_count);
  model->point_count = source->point_count;
  model->polygon_count = source->polygon_count;
}

CompanionImport companion_import_defaults() {
  // The value-initialised request has scale, options and truncate all zero, so only fit and centre
  // differ from zero.
  CompanionImport request = {};
  request.placing.fit = COMPANION_IMPORT_FIT;
  request.placing.centre = 1;
  return request;
}

// The import works into its own tables, so that a failure halfway leaves model number 1 whole.
static ModelPoint companion_import_points[MODEL_LOADED_CAPACITY];
static ModelPolygon companion_import_polygons[MODEL_LOADED_CAPACITY];

int companion_import(const char* path, const CompanionImport* request) {
  companion_imported = 1;
  companion_why[0] = '\0';
  companion_source_points = companion_source_triangles = 0;
  static ImportMesh mesh;  // kept between calls: its tables' memory is used again
  ImportTally tally = {};
  const int converted =
      import_convert(path, &request->options, request->truncate, &mesh, &tally, companion_why);
  // On success import_convert has already done the fitting and filled the tally. On failure
  // mesh.format still names what was seen, for the message.
  if (converted == 0) return companion_import_fitted(&mesh, &tally, request);
  std::snprintf(companion_format, sizeof companion_format, "%s", mesh.format);
  return COMPANION_READ_NO_MODEL;
}

int companion_import_fitted(ImportMesh* mesh, const ImportTally* tally,
                            const CompanionImport* request) {
  // The format and counts are recorded before placing, so a later failure still reports them.
  std::snprintf(companion_format, sizeof companion_format, "%s", mesh->format);
  companion_source_points = tally->source_points;
  companion_source_triangles = tally->source_triangles;
  companion_kept_points = tally->kept_points;
  companion_kept_triangles = tally->kept_triangles;
  Model scratch = {};
  scratch.points = companion_import_points;
  scratch.polygons = companion_import_polygons;
  // Both stages write only into scratch, which points at the static tables, so a failure here
  // leaves model number 1 as it was.
  if (import_place(mesh, &request->placing, companion_why) != 0 ||
      import_to_model(mesh, &scratch, companion_why) != 0)
    return COMPANION_READ_NO_MODEL;
  companion_copy_to_model_1(&scratch);
  return COMPANION_READ_MODEL;
}

int companion_read(const char* path) {
  companion_imported = 0;
  companion_why[0] = '\0';
  Model* model = model_get(1);
  // The reader is silent about a file it cannot open: ask first, to be able to say so.
  FILE* probe = std::fopen(path, "r");
  // errno from the failed fopen is what companion_say_why reports, so nothing between here and
  // that call may change errno.
  if (!probe) return COMPANION_READ_UNOPENED;
  std::fclose(probe);
  const int kind = import_sniff(path, companion_format, companion_why);
  // import_sniff fills companion_format, and fills companion_why when it recognises nothing.
  if (kind == IMPORT_KIND_NONE) return COMPANION_READ_NO_MODEL;
  if (kind == IMPORT_KIND_OWN || kind == IMPORT_KIND_ASC) {
    // The reader leaves model number 1 untouched when the file gives no model, and a model it
    // gives has points and polygons: counts of 0 tell the two apart.
    const int32_t point_count = model->point_count;
    const int32_t polygon_count = model->polygon_count;
    model->point_count = 0;
    model->polygon_count = 0;
    load_model_file(path);
    if (model->point_count != 0) return COMPANION_READ_MODEL;
    // With no model, the saved counts come back, so model number 1 is as it was before.
    model->point_count = point_count;
    model->polygon_count = polygon_count;
    // Only the own syntax stops here. A 3D Studio ASCII file the reader refuses goes on to the
    // import.
    if (kind == IMPORT_KIND_OWN) {
      std::snprintf(companion_why, sizeof companion_why,
                    "gives no model; 'korvane_model check %s' shows why", path);
      return COMPANION_READ_NO_MODEL;
    }
  }
  // Other kinds, and ASCII exports the reader refused, take the import with the viewer's defaults.
  const CompanionImport request = companion_import_defaults();
  return companion_import(path, &request);
}

void companion_say_why(const char* path, int read) {
  switch (read) {
    case COMPANION_READ_UNOPENED:
      companion_message("%s: cannot open: %s", path, std::strerror(errno));
      break;
    case COMPANION_READ_NO_MODEL:
      companion_message("%s: %s", path, companion_why);
      break;
    default:
      break;
  }
}

int companion_load(const char* path) {
  const int read = companion_read(path);
  if (read == COMPANION_READ_MODEL) return 0;
  companion_say_why(path, read);
  return COMPANION_FAILED;
}
