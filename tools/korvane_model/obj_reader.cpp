// The OBJ reader: v, f, usemtl and o lines of a Wavefront OBJ file, read line by line into a
// private copy that reaches the model record only when the whole file gave a model.

#include "obj_reader.h"

#include <cerrno>   // Required for: errno, ERANGE from strtol
#include <climits>  // Required for: INT_MAX
#include <cmath>    // Required for: std::isfinite
#include <cstdio>
#include <cstdlib>  // Required for: strtod, strtol
#include <cstring>

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
Vector3 obj_points[MODEL_LOADED_CAPACITY];  // entry 0 the origin, entry k vertex k
int obj_vertex_total = 0;
int obj_polygon_total = 0;
ModelFileDiagnostic obj_diagnostic = nullptr;
void* obj_diagnostic_context = nullptr;

// ----------------------------------------------------------------------------------------
// Reader state
// ----------------------------------------------------------------------------------------
constexpr int OBJ_TOKEN_SIZE = 64;                     // bytes of a keyword or material name kept
constexpr int OBJ_WHY_SIZE = 160;                      // bytes of a composed diagnostic
constexpr int OBJ_PIECE_STEP = MODEL_MAX_CORNERS - 2;  // new corners per piece after the first
constexpr double OBJ_INT_LIMIT = 2147483648.0;         // a coordinate's magnitude stays below

static ModelPolygon obj_polygons[MODEL_LOADED_CAPACITY];
static char obj_line[OBJ_LINE_SIZE];
static int obj_corners[OBJ_FACE_CORNERS];
static char obj_why[OBJ_WHY_SIZE];

struct ObjReader {
  FILE* file;
  int truncate;
  int line_number;    // of the line being read, from 1
  int point_count;    // entries of obj_points in use, the origin included
  int polygon_count;  // entries of obj_polygons in use
  int colour;         // of the latest usemtl line
  int overflow;       // a vertex or a polygon did not fit the tables
  int told_full;      // the polygon table's overflow has been reported
  int named;          // an o line gave the name
  char name[MODEL_NAME_SIZE];
};

static void obj_note(const ObjReader* reader, const char* why) {
  if (obj_diagnostic) obj_diagnostic(obj_diagnostic_context, reader->line_number, why);
}

// One line without its line end. A line too long for the buffer is reported and read as an
// empty line, so that its tail is never taken for a statement. Returns 0 at the end.
static int obj_read_line(ObjReader* reader) {
  obj_line[0] = '\0';
  if (!std::fgets(obj_line, OBJ_LINE_SIZE, reader->file)) return 0;
  reader->line_number++;
  size_t length = std::strlen(obj_line);
  if (length == OBJ_LINE_SIZE - 1 && obj_line[length - 1] != '\n') {
    int c;
    while ((c = std::fgetc(reader->file)) != EOF && c != '\n') {
    }
    obj_note(reader, "line longer than 8191 characters: not read");
    obj_line[0] = '\0';
    return 1;
  }
  while (length > 0 && (obj_line[length - 1] == '\n' || obj_line[length - 1] == '\r')) {
    obj_line[--length] = '\0';
  }
  return 1;
}

static int obj_blank(char c) { return c == ' ' || c == '\t'; }

static const char* obj_skip_blanks(const char* text) {
  while (obj_blank(*text)) text++;
  return text;
}

// The next blank-separated token of text into token (cut to its size); returns where it ends.
static const char* obj_token(const char* text, char* token) {
  text = obj_skip_blanks(text);
  int length = 0;
  while (*text != '\0' && !obj_blank(*text)) {
    if (length < OBJ_TOKEN_SIZE - 1) token[length++] = *text;
    text++;
  }
  token[length] = '\0';
  return text;
}

// The rest of a line with the blanks at both ends removed, cut to size - 1 characters.
static void obj_rest(const char* text, char* out, int size) {
  text = obj_skip_blanks(text);
  int length = (int)strnlen(text, (size_t)size - 1);
  while (length > 0 && obj_blank(text[length - 1])) length--;
  std::memcpy(out, text, (size_t)length);
  out[length] = '\0';
}

// ----------------------------------------------------------------------------------------
// Statements
// ----------------------------------------------------------------------------------------
// A v line that does not read still counts as a vertex, at the origin: the faces after it
// number the vertices by their place in the file.
static void obj_vertex(ObjReader* reader, const char* text) {
  double value[3] = {0, 0, 0};
  int read = 1;
  for (double& v : value) {
    char* end = nullptr;
    v = std::strtod(text, &end);
    if (end == text || (*end != '\0' && !obj_blank(*end)) || !std::isfinite(v)) {
      read = 0;
      break;
    }
    text = end;
  }
  if (!read) {
    obj_note(reader, "vertex line does not read: taken as 0,0,0 so later vertex numbers hold");
    value[0] = value[1] = value[2] = 0;
  }
  for (double v : value) {
    if (v >= OBJ_INT_LIMIT || v < -OBJ_INT_LIMIT) {
      obj_note(reader, "vertex coordinate beyond 32 bits: held at the limit");
      break;
    }
  }
  obj_vertex_total++;
  if (reader->point_count >= MODEL_LOADED_CAPACITY) {
    if (!reader->overflow && reader->truncate) {
      obj_note(reader, "vertex table full (299 vertices): this vertex and all after it dropped");
    }
    reader->overflow = 1;
    return;
  }
  obj_points[reader->point_count++] = Vector3{value[0], value[1], value[2]};
}

