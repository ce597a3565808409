// korvane_model convert: a model from the viewer's own syntax, a 3D Studio ASCII export or any
// format of the import library, placed and scaled, written in the own syntax by the viewer's
// writer and read back through the viewer's reader to prove that it loads as the same model.

#include <cerrno>
#include <cmath>  // Required for: std::fabs
#include <cstdio>
#include <cstring>

#include "companion.h"
#include "model/model_file.h"  // Required for: load_model_file, save_model_file_to

// Printed on stdout for --help or -h. Its 298 points are COMPANION_FILE_POINTS without the origin,
// and its 200 units are COMPANION_IMPORT_FIT.
static const char CONVERT_USAGE[] =
    "Usage: korvane_model convert IN -o OUT [--scale S | --fit N] [--centre | --no-centre]\n"
    "                             [--up x|y|z] [--mirror] [--flat] [--truncate] [--name NAME]\n"
    "\n"
    "Writes the model of IN to OUT in the viewer's own syntax, with the viewer's own writer.\n"
    "IN is a file in the viewer's own syntax, a 3D Studio ASCII export, or a model of another\n"
    "program: Wavefront OBJ (with its .mtl), STL, PLY, OFF, 3DS, ASE, NFF, MD2, glTF and GLB,\n"
    "COLLADA and the other formats of the import library. The format is told by the content.\n"
    "OUT is read back before the command ends, and it loads as the model written.\n"
    "\n"
    "A model of the viewer's own syntax keeps its coordinates unless an option asks. Any other\n"
    "is brought into the viewer's limits (298 points, 300 polygons of up to 8 corners):\n"
    "  - points at one place are joined; a model still too big is simplified, keeping its\n"
    "    outline, and neighbouring triangles in one plane and colour become one polygon;\n"
    "  - it is turned into the viewer's frame, so that it looks as in the program that made\n"
    "    it, not mirrored, with the format's up axis up;\n"
    "  - each polygon takes the palette colour nearest to its material, vertex or texture\n"
    "    colour, shaded by a fixed light as the model stands at the start;\n"
    "  - it is centred and made 200 units across.\n"
    "\n"
    "  -o OUT       the file to write (replaced when it exists)\n"
    "  --scale S    multiply every coordinate by S (above 0)\n"
    "  --fit N      scale so that the model's largest extent is N units\n"
    "  --centre     move the points so that the middle of their box is the origin, about\n"
    "               which the viewer turns the model (the default for an imported model)\n"
    "  --no-centre  keep the points where the file has them\n"
    "  --up AXIS    the axis that is up in the file (x, y or z), where the format's own is wrong\n"
    "  --mirror     mirror the model left to right\n"
    "  --flat       no light: every polygon keeps the colour nearest to its own\n"
    "  --truncate   keep the first 298 points and the first 300 triangles within them, in file\n"
    "               order, instead of simplifying (or of refusing a file of the own syntax)\n"
    "  --name NAME  the model's name (at most 32 characters)\n"
    "\n"
    "Coordinates are whole numbers: a model is scaled before they are cut towards zero.\n";

// A model whose extent is below this only draws a warning; companion_convert still writes it. A
// model holding only the origin has extent 0.
constexpr double CONVERT_SMALL = 20;  // units: a model smaller shows as a speck at depth 500

// companion_convert zero-initialises this. in, out and name point into argv and are not copied.
struct ConvertRequest {
  const char* in;
  const char* out;
  const char* name;
  int centre_given;  // --centre or --no-centre: the import's default gives way
  CompanionImport import;
};

// Cleared before each read in convert_read_own, and set only by convert_listen while that read
// runs.
static int convert_table_full = 0;  // the viewer's reader reported a full table
// A snapshot of model 1 is needed because convert_verify's read-back loads into the very tables it
// is compared with.
static ModelPoint convert_points[MODEL_LOADED_CAPACITY];  // what was written, for the read-back
static ModelPolygon convert_polygons[MODEL_LOADED_CAPACITY];

