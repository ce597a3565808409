// The model file reader: the own syntax and the 3D Studio ASCII export, read line by line into
// a private copy that replaces model number 1 only when the file gave a whole model.

#include <fcntl.h>     // Required for: open(), O_NONBLOCK
#include <sys/stat.h>  // Required for: fstat(), S_ISREG
#include <unistd.h>    // Required for: close()

#include <cstdio>
#include <cstring>

#include "model/model.h"
#include "model/model_file.h"
#include "model/model_reader_local.h"

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
ModelFileDiagnostic model_file_diagnostic = nullptr;  // the check tool's ear; null in the viewer
void* model_file_diagnostic_context = nullptr;        // handed back to it untouched

// ----------------------------------------------------------------------------------------
// Reader state
// ----------------------------------------------------------------------------------------
ModelPoint reader_points[MODEL_LOADED_CAPACITY];
ModelPolygon reader_polygons[MODEL_LOADED_CAPACITY];

void reader_note(int line_number, const char* why) {
  if (model_file_diagnostic) model_file_diagnostic(model_file_diagnostic_context, line_number, why);
}

// One read of at most 249 characters, with its line end removed. Returns 0 at the end of the
// file, leaving line empty. The pieces of a line longer than 249 characters are separate
// lines to the rules, but they all carry the number of the physical line they came from.
int reader_read_line(ModelReader* reader, char* line) {
  line[0] = '\0';
  if (reader->held) {
    reader->held = 0;
    std::memcpy(line, reader->held_line, READER_LINE_SIZE);
    reader->line_number = reader->held_line_number;
    return 1;
  }
  if (!std::fgets(line, MODEL_FILE_LINE_READ + 1, reader->file)) return 0;
  reader->line_number = reader->next_line_number;
  size_t length = std::strlen(line);
  const int ended = length > 0 && line[length - 1] == '\n';
  const int continues_cut_line = reader->line_goes_on;
  reader->line_goes_on = !ended && length == (size_t)MODEL_FILE_LINE_READ;
  if (ended) reader->next_line_number++;

  // LF, CR LF, or a lone CR at the end of what was read.
  if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
  if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';

  if (continues_cut_line && length > 0) {
    reader_note(reader->line_number, "line longer than 249 characters: the rest is read as a line");
  }
  return 1;
}

// A corner number names a point read so far: 1 to point count - 1. Point 0 is the origin and
// 0 means no corner, so a corner may never be 0 once it is among the used ones.
static int reader_corners_name_points(const ModelPolygon* polygon, int point_count) {
  for (int i = 0; i < MODEL_MAX_CORNERS && polygon->corners[i] != 0; i++) {
    if (polygon->corners[i] >= point_count) return 0;
  }
  return 1;
}

// The colour of a polygon line from the text before its first comma.
static int reader_colour_token(ModelReader* reader, const char* text, size_t length) {
  char token[MODEL_FILE_COLOUR_TOKEN + 1];
  if (length > (size_t)MODEL_FILE_COLOUR_TOKEN) {
    // No colour name is longer than 8 characters, so only a leading number can survive this.
    reader_note(reader->line_number, "colour token longer than 11 characters: cut to 11");
    length = MODEL_FILE_COLOUR_TOKEN;
  }
  std::memcpy(token, text, length);
  token[length] = '\0';

  // Numbers are taken before any name is looked up, so "49" is 49 and never a name. The
  // number reads as "%u" reads it, but wide, so that no 11-digit number wraps round into the
  // palette (4294967345 is not 49).
  unsigned long long number = 0;
  if (std::sscanf(token, "%llu", &number) == 1) {
    const int colour = number <= 255 ? (int)number : 255;
    if ((unsigned long long)colour != number) {
      reader_note(reader->line_number, "colour outside 0 to 255: 255");
    }
    return colour;
  }
  int blank = 1;
  for (size_t i = 0; i < length; i++) {
    if (token[i] != ' ' && token[i] != '\t') blank = 0;
    if (token[i] >= 'a' && token[i] <= 'z') token[i] = (char)(token[i] - 'a' + 'A');
  }
  if (blank) return 255;
  const int colour = colour_index(token);
  if (colour < 0) {
    reader_note(reader->line_number, "unknown colour name: 255");
    return 255;
  }
  return colour;
}

static void reader_point_line(ModelReader* reader, const char* text) {
  ModelPoint point;
  if (std::sscanf(text, "%d,%d,%d", &point.x, &point.y, &point.z) != 3) {
    reader_note(reader->line_number, "point line does not read");
    return;
  }
  if (reader->point_count >= MODEL_LOADED_CAPACITY) {
    reader_note(reader->line_number, "point table full: point not stored");
    return;
  }
  // Files may list the origin as point 0; the record has it already.
  if (reader->point_count == 1 && point.x == 0 && point.y == 0 && point.z == 0) {
    reader_note(reader->line_number, "first point at the origin: taken as the origin, not stored");
    return;
  }
  reader_points[reader->point_count++] = point;
}