// Resolves a corner token ("7", "-1", "7/2", "7//3", "7/2/3") to a vertex number from 1, or
// 0 when it names no vertex read so far. Only the vertex index is used.
static int obj_corner(const char* token) {
  char* end = nullptr;
  errno = 0;
  const long index = std::strtol(token, &end, 10);
  if (end == token || (*end != '\0' && *end != '/') || errno == ERANGE) return 0;
  // Negative indices count back from the latest vertex: -1 is the one just read.
  const long number = index < 0 ? obj_vertex_total + 1 + index : index;
  if (number < 1 || number > obj_vertex_total) return 0;  // OBJ numbers from 1: 0 is no vertex
  return (int)number;
}

// The polygons a face of count corners becomes: one, or a fan of pieces of up to 8 corners.
static int obj_piece_count(int count) {
  return count <= MODEL_MAX_CORNERS ? 1 : (count - 2 + OBJ_PIECE_STEP - 1) / OBJ_PIECE_STEP;
}

static void obj_store_polygon(ObjReader* reader, const int* corners, int count) {
  obj_polygon_total++;
  if (reader->polygon_count >= MODEL_LOADED_CAPACITY) {
    if (!reader->told_full && reader->truncate) {
      obj_note(reader, "polygon table full (300 polygons): this face and all after it dropped");
    }
    reader->told_full = 1;
    reader->overflow = 1;
    return;
  }
  ModelPolygon& polygon = obj_polygons[reader->polygon_count++];
  polygon = ModelPolygon{};
  polygon.colour = reader->colour;
  for (int k = 0; k < count; k++) polygon.corners[k] = (uint16_t)corners[k];
}

static void obj_face(ObjReader* reader, const char* text) {
  int count = 0;
  char token[OBJ_TOKEN_SIZE];
  for (text = obj_token(text, token); token[0] != '\0'; text = obj_token(text, token)) {
    if (count == OBJ_FACE_CORNERS) {
      obj_note(reader, "face of more than 1024 corners: not taken");
      return;
    }
    const int corner = obj_corner(token);
    if (corner == 0) {
      std::snprintf(obj_why, sizeof obj_why,
                    "face corner \"%s\" names no vertex read so far: face not taken", token);
      obj_note(reader, obj_why);
      return;
    }
    obj_corners[count++] = corner;
  }
  if (count < 3) {
    obj_note(reader, "face of fewer than 3 corners: not taken");
    return;
  }
  for (int k = 0; k < count; k++) {
    if (obj_corners[k] >= reader->point_count) {
      // Counted all the same, so that the size of the whole model can be told.
      obj_polygon_total += obj_piece_count(count);
      if (reader->truncate) obj_note(reader, "face names a vertex beyond the table: dropped");
      return;
    }
  }
  if (count <= MODEL_MAX_CORNERS) {
    obj_store_polygon(reader, obj_corners, count);
    return;
  }
  // A fan of pieces from the first corner: each piece takes up to six new corners after the
  // last corner of the piece before, so neighbouring pieces share an edge and none is left open.
  int pieces = 0;
  int piece[MODEL_MAX_CORNERS];
  for (int start = 1; start < count - 1; start += OBJ_PIECE_STEP) {
    int n = 0;
    piece[n++] = obj_corners[0];
    for (int k = start; k < count && n < MODEL_MAX_CORNERS; k++) piece[n++] = obj_corners[k];
    obj_store_polygon(reader, piece, n);
    pieces++;
  }
  std::snprintf(obj_why, sizeof obj_why, "face of %d corners split into %d polygons", count,
                pieces);
  obj_note(reader, obj_why);
}

// "Material49" gives 49, a colour name (any case) or a number its palette index; anything
// else white.
static void obj_material(ObjReader* reader, const char* text) {
  char name[OBJ_TOKEN_SIZE];
  obj_rest(text, name, sizeof name);
  int number = -1;
  int used = 0;
  const int material = std::sscanf(name, "Material%d%n", &number, &used) == 1 && name[used] == 0;
  const int decimal =
      !material && std::sscanf(name, "%d%n", &number, &used) == 1 && name[used] == 0;
  if (!material && !decimal) {
    char upper[OBJ_TOKEN_SIZE];
    int i = 0;
    for (; name[i] != '\0'; i++) {
      upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? (char)(name[i] - 'a' + 'A') : name[i];
    }
    upper[i] = '\0';
    number = upper[0] != '\0' && i < COLOUR_NAME_SIZE ? colour_index(upper) : -1;
  }
  if (number < 0 || number > 255) {
    std::snprintf(obj_why, sizeof obj_why, "material \"%s\" names no colour: white (255)", name);
    obj_note(reader, obj_why);
    number = OBJ_DEFAULT_COLOUR;
  }
  reader->colour = number;
}