static void convert_listen(void*, int, const char* why) {
  // The reader's words; a table-full reason is the one sign that the file held more.
  if (std::strstr(why, "table full")) convert_table_full = 1;
}

// A model of the own syntax keeps its coordinates unless an option asks: through an
// ImportMesh of its points, placed as an import is.
static int convert_place_own(const ConvertRequest* request, Model* model) {
  const ImportPlacing* placing = &request->import.placing;
  // With the options' zero defaults nothing is asked, and the coordinates stay as read.
  // companion_convert sets centre and fit by default only for imported files.
  if (placing->scale == 0 && placing->fit == 0 && !placing->centre) return 0;
  // Static, so its table's memory is used again; it is cleared because it still holds the previous
  // call's points.
  static ImportMesh mesh;
  mesh.points.clear();
  // Point 0 is the origin and stays where it is. Model point i goes to mesh index i - 1, and the
  // second loop maps it back the same way.
  for (int i = 1; i < model->point_count; i++) {
    const ModelPoint& p = model->points[i];
    mesh.points.push_back(Vector3{(double)p.x, (double)p.y, (double)p.z});
  }
  char why[IMPORT_WHY_SIZE];
  if (import_place(&mesh, placing, why) != 0) {
    companion_message("%s: %s", request->in, why);
    return COMPANION_FAILED;
  }
  for (int i = 1; i < model->point_count; i++) {
    const Vector3& p = mesh.points[(size_t)i - 1];
    // Placed coordinates become whole numbers again, which is why the usage text says scaling
    // comes before the cut.
    model->points[i] = ModelPoint{truncate_to_int(p.x), truncate_to_int(p.y), truncate_to_int(p.z)};
  }
  return 0;
}

// The extent of the points as they will be written.
static double convert_extent(const Model* model) {
  // With only the origin, or no points at all, the extent is 0, which companion_convert then
  // reports as a speck.
  if (model->point_count < 2) return 0;
  // The box starts at point 1, so the origin at point 0 never widens it.
  ModelPoint low = model->points[1], high = model->points[1];
  for (int i = 2; i < model->point_count; i++) {
    const ModelPoint& p = model->points[i];
    low =
        ModelPoint{p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z};
    high = ModelPoint{p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y,
                      p.z > high.z ? p.z : high.z};
  }
  const double dx = (double)high.x - low.x, dy = (double)high.y - low.y,
               dz = (double)high.z - low.z;
  // The largest of the three spans: a box 10 wide, 40 high and 5 deep gives 40.
  return dx > dy ? (dx > dz ? dx : dz) : (dy > dz ? dy : dz);
}

static int convert_at_origin(const ModelPoint& p) { return p.x == 0 && p.y == 0 && p.z == 0; }

