// The forgiving reader of 3D Studio ASCII exports: every mesh object, its faces numbered
// within it, its materials' colours; lights, cameras and the export's other lines passed over.

#include <cctype>    // Required for: toupper, isdigit
#include <charconv>  // Required for: from_chars, which no locale's decimal comma can upset
#include <cstdio>    // Required for: snprintf
#include <cstring>   // Required for: strncmp, strstr, strlen
#include <string>    // Required for: a material's name

#include "import_read_local.h"
#include "palette_design.h"  // Required for: palette_design, the colours of "MaterialNN"

constexpr size_t ASC_LINE_SIZE = 1024;  // bytes of a line looked at; the rest is never read

// Colour words of material names, tried as parts of the name ("GRAYCEMENT" has two).
struct AscColourWord {
  const char* word;
  ImportColour colour;
};

static const AscColourWord asc_colour_words[] = {
    {"GREY", {0.5, 0.5, 0.5}},      {"GRAY", {0.5, 0.5, 0.5}},      {"WHITE", {1, 1, 1}},
    {"BLACK", {0.08, 0.08, 0.08}},  {"RED", {0.8, 0.1, 0.1}},       {"GREEN", {0.15, 0.6, 0.15}},
    {"BLUE", {0.15, 0.25, 0.8}},    {"YELLOW", {0.95, 0.85, 0.15}}, {"ORANGE", {0.95, 0.5, 0.1}},
    {"BROWN", {0.45, 0.28, 0.12}},  {"WOOD", {0.6, 0.42, 0.22}},    {"CEMENT", {0.62, 0.6, 0.56}},
    {"CONCRETE", {0.6, 0.6, 0.58}}, {"GLASS", {0.6, 0.75, 0.8}},    {"METAL", {0.6, 0.62, 0.65}},
    {"STEEL", {0.55, 0.58, 0.62}},  {"CHROME", {0.8, 0.82, 0.85}},  {"GOLD", {0.85, 0.65, 0.15}},
    {"SILVER", {0.75, 0.75, 0.78}}, {"COPPER", {0.72, 0.45, 0.2}},  {"BRASS", {0.7, 0.6, 0.25}},
    {"SKIN", {0.9, 0.7, 0.55}},     {"PINK", {0.95, 0.6, 0.7}},     {"PURPLE", {0.5, 0.2, 0.6}},
    {"VIOLET", {0.55, 0.3, 0.75}},  {"CYAN", {0.2, 0.8, 0.85}},     {"BEIGE", {0.85, 0.78, 0.6}},
    {"STONE", {0.55, 0.53, 0.5}},   {"BRICK", {0.62, 0.28, 0.2}},   {"GRASS", {0.3, 0.6, 0.2}},
    {"WATER", {0.2, 0.4, 0.7}},     {"RUBBER", {0.12, 0.12, 0.12}},
};

// The object words of lights and cameras: such an object has no mesh.
static const char* const asc_not_mesh[] = {"Direct light", "Spotlight", "Omni light", "Camera",
                                           "Light color"};

struct AscState {
  ImportMesh* mesh;
  size_t object_first;  // the current object's first point
  size_t object_count;  // points of the current object
  int object_is_mesh;   // 0 once the object showed itself a light or a camera
  int face_open;        // the last face has not had its material line yet
};

// The number after "label" (e.g. "X:") in line, read as a double; 0 when there is none.
static int asc_number(const char* line, const char* label, double* value) {
  const char* at = std::strstr(line, label);
  if (!at) return 0;
  const char* p = at + std::strlen(label);
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+') ++p;  // from_chars takes a minus but not a plus
  const char* end = p + std::strlen(p);
  const std::from_chars_result got = std::from_chars(p, end, *value);
  return got.ec == std::errc() ? 1 : 0;
}

// "Vertex 12:" or "Face 12:" (the number and the colon make it data, not a heading).
static const char* asc_numbered(const char* line, const char* word) {
  const size_t n = std::strlen(word);
  if (std::strncmp(line, word, n) != 0) return nullptr;
  const char* p = line + n;
  while (*p == ' ' || *p == '\t') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return nullptr;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  while (*p == ' ' || *p == '\t') ++p;
  return *p == ':' ? p + 1 : nullptr;
}