static void obj_handle_line(ObjReader* reader) {
  char keyword[OBJ_TOKEN_SIZE];
  const char* rest = obj_token(obj_line, keyword);
  if (keyword[0] == '\0' || keyword[0] == '#') return;
  if (std::strcmp(keyword, "v") == 0) {
    obj_vertex(reader, rest);
  } else if (std::strcmp(keyword, "f") == 0) {
    obj_face(reader, rest);
  } else if (std::strcmp(keyword, "usemtl") == 0) {
    obj_material(reader, rest);
  } else if (std::strcmp(keyword, "o") == 0) {
    if (reader->named) return;
    char name[MODEL_NAME_SIZE + 1];
    obj_rest(rest, name, sizeof name);
    if (name[0] == '\0') return;
    std::memset(reader->name, 0, sizeof reader->name);
    std::memcpy(reader->name, name, std::strlen(name));
    reader->named = 1;
  } else if (std::strcmp(keyword, "vt") != 0 && std::strcmp(keyword, "vn") != 0 &&
             std::strcmp(keyword, "vp") != 0 && std::strcmp(keyword, "s") != 0 &&
             std::strcmp(keyword, "g") != 0 && std::strcmp(keyword, "mtllib") != 0) {
    // Texture and normal data and groups have no place in a model record; other statements
    // (lines, curves) would carry shape that is lost, so they are told.
    std::snprintf(obj_why, sizeof obj_why, "\"%s\" statement not read", keyword);
    obj_note(reader, obj_why);
  }
}

// The name a file gives when no o line does: its base name without the extension.
static void obj_name_from_path(const char* path, char* name) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  size_t length = std::strlen(base);
  const char* dot = std::strrchr(base, '.');
  if (dot && dot != base) length = (size_t)(dot - base);
  if (length > (size_t)MODEL_NAME_SIZE) length = MODEL_NAME_SIZE;
  std::memset(name, 0, MODEL_NAME_SIZE);
  std::memcpy(name, base, length);
}

static int obj_read_stream(FILE* file, const char* name, int truncate, Model* model) {
  ObjReader reader = {};
  reader.file = file;
  reader.truncate = truncate;
  reader.point_count = 1;
  reader.colour = OBJ_DEFAULT_COLOUR;
  obj_name_from_path(name, reader.name);
  obj_points[0] = Vector3{0, 0, 0};
  obj_vertex_total = 0;
  obj_polygon_total = 0;

  while (obj_read_line(&reader)) obj_handle_line(&reader);

  if (reader.overflow && !truncate) return OBJ_TOO_LARGE;
  if (reader.point_count < 2 || reader.polygon_count == 0) return OBJ_NO_MODEL;
  std::memcpy(model->name, reader.name, MODEL_NAME_SIZE);
  model->points[0] = ModelPoint{0, 0, 0};
  for (int i = 1; i < reader.point_count; i++) {
    // Truncated towards zero like every conversion to an integer in the viewer; a value
    // beyond 32 bits is held at the limit by truncate_to_int.
    const Vector3& p = obj_points[i];
    model->points[i] = ModelPoint{truncate_to_int(p.x), truncate_to_int(p.y), truncate_to_int(p.z)};
  }
  std::memcpy(model->polygons, obj_polygons, sizeof(ModelPolygon) * (size_t)reader.polygon_count);
  model->point_count = reader.point_count;
  model->polygon_count = reader.polygon_count;
  return OBJ_OK;
}

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
int obj_read_file(const char* path, int truncate, Model* model) {
  if (!path || !model) return OBJ_CANNOT_OPEN;
  FILE* file = std::fopen(path, "r");
  if (!file) return OBJ_CANNOT_OPEN;
  const int status = obj_read_stream(file, path, truncate, model);
  std::fclose(file);
  return status;
}

int obj_read_buffer(const char* text, size_t length, const char* name, int truncate, Model* model) {
  if (!model) return OBJ_CANNOT_OPEN;
  if (!text || length == 0) return OBJ_NO_MODEL;  // fmemopen refuses an empty buffer
  FILE* file = fmemopen(const_cast<char*>(text), length, "r");
  if (!file) return OBJ_CANNOT_OPEN;
  const int status = obj_read_stream(file, name ? name : "", truncate, model);
  std::fclose(file);
  return status;
}
