// The 3D Studio ASCII export's own lines: vertices, faces and their material lines.

#include <cstdio>
#include <cstring>

#include "model/model.h"
#include "model/model_reader_local.h"

// Truncates towards zero; a value with no 32-bit integer (beyond the range, infinite, not a
// number) would make the conversion undefined, so it is saturated (not a number gives 0).
static int32_t reader_vertex_coordinate(float value, int* saturated) {
  if (value != value) {
    *saturated = 1;
    return 0;
  }
  if (value >= 2147483648.0f) {
    *saturated = 1;
    return INT32_MAX;
  }
  if (value < -2147483648.0f) {
    *saturated = 1;
    return INT32_MIN;
  }
  return (int32_t)value;
}

void reader_vertex_line(ModelReader* reader, const char* text) {
  float x, y, z;
  if (std::sscanf(text, "X: %f Y: %f Z: %f", &x, &y, &z) != 3) {
    reader_note(reader->line_number, "vertex line does not read");
    return;
  }
  if (reader->point_count >= MODEL_LOADED_CAPACITY) {
    reader_note(reader->line_number, "point table full: vertex not stored");
    return;
  }
  // Saturated, not refused: the faces count vertices by their place in the file.
  int saturated = 0;
  ModelPoint point;
  point.x = reader_vertex_coordinate(x, &saturated);
  point.y = reader_vertex_coordinate(y, &saturated);
  point.z = reader_vertex_coordinate(z, &saturated);
  if (saturated) reader_note(reader->line_number, "vertex coordinate outside 32 bits: saturated");
  // Unlike a point line, a vertex at the origin is a real vertex: vertex 0 is point 1.
  reader_points[reader->point_count++] = point;
}

// The face's material line: the next line, only when it begins with "Material". Any other
// line is handed back to the ordinary rules: real exports follow each material line with a
// "Smoothing:" line, and some give no material lines at all, so taking the next line whatever
// it held lost every other face. Returns the colour, 255 when the material gives none.
static int reader_material_line(ModelReader* reader) {
  char material[READER_LINE_SIZE];
  const int face_line_number = reader->line_number;
  if (!reader_read_line(reader, material)) return 255;
  if (std::strncmp(material, "Material", 8) != 0) {
    std::memcpy(reader->held_line, material, READER_LINE_SIZE);
    reader->held_line_number = reader->line_number;
    reader->held = 1;
    reader->line_number = face_line_number;
    return 255;
  }
  // Nothing is cut off the material line: it is read as it stands.
  long long number = 0;  // wide, like the colour token's number
  if (std::sscanf(material, "Material: \"Material%lld\"", &number) != 1) {
    reader_note(reader->line_number, "material line without a colour number: colour 255");
    reader->line_number = face_line_number;
    return 255;
  }
  const int colour = colour_from_value(number);
  if (colour != number) reader_note(reader->line_number, "colour outside 0 to 255: 255");
  reader->line_number = face_line_number;
  return colour;
}

// A face line, with its material line when one follows. Vertex numbers count from 0 within
// their own object; corners count from 1 over the whole point table.
void reader_face_line(ModelReader* reader, const char* text) {
  int a = 0, b = 0, c = 0;
  if (std::sscanf(text, "A:%d B:%d C:%d ", &a, &b, &c) != 3) {
    reader_note(reader->line_number, "face line does not read");
    return;
  }
  const int colour = reader_material_line(reader);
  if (a == -1) {
    reader_note(reader->line_number, "first corner 0 or missing: face not accepted");
    return;
  }
  // Widened before the object's offset is added: no vertex number can wrap round into a
  // point of the table, and one outside its own object names no point of it.
  const long long vertices = reader->point_count - 1 - reader->object_base;
  const long long numbers[3] = {a, b, c};
  ModelPolygon polygon = {};
  polygon.colour = colour;
  for (int k = 0; k < 3; k++) {
    if (numbers[k] < 0 || numbers[k] >= vertices) {
      reader_note(reader->line_number, "corner names no point: face not accepted");
      return;
    }
    polygon.corners[k] = (uint16_t)(numbers[k] + 1 + reader->object_base);
  }
  reader_polygons[reader->polygon_count++] = polygon;
}