static void reader_polygon_line(ModelReader* reader, const char* text) {
  ModelPolygon polygon = {};
  const char* corner_list = text;
  const char* comma = std::strchr(text, ',');
  if (comma) {
    polygon.colour = reader_colour_token(reader, text, (size_t)(comma - text));
    corner_list = comma + 1;
  }

  int corners[MODEL_MAX_CORNERS] = {};
  std::sscanf(corner_list, "%d,%d,%d,%d,%d,%d,%d,%d", &corners[0], &corners[1], &corners[2],
              &corners[3], &corners[4], &corners[5], &corners[6], &corners[7]);
  // Only the low 16 bits are kept; a 0 among them ends the polygon, so nothing stored after it
  // can break the rule that the used corners come first.
  int used = 0;
  while (used < MODEL_MAX_CORNERS && (uint16_t)corners[used] != 0) {
    polygon.corners[used] = (uint16_t)corners[used];
    used++;
  }
  if (used == 0) {
    reader_note(reader->line_number, "first corner 0 or missing: polygon not accepted");
    return;
  }
  for (int i = used; i < MODEL_MAX_CORNERS; i++) {
    if ((uint16_t)corners[i] != 0) {
      reader_note(reader->line_number, "corner 0 ends the polygon: later corners dropped");
      break;
    }
  }
  // Drawing indexes the point table with these; a corner that names no point is refused here.
  if (!reader_corners_name_points(&polygon, reader->point_count)) {
    reader_note(reader->line_number, "corner names no point: polygon not accepted");
    return;
  }
  reader_polygons[reader->polygon_count++] = polygon;
}

// One line by the rules in their order: empty, "====", "Face list:" and comments, the two
// header lines, and data lines read according to the state.
static void reader_handle_line(ModelReader* reader, char* line) {
  if (line[0] == '\0') return;
  if (std::strcmp(line, "====") == 0) {
    if (reader->state == READER_POINTS) {
      reader->state = READER_POLYGONS;
    } else if (reader->point_count >= MODEL_LOADED_CAPACITY) {
      reader_note(reader->line_number, "point table full: \"====\" ignored");
    } else {
      reader_note(reader->line_number, "\"====\" outside a point list: ignored");
    }
    return;
  }
  if (std::strcmp(line, "Face list:") == 0) {
    if (reader->state == READER_VERTICES) {
      reader->state = READER_FACES;
    } else if (reader->point_count >= MODEL_LOADED_CAPACITY) {
      reader_note(reader->line_number, "point table full: \"Face list:\" ignored");
    } else {
      reader_note(reader->line_number, "\"Face list:\" outside a vertex list: ignored");
    }
    return;
  }
  if (line[0] == '/' || line[0] == '#') return;
  if (std::strncmp(line, "Name:", 5) == 0) {
    // Blanks after the colon belong to the name; 32 characters fill the field unterminated.
    std::memset(reader->name, 0, sizeof reader->name);
    std::memcpy(reader->name, line + 5, strnlen(line + 5, MODEL_NAME_SIZE));
    reader->state = READER_POINTS;
    return;
  }
  if (std::strncmp(line, "Named object:", 13) == 0) {
    std::memset(reader->name, 0, sizeof reader->name);
    std::memcpy(reader->name, reader->path, strnlen(reader->path, READER_NAME_FROM_PATH));
    reader->state = READER_VERTICES;
    // Each object numbers its vertices from 0. A vertex at the origin is stored like any
    // other, so the points stored so far are exactly those before this object's vertex 0.
    reader->object_base = reader->point_count - 1;
    return;
  }

  // The labels in front of the first colon ("point   1:", "Vertex 0:") carry no numbers that
  // are used: points and polygons are numbered by the order of the accepted lines.
  const char* text = std::strchr(line, ':');
  text = text ? text + 1 : line;
  while (*text == ' ') text++;

  switch (reader->state) {
    case READER_NO_MODEL:
      reader_note(reader->line_number, "no header line yet: data line ignored");
      break;
    case READER_POINTS:
      reader_point_line(reader, text);
      break;
    case READER_POLYGONS:
      reader_polygon_line(reader, text);
      break;
    case READER_VERTICES:
      reader_vertex_line(reader, text);
      break;
    case READER_FACES:
      reader_face_line(reader, text);
      break;
    default:
      reader_note(reader->line_number, "point table full: data line ignored");
      break;
  }
}

// Only a regular file is read: a FIFO would hold the open until some writer came, and a device
// such as /dev/zero never ends; either would hang the viewer. The open does not wait, so that
// a FIFO cannot hold it up before it is looked at.
static FILE* reader_open(const char* path) {
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK);
  if (descriptor < 0) return nullptr;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return nullptr;
  }
  FILE* file = fdopen(descriptor, "r");
  if (!file) close(descriptor);
  return file;
}

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
int load_model_file(const char* path) {
  Model* model = model_get(1);
  if (!model || !path) return -1;
  FILE* file = reader_open(path);
  if (!file) return -1;

  ModelReader reader = {};
  reader.file = file;
  reader.path = path;
  reader.point_count = 1;
  reader.state = READER_NO_MODEL;
  reader.next_line_number = 1;
  reader_points[0] = ModelPoint{0, 0, 0};

  char line[READER_LINE_SIZE];
  while (reader_read_line(&reader, line)) {
    reader_handle_line(&reader, line);
    // Once the point table is full, every line moves the state on: the line after the one
    // that filled it is read in the next state, and all later ones in states that read
    // nothing. A header line still resets the state first.
    if (reader.point_count > MODEL_LOADED_CAPACITY - 1 && reader.state != READER_NO_MODEL) {
      reader.state++;
    }
    if (reader.polygon_count > MODEL_LOADED_CAPACITY - 1) {
      while (reader_read_line(&reader, line)) {
        if (line[0] != '\0') {
          reader_note(reader.line_number, "polygon table full: the rest of the file is not read");
          break;
        }
      }
      break;
    }
  }
  std::fclose(file);

  if (reader.point_count > 1 && reader.state != READER_NO_MODEL && reader.polygon_count > 0) {
    std::memcpy(model->name, reader.name, MODEL_NAME_SIZE);
    std::memcpy(model->points, reader_points, sizeof(ModelPoint) * (size_t)reader.point_count);
    std::memcpy(model->polygons, reader_polygons,
                sizeof(ModelPolygon) * (size_t)reader.polygon_count);
    model->point_count = reader.point_count;
    model->polygon_count = reader.polygon_count;
    return 0;
  }
  return -1;
}
