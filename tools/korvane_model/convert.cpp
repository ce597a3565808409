// korvane_model convert: a model from the viewer's own syntax, a 3D Studio ASCII export or an
// OBJ file, placed and scaled on request, written in the own syntax by the viewer's writer
// and read back through the viewer's reader to prove that it loads as the same model.

#include <cerrno>
#include <cmath>  // Required for: std::fabs
#include <cstdio>
#include <cstring>

#include "companion.h"
#include "model/model_file.h"  // Required for: load_model_file, save_model_file_to
#include "obj_reader.h"

static const char CONVERT_USAGE[] =
    "Usage: korvane_model convert IN -o OUT [--scale S | --fit N] [--centre] [--truncate]\n"
    "                             [--name NAME]\n"
    "\n"
    "Writes the model of IN to OUT in the viewer's own syntax, with the viewer's own writer.\n"
    "IN is read as the viewer reads it (its own syntax or a 3D Studio ASCII export), or, when\n"
    "it ends in .obj, as a Wavefront OBJ file: v and f lines (v/vt/vn corners and negative\n"
    "numbers too), faces of more than 8 corners split into several, usemtl names such as\n"
    "Material49 or a colour name (RED, gold ...) giving the colour, other names white.\n"
    "OUT is read back before the command ends, and it loads as the model written.\n"
    "\n"
    "  -o OUT       the file to write (replaced when it exists)\n"
    "  --scale S    multiply every coordinate by S (above 0)\n"
    "  --fit N      scale so that the model's largest extent is N units\n"
    "  --centre     move the points so that the middle of their box is the origin, about\n"
    "               which the viewer turns the model\n"
    "  --truncate   keep what fits the viewer's limits (298 points, 300 polygons) and drop\n"
    "               the rest, instead of refusing the model\n"
    "  --name NAME  the model's name (at most 32 characters)\n"
    "\n"
    "Coordinates are whole numbers. An OBJ model is scaled before they are cut towards zero;\n"
    "the viewer's reader cuts those of a 3D Studio export as it reads them.\n";

constexpr double CONVERT_SMALL = 20;  // units: a model smaller shows as a speck at depth 500
constexpr double CONVERT_INT_LIMIT = 2147483648.0;  // a coordinate's magnitude stays below

struct ConvertRequest {
  const char* in;
  const char* out;
  const char* name;
  double scale;  // 0: none
  double fit;    // 0: none
  int centre;
  int truncate;
};

static int convert_table_full = 0;  // the viewer's reader reported a full table
static Vector3 convert_places[MODEL_LOADED_CAPACITY];
static ModelPoint convert_points[MODEL_LOADED_CAPACITY];  // what was written, for the read-back
static ModelPolygon convert_polygons[MODEL_LOADED_CAPACITY];

static void convert_listen(void*, int, const char* why) {
  // The reader's words; a table-full reason is the one sign that the file held more.
  if (std::strstr(why, "table full")) convert_table_full = 1;
}