int import_name_colour(const std::string& name, ImportColour* colour) {
  *colour = ImportColour{1, 1, 1};
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int r, g, b, a, used = 0;
  if (std::sscanf(upper.c_str(), "R%dG%dB%dA%d%n", &r, &g, &b, &a, &used) == 4 &&
      used == static_cast<int>(upper.size()) && r >= 0 && r <= 255 && g >= 0 && g <= 255 &&
      b >= 0 && b <= 255) {
    *colour = ImportColour{r / 255.0, g / 255.0, b / 255.0};
    return 1;
  }
  int entry = -1, number = 0;
  // The viewer's own convention: "Material49" is palette entry 49.
  used = 0;
  if (std::sscanf(name.c_str(), "Material%d%n", &number, &used) == 1 &&
      used == static_cast<int>(name.size()) && number >= 0 && number <= 255)
    entry = number;
  if (entry < 0 && upper.size() < COLOUR_NAME_SIZE) entry = colour_index(upper.c_str());
  if (entry >= 0) {
    RGB palette[256];
    palette_design(palette);
    *colour =
        ImportColour{palette[entry].r / 63.0, palette[entry].g / 63.0, palette[entry].b / 63.0};
    return 1;
  }
  ImportColour sum = {0, 0, 0};
  int words = 0;
  for (const AscColourWord& word : asc_colour_words)
    if (upper.find(word.word) != std::string::npos) {
      sum.r += word.colour.r;
      sum.g += word.colour.g;
      sum.b += word.colour.b;
      words++;
    }
  if (words == 0) return 0;
  *colour = ImportColour{sum.r / words, sum.g / words, sum.b / words};
  return 1;
}

static void asc_vertex(AscState* state, const char* rest) {
  double x, y, z;
  if (!state->object_is_mesh) return;
  if (!asc_number(rest, "X:", &x) || !asc_number(rest, "Y:", &y) || !asc_number(rest, "Z:", &z))
    return;
  state->mesh->points.push_back(Vector3{x, y, z});  // kept as read: no cut to whole numbers
  state->object_count++;
}

static void asc_face(AscState* state, const char* rest) {
  state->face_open = 0;
  double corner[3];
  if (!state->object_is_mesh) return;
  if (!asc_number(rest, "A:", &corner[0]) || !asc_number(rest, "B:", &corner[1]) ||
      !asc_number(rest, "C:", &corner[2]))
    return;
  ImportTriangle triangle = {{0, 0, 0}, {1, 1, 1}};
  for (int k = 0; k < 3; ++k) {
    // Trap: faces count their corners within their own object, not the file.
    if (!(corner[k] >= 0 && corner[k] < static_cast<double>(state->object_count))) return;
    triangle.corner[k] = static_cast<int>(state->object_first + static_cast<size_t>(corner[k]));
  }
  state->mesh->triangles.push_back(triangle);
  state->face_open = 1;
}

static void asc_material(AscState* state, const char* rest) {
  if (!state->face_open) return;  // a material line that follows no face says nothing
  state->face_open = 0;
  std::string name = rest;
  const size_t open = name.find('"');
  if (open != std::string::npos) {
    const size_t close = name.find('"', open + 1);
    name = name.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name[0] == ' ' || name[0] == '\t')) name.erase(0, 1);
  ImportColour colour;
  if (import_name_colour(name, &colour)) {
    state->mesh->triangles.back().colour = colour;
    state->mesh->coloured = 1;
  }
}

static void asc_line(AscState* state, const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  if (std::strncmp(line, "Named object:", 13) == 0) {
    state->object_first = state->mesh->points.size();
    state->object_count = 0;
    state->object_is_mesh = 1;
    state->face_open = 0;
    return;
  }
  for (const char* word : asc_not_mesh)
    if (std::strncmp(line, word, std::strlen(word)) == 0) {
      state->object_is_mesh = 0;
      return;
    }
  const char* rest;
  if ((rest = asc_numbered(line, "Vertex")) != nullptr) {
    asc_vertex(state, rest);
  } else if ((rest = asc_numbered(line, "Face")) != nullptr) {
    asc_face(state, rest);
  } else if (std::strncmp(line, "Material:", 9) == 0) {
    asc_material(state, line + 9);
  }
  // Everything else ("Tri-mesh, Vertices:", "Vertex list:", "Face list:", "Smoothing:",
  // "Page 2", "Ambient light color:", a light's or camera's lines) says nothing we keep.
}

int import_asc_read(const char* text, size_t size, ImportMesh* mesh, char* why) {
  AscState state = {mesh, 0, 0, 1, 0};
  char line[ASC_LINE_SIZE];
  size_t i = 0;
  while (i < size) {
    size_t n = 0;
    while (i < size && text[i] != '\n') {
      // A zero byte would end the line early for the string functions: a blank instead.
      if (n < ASC_LINE_SIZE - 1) line[n++] = text[i] == '\0' ? ' ' : text[i];
      ++i;
    }
    ++i;
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == ' ')) --n;
    line[n] = '\0';
    asc_line(&state, line);
  }
  if (mesh->triangles.empty()) {
    std::snprintf(why, IMPORT_WHY_SIZE, "%s", "3D Studio ASCII export with no face");
    return -1;
  }
  return 0;
}