// The reader takes a first point at the origin for the origin itself and drops it, which would
// renumber every later point. Another point takes its number instead.
static int convert_keep_point_1(const ConvertRequest* request, Model* model) {
  // Only a point 1 at the origin needs moving; otherwise the model is written as it is.
  if (!convert_at_origin(model->points[1])) return 0;
  int other = 2;
  while (other < model->point_count && convert_at_origin(model->points[other])) other++;
  if (other == model->point_count) {
    companion_message("%s: every point lies at the origin: the viewer would read no model",
                      request->in);
    return COMPANION_FAILED;
  }
  // The two points are swapped, and so are their numbers in every corner, which keeps each
  // polygon's shape. With other = 3, corners 1 become 3 and corners 3 become 1.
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
  // COMPANION_FILE_POINTS counts the origin, so a model of up to 298 points passes unchanged.
  if (model->point_count <= COMPANION_FILE_POINTS) return 0;
  if (!request->import.truncate) {
    companion_message(
        "%s: %d points, more than the %d a model file carries; --truncate keeps "
        "the first %d",
        request->in, model->point_count - 1, COMPANION_FILE_POINTS - 1, COMPANION_FILE_POINTS - 1);
    return COMPANION_FAILED;
  }
  // Keeps, in their order, the polygons whose every corner slot is below 299. They are packed in
  // place at the front of the table.
  int kept = 0;
  for (int j = 0; j < model->polygon_count; j++) {
    const ModelPolygon& polygon = model->polygons[j];
    int inside = 1;
    for (int k = 0; k < MODEL_MAX_CORNERS; k++)
      inside &= polygon.corners[k] < COMPANION_FILE_POINTS;
    if (inside) model->polygons[kept++] = polygon;
  }
  // This message is printed before the counts change, so it names the old totals.
  companion_message("%s: kept the first %d of %d points and %d of %d polygons", request->in,
                    COMPANION_FILE_POINTS - 1, model->point_count - 1, kept, model->polygon_count);
  // The origin and points 1 to 298 remain.
  model->point_count = COMPANION_FILE_POINTS;
  model->polygon_count = kept;
  if (kept == 0) {
    companion_message("%s: no polygon is left", request->in);
    return COMPANION_FAILED;
  }
  return 0;
}

// A file of the viewer's own syntax, through the viewer's own reader.
static int convert_read_own(const ConvertRequest* request) {
  // The hook is set only around this read, so the read-back's load_model_file is not listened to.
  convert_table_full = 0;
  model_file_diagnostic = convert_listen;
  const int read = companion_read(request->in);
  model_file_diagnostic = nullptr;
  const int full = convert_table_full;
  switch (read) {
    case COMPANION_READ_MODEL:
      // A model read with no table-full report passes. With such a report, the file held more than
      // the reader took.
      if (!full) break;
      if (request->import.truncate) {
        companion_message("%s: kept what the viewer's reader takes: %d points, %d polygons",
                          request->in, model_get(1)->point_count - 1, model_get(1)->polygon_count);
        break;
      }
      companion_message(
          "%s: more than the viewer takes (299 points, 300 polygons); --truncate "
          "keeps what its reader reads",
          request->in);
      return COMPANION_FAILED;
    case COMPANION_READ_NO_MODEL:
      // No model together with a full table means the file's polygons came after the point table
      // filled, so the reader kept none.
      if (full) {
        companion_message(
            "%s: more points than the viewer's reader takes (299): it reads no "
            "polygon after its point table is full, so the file gives no model",
            request->in);
        return COMPANION_FAILED;
      }
      companion_say_why(request->in, read);
      return COMPANION_FAILED;
    default:
      companion_say_why(request->in, read);
      return COMPANION_FAILED;
  }
  Model* model = model_get(1);
  // Placing comes before the cut, so --fit and --centre work on every point, including those
  // convert_fit_file then drops.
  if (convert_place_own(request, model) != 0) return COMPANION_FAILED;
  return convert_fit_file(request, model);
}

// Any other file, through the import.
static int convert_import(const ConvertRequest* request) {
  // companion_import returns only COMPANION_READ_MODEL or COMPANION_READ_NO_MODEL, so on failure
  // the reason is always in companion_why.
  if (companion_import(request->in, &request->import) != COMPANION_READ_MODEL) {
    companion_say_why(request->in, COMPANION_READ_NO_MODEL);
    return COMPANION_FAILED;
  }
  const Model* model = model_get(1);
  // Either message appears only when the source went beyond the import's limits. With --truncate
  // that means a cut in file order; otherwise it means a simplification. A model within the limits
  // passes silently.
  if (request->import.truncate && (companion_source_points > IMPORT_MAX_POINTS ||
                                   companion_source_triangles > IMPORT_MAX_POLYGONS)) {
    companion_message("%s: kept the first %d of %d points and %d of %d triangles", request->in,
                      companion_kept_points, companion_source_points, companion_kept_triangles,
                      companion_source_triangles);
  } else if (companion_source_points > IMPORT_MAX_POINTS ||
             companion_source_triangles > IMPORT_MAX_POLYGONS) {
    companion_message("%s: %d points and %d triangles, simplified to %d points and %d polygons",
                      request->in, companion_source_points, companion_source_triangles,
                      model->point_count - 1, model->polygon_count);
  }
  return 0;
}