// Moves and scales the model's points (not the origin) from their exact places: an OBJ
// file's coordinates before they were cut to whole numbers, another model's points.
static int convert_place(const ConvertRequest* request, Model* model) {
  const int count = model->point_count;
  for (int i = 1; i < count; i++) {
    const ModelPoint& p = model->points[i];
    convert_places[i] =
        companion_loaded_obj ? obj_points[i] : Vector3{(double)p.x, (double)p.y, (double)p.z};
  }
  Vector3 low = convert_places[1];
  Vector3 high = convert_places[1];
  for (int i = 2; i < count; i++) {
    const Vector3& p = convert_places[i];
    low = Vector3{std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
    high = Vector3{std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
  }
  const Vector3 middle{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  const double extent = std::fmax(high.x - low.x, std::fmax(high.y - low.y, high.z - low.z));
  double factor = request->scale > 0 ? request->scale : 1;
  if (request->fit > 0) {
    if (extent == 0) {
      companion_message("%s: every point lies in one place: there is nothing to fit", request->in);
      return COMPANION_FAILED;
    }
    factor = request->fit / extent;
  }
  if (extent * factor < CONVERT_SMALL) {
    companion_message(
        "%s: the model spans %g units, a speck in the viewer; --fit 200 makes it "
        "200 units across",
        request->in, extent * factor);
  }
  for (int i = 1; i < count; i++) {
    Vector3 p = convert_places[i];
    if (request->centre) p = Vector3{p.x - middle.x, p.y - middle.y, p.z - middle.z};
    p = Vector3{p.x * factor, p.y * factor, p.z * factor};
    if (std::fabs(p.x) >= CONVERT_INT_LIMIT || std::fabs(p.y) >= CONVERT_INT_LIMIT ||
        std::fabs(p.z) >= CONVERT_INT_LIMIT) {
      companion_message("%s: point %d lies beyond 32-bit coordinates after scaling", request->in,
                        i);
      return COMPANION_FAILED;
    }
    model->points[i] = ModelPoint{truncate_to_int(p.x), truncate_to_int(p.y), truncate_to_int(p.z)};
  }
  return 0;
}

static int convert_at_origin(const ModelPoint& p) { return p.x == 0 && p.y == 0 && p.z == 0; }

// The reader takes a first point at the origin for the origin itself and drops it, which would
// renumber every later point. Another point takes its number instead.
static int convert_keep_point_1(const ConvertRequest* request, Model* model) {
  if (!convert_at_origin(model->points[1])) return 0;
  int other = 2;
  while (other < model->point_count && convert_at_origin(model->points[other])) other++;
  if (other == model->point_count) {
    companion_message("%s: every point lies at the origin: the viewer would read no model",
                      request->in);
    return COMPANION_FAILED;
  }
  const ModelPoint swap = model->points[1];
  model->points[1] = model->points[other];
  model->points[other] = swap;
  for (int j = 0; j < model->polygon_count; j++) {
    for (uint16_t& corner : model->polygons[j].corners) {
      if (corner == 1)
        corner = (uint16_t)other;
      else if (corner == other)
        corner = 1;
    }
  }
  companion_message(
      "%s: point 1 lay at the origin, where the viewer's reader would drop it: "
      "it is point %d now, and point %d is point 1",
      request->in, other, other);
  return 0;
}

// A written file carries at most 298 points with its polygons: the reader takes the 299th only
// with a full table, and then ignores the "====" after it.
static int convert_fit_file(const ConvertRequest* request, Model* model) {
  if (model->point_count <= COMPANION_FILE_POINTS) return 0;
  if (!request->truncate) {
    companion_message(
        "%s: %d points, more than the %d a model file carries; --truncate keeps "
        "the first %d",
        request->in, model->point_count - 1, COMPANION_FILE_POINTS - 1, COMPANION_FILE_POINTS - 1);
    return COMPANION_FAILED;
  }
  int kept = 0;
  for (int j = 0; j < model->polygon_count; j++) {
    const ModelPolygon& polygon = model->polygons[j];
    int inside = 1;
    for (int k = 0; k < MODEL_MAX_CORNERS; k++)
      inside &= polygon.corners[k] < COMPANION_FILE_POINTS;
    if (inside) model->polygons[kept++] = polygon;
  }
  companion_message("%s: kept the first %d of %d points and %d of %d polygons", request->in,
                    COMPANION_FILE_POINTS - 1, model->point_count - 1, kept, model->polygon_count);
  model->point_count = COMPANION_FILE_POINTS;
  model->polygon_count = kept;
  if (kept == 0) {
    companion_message("%s: no polygon is left", request->in);
    return COMPANION_FAILED;
  }
  return 0;
}

static int convert_read(const ConvertRequest* request) {
  convert_table_full = 0;
  model_file_diagnostic = convert_listen;
  const int read = companion_read(request->in, request->truncate);
  model_file_diagnostic = nullptr;
  const int full = convert_table_full && !companion_loaded_obj;
  switch (read) {
    case COMPANION_READ_MODEL:
      if (!full) return 0;
      if (request->truncate) {
        companion_message("%s: kept what the viewer's reader takes: %d points, %d polygons",
                          request->in, model_get(1)->point_count - 1, model_get(1)->polygon_count);
        return 0;
      }
      companion_message(
          "%s: more than the viewer takes (299 points, 300 polygons); --truncate "
          "keeps what its reader reads",
          request->in);
      return COMPANION_FAILED;
    case COMPANION_READ_NO_MODEL:
      if (full) {
        companion_message(
            "%s: more points than the viewer's reader takes (299): it reads no "
            "polygon after its point table is full, so the file gives no model",
            request->in);
        return COMPANION_FAILED;
      }
      break;
    default:
      break;
  }
  companion_say_why(request->in, read);
  return COMPANION_FAILED;
}

// The read-back: the viewer's reader must give the model that was written.
static int convert_verify(const ConvertRequest* request, Model* model) {
  char name[MODEL_NAME_SIZE];
  std::memcpy(name, model->name, sizeof name);
  const int point_count = model->point_count;
  const int polygon_count = model->polygon_count;
  std::memcpy(convert_points, model->points, sizeof(ModelPoint) * (size_t)point_count);
  std::memcpy(convert_polygons, model->polygons, sizeof(ModelPolygon) * (size_t)polygon_count);
  model->point_count = 0;
  model->polygon_count = 0;
  load_model_file(request->out);
  if (model->point_count != point_count || model->polygon_count != polygon_count ||
      std::memcmp(model->name, name, sizeof name) != 0 ||
      std::memcmp(model->points, convert_points, sizeof(ModelPoint) * (size_t)point_count) != 0 ||
      std::memcmp(model->polygons, convert_polygons,
                  sizeof(ModelPolygon) * (size_t)polygon_count) != 0) {
    companion_message("%s: does not read back as the model written", request->out);
    return COMPANION_FAILED;
  }
  return 0;
}

int companion_convert(int argc, char** argv) {
  ConvertRequest request = {};
  for (int i = 1; i < argc; i++) {
    const char* value = nullptr;
    const char* arg = argv[i];
    if (companion_is_help(arg)) {
      std::fputs(CONVERT_USAGE, stdout);
      return COMPANION_DONE;
    } else if (companion_option(argc, argv, &i, "-o", &value)) {
      if (!value) return companion_usage_error("convert", "-o needs a file name");
      request.out = value;
    } else if (companion_option(argc, argv, &i, "--scale", &value)) {
      if (companion_parse_double(value, &request.scale) != 0 || !(request.scale > 0))
        return companion_usage_error("convert", "--scale needs a number above 0");
    } else if (companion_option(argc, argv, &i, "--fit", &value)) {
      if (companion_parse_double(value, &request.fit) != 0 || !(request.fit > 0))
        return companion_usage_error("convert", "--fit needs a number above 0");
    } else if (companion_option(argc, argv, &i, "--name", &value)) {
      if (!value || std::strlen(value) > (size_t)MODEL_NAME_SIZE)
        return companion_usage_error("convert", "--name needs a name of at most 32 characters");
      for (const char* c = value; *c != '\0'; c++) {
        // A line end would end the "Name:" line of the file.
        if ((unsigned char)*c < ' ')
          return companion_usage_error("convert", "--name takes no control characters");
      }
      request.name = value;
    } else if (std::strcmp(arg, "--centre") == 0 || std::strcmp(arg, "--center") == 0) {
      request.centre = 1;
    } else if (std::strcmp(arg, "--truncate") == 0) {
      request.truncate = 1;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return companion_usage_error("convert", "unknown option '%s'", arg);
    } else if (request.in) {
      return companion_usage_error("convert", "one input file only");
    } else {
      request.in = arg;
    }
  }
  if (!request.in || !request.out) return companion_usage_error("convert", "give IN and -o OUT");
  if (request.scale > 0 && request.fit > 0)
    return companion_usage_error("convert", "--scale and --fit do not go together");

  if (convert_read(&request) != 0) return COMPANION_FAILED;
  Model* model = model_get(1);
  if (request.name) {
    std::memset(model->name, 0, MODEL_NAME_SIZE);
    std::memcpy(model->name, request.name, std::strlen(request.name));
  }
  if (convert_place(&request, model) != 0) return COMPANION_FAILED;
  if (convert_fit_file(&request, model) != 0) return COMPANION_FAILED;
  if (convert_keep_point_1(&request, model) != 0) return COMPANION_FAILED;
  if (save_model_file_to(1, request.out) != 0) {
    companion_message("%s: cannot write: %s", request.out, std::strerror(errno));
    return COMPANION_FAILED;
  }
  if (convert_verify(&request, model) != 0) return COMPANION_FAILED;
  char name[MODEL_NAME_SIZE + 1];
  companion_model_name(model, name);
  std::printf("%s: \"%s\": %d points, %d polygons\n", request.out, name, model->point_count - 1,
              model->polygon_count);
  return COMPANION_DONE;
}