// The read-back: the viewer's reader must give the model that was written.
static int convert_verify(const ConvertRequest* request, Model* model) {
  // The name, counts and tables are kept aside because load_model_file writes into model 1 itself.
  char name[MODEL_NAME_SIZE];
  std::memcpy(name, model->name, sizeof name);
  const int point_count = model->point_count;
  const int polygon_count = model->polygon_count;
  std::memcpy(convert_points, model->points, sizeof(ModelPoint) * (size_t)point_count);
  std::memcpy(convert_polygons, model->polygons, sizeof(ModelPolygon) * (size_t)polygon_count);
  // With the counts zeroed, a file the reader refuses shows up as a count mismatch rather than as
  // the old model.
  model->point_count = 0;
  model->polygon_count = 0;
  load_model_file(request->out);
  // The name is compared over all MODEL_NAME_SIZE bytes, and the tables byte for byte, up to the
  // written counts.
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

// The options; returns 0, or the usage error's status.
static int convert_parse(int argc, char** argv, ConvertRequest* request, int* help) {
  ImportPlacing& placing = request->import.placing;
  for (int i = 1; i < argc; i++) {
    const char* value = nullptr;
    const char* arg = argv[i];
    // Help ends parsing at once, so arguments after it are not checked. A usage error found before
    // it still wins.
    if (companion_is_help(arg)) {
      *help = 1;
      return 0;
    } else if (companion_option(argc, argv, &i, "-o", &value)) {
      if (!value) return companion_usage_error("convert", "-o needs a file name");
      request->out = value;
    } else if (companion_option(argc, argv, &i, "--scale", &value)) {
      // Zero and negative values are refused; companion_parse_double has already refused NaN and
      // infinities.
      if (companion_parse_double(value, &placing.scale) != 0 || !(placing.scale > 0))
        return companion_usage_error("convert", "--scale needs a number above 0");
    } else if (companion_option(argc, argv, &i, "--fit", &value)) {
      if (companion_parse_double(value, &placing.fit) != 0 || !(placing.fit > 0))
        return companion_usage_error("convert", "--fit needs a number above 0");
    } else if (companion_option(argc, argv, &i, "--up", &value)) {
      static const char* const axes[] = {"x", "y", "z"};
      int up = 0;
      for (int k = 0; k < 3; k++)
        if (value && strcasecmp(value, axes[k]) == 0) up = IMPORT_UP_X + k;
      if (!up) return companion_usage_error("convert", "--up needs x, y or z");
      request->import.options.up = up;
    } else if (companion_option(argc, argv, &i, "--name", &value)) {
      // Exactly 32 characters is allowed. The name then fills the field with no zero, which
      // companion_model_name handles.
      if (!value || std::strlen(value) > (size_t)MODEL_NAME_SIZE)
        return companion_usage_error("convert", "--name needs a name of at most 32 characters");
      for (const char* c = value; *c != '\0'; c++) {
        // A line end would end the "Name:" line of the file.
        if ((unsigned char)*c < ' ')
          return companion_usage_error("convert", "--name takes no control characters");
      }
      request->name = value;
    } else if (std::strcmp(arg, "--centre") == 0 || std::strcmp(arg, "--center") == 0) {
      placing.centre = 1;
      request->centre_given = 1;
    } else if (std::strcmp(arg, "--no-centre") == 0 || std::strcmp(arg, "--no-center") == 0) {
      placing.centre = 0;
      request->centre_given = 1;
    } else if (std::strcmp(arg, "--mirror") == 0) {
      request->import.options.mirror = 1;
    } else if (std::strcmp(arg, "--flat") == 0) {
      request->import.options.flat = 1;
    } else if (std::strcmp(arg, "--truncate") == 0) {
      request->import.truncate = 1;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return companion_usage_error("convert", "unknown option '%s'", arg);
    } else if (request->in) {
      return companion_usage_error("convert", "one input file only");
    } else {
      request->in = arg;
    }
  }
  if (!request->in || !request->out) return companion_usage_error("convert", "give IN and -o OUT");
  // Checked after the loop, so the order in which the two options appear makes no difference.
  if (placing.scale > 0 && placing.fit > 0)
    return companion_usage_error("convert", "--scale and --fit do not go together");
  return 0;
}

int companion_convert(int argc, char** argv) {
  ConvertRequest request = {};
  int help = 0;
  const int usage = convert_parse(argc, argv, &request, &help);
  if (usage != 0) return usage;
  // Help is printed only when parsing succeeded up to the help option.
  if (help) {
    std::fputs(CONVERT_USAGE, stdout);
    return COMPANION_DONE;
  }

  char format[IMPORT_FORMAT_SIZE];
  char why[IMPORT_WHY_SIZE];
  // The same probe and sniff as in companion_read, repeated here because the kind chooses between
  // the reader path and the import path.
  FILE* probe = std::fopen(request.in, "r");
  if (!probe) {
    companion_say_why(request.in, COMPANION_READ_UNOPENED);
    return COMPANION_FAILED;
  }
  std::fclose(probe);
  const int kind = import_sniff(request.in, format, why);
  if (kind == IMPORT_KIND_NONE) {
    companion_message("%s: %s", request.in, why);
    return COMPANION_FAILED;
  }
  // Here a 3D Studio ASCII export goes straight to the import, not first through the viewer's
  // reader as in companion_read.
  if (kind == IMPORT_KIND_OWN) {
    if (convert_read_own(&request) != 0) return COMPANION_FAILED;
  } else {
    // An imported model is centred and fitted unless the options place it otherwise.
    ImportPlacing& placing = request.import.placing;
    // An import defaults to centred and 200 units across. Any --scale or --fit, or an explicit
    // centring option, takes precedence.
    if (!request.centre_given) placing.centre = 1;
    if (placing.scale == 0 && placing.fit == 0) placing.fit = COMPANION_IMPORT_FIT;
    if (convert_import(&request) != 0) return COMPANION_FAILED;
  }
  Model* model = model_get(1);
  if (request.name) {
    // The field is cleared first so a shorter name leaves no bytes of the old one. A 32-character
    // name is left with no zero.
    std::memset(model->name, 0, MODEL_NAME_SIZE);
    std::memcpy(model->name, request.name, std::strlen(request.name));
  }
  const double extent = convert_extent(model);
  // This is only a warning; the model is still written.
  if (extent < CONVERT_SMALL) {
    companion_message(
        "%s: the model spans %g units, a speck in the viewer; --fit 200 makes it "
        "200 units across",
        request.in, extent);
  }
  // This runs after every change to the points and just before the write, so the saved file's
  // first point is not at the origin.
  if (convert_keep_point_1(&request, model) != 0) return COMPANION_FAILED;
  if (save_model_file_to(1, request.out) != 0) {
    // The reason printed is whatever errno holds after the writer fails.
    companion_message("%s: cannot write: %s", request.out, std::strerror(errno));
    return COMPANION_FAILED;
  }
  // The read-back replaces model 1 with what the file gives. On success that equals the model
  // written, so the summary below describes both.
  if (convert_verify(&request, model) != 0) return COMPANION_FAILED;
  // One byte more than the field, for the zero that companion_model_name adds.
  char name[MODEL_NAME_SIZE + 1];
  companion_model_name(model, name);
  // point_count includes the origin, so one less is printed.
  std::printf("%s: \"%s\": %d points, %d polygons\n", request.out, name, model->point_count - 1,
              model->polygon_count);
  return COMPANION_DONE;
}
