// Wavefront OBJ, read here rather than by the import library. OBJ is the format most models
// come in, and the library's start alone took longer than a whole thumbnail; read here, a small
// OBJ is read and fitted in korvane_model's own process. Both programs read OBJ with this
// reader, so that a thumbnail, a conversion and the viewer's import agree.
//
// The triangles come out as the library gave them, so that the fitted models stay as they
// were: faces in file order, each face's corners as points of their own (the weld joins
// them), a quad cut from its concave corner, and materials coloured the same way (Kd, a
// colour the material's name says, a texture's mean, vertex colours). Unlike the library, a
// face that names a vertex the file lacks, or has fewer than three corners, is left out
// instead of failing the file.

#include <algorithm>      // Required for: std::min
#include <charconv>       // Required for: std::from_chars, numbers without the locale
#include <cstdint>        // Required for: INT32_MAX
#include <cstdio>         // Required for: snprintf
#include <cstring>        // Required for: strlen
#include <string>         // Required for: names, paths, a logical line
#include <unordered_map>  // Required for: materials by name, textures by path
#include <unordered_set>  // Required for: the material libraries already read
#include <vector>

#include "import_read_local.h"

constexpr size_t OBJ_TRIANGLE_LIMIT = 20000000;       // triangles of one file
constexpr size_t OBJ_VERTEX_LIMIT = 60000000;         // vertices of one file
constexpr int OBJ_EAR_CORNERS = 256;                  // larger faces are cut as a fan
constexpr long long OBJ_EAR_BUDGET = 50000000;        // ear tests of one file, then fans
constexpr size_t OBJ_MATERIAL_FILE_LIMIT = 16 << 20;  // bytes of a material library read

// ----------------------------------------------------------------------------------------
// Lines and words
// ----------------------------------------------------------------------------------------
struct ObjText {
  const char* at;
  const char* end;
};

static bool obj_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The next logical line: a backslash at a line's end continues it on the next.
static bool obj_next_line(ObjText* text, std::string* joined, ObjText* line) {
  if (text->at >= text->end) return false;
  joined->clear();
  bool continued = false;
  for (;;) {
    const char* start = text->at;
    const char* stop = start;
    while (stop < text->end && *stop != '\n') ++stop;
    text->at = stop < text->end ? stop + 1 : stop;
    const char* last = stop;
    while (last > start && obj_space(last[-1])) --last;
    if (last > start && last[-1] == '\\' && text->at < text->end) {
      joined->append(start, static_cast<size_t>(last - 1 - start));
      joined->push_back(' ');
      continued = true;
      continue;
    }
    if (!continued) {
      *line = ObjText{start, stop};
      return true;
    }
    joined->append(start, static_cast<size_t>(stop - start));
    *line = ObjText{joined->data(), joined->data() + joined->size()};
    return true;
  }
}

static void obj_skip_space(ObjText* text) {
  while (text->at < text->end && obj_space(*text->at)) ++text->at;
}

static ObjText obj_word(ObjText* text) {
  obj_skip_space(text);
  const char* start = text->at;
  while (text->at < text->end && !obj_space(*text->at)) ++text->at;
  return ObjText{start, text->at};
}

// The rest of the line, without the spaces around it.
static std::string obj_rest(ObjText* text) {
  obj_skip_space(text);
  const char* end = text->end;
  while (end > text->at && obj_space(end[-1])) --end;
  return std::string(text->at, static_cast<size_t>(end - text->at));
}

static bool obj_is(ObjText word, const char* keyword) {
  const size_t n = std::strlen(keyword);
  if (static_cast<size_t>(word.end - word.at) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = word.at[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != keyword[i]) return false;
  }
  return true;
}

static bool obj_number(ObjText word, double* value) {
  const char* at = word.at;
  if (at < word.end && *at == '+') ++at;  // from_chars takes no plus sign
  const std::from_chars_result result = std::from_chars(at, word.end, *value);
  return result.ec == std::errc() && at < word.end;
}

// Up to count numbers from the line; returns how many were there.
static int obj_numbers(ObjText* text, double* values, int count) {
  int got = 0;
  while (got < count) {
    ObjText word = obj_word(text);
    if (word.at == word.end || !obj_number(word, &values[got])) break;
    ++got;
  }
  return got;
}

// ----------------------------------------------------------------------------------------
// Materials
// ----------------------------------------------------------------------------------------
struct ObjMaterial {
  int has_colour;       // Kd given, and not the library's grey that meant none
  ImportColour kd;      // as written
  std::string texture;  // map_Kd's file, as written
};

// map_Kd's options come before the file's name; the name is what is left.
static std::string obj_texture_name(ObjText* text) {
  for (;;) {
    obj_skip_space(text);
    if (text->at >= text->end || *text->at != '-') break;
    const ObjText before = *text;
    ObjText option = obj_word(text);
    int takes = 1;
    if (obj_is(option, "-mm")) takes = 2;
    if (obj_is(option, "-o") || obj_is(option, "-s") || obj_is(option, "-t")) {
      double ignored[3];
      obj_numbers(text, ignored, 1);
      for (int extra = 0; extra < 2; ++extra) {  // up to two more, when they are numbers
        ObjText probe = *text;
        ObjText word = obj_word(&probe);
        double value;
        if (word.at == word.end || !obj_number(word, &value)) break;
        *text = probe;
      }
      continue;
    }
    const char* known[] = {"-blendu", "-blendv",  "-bm",     "-boost", "-cc",
                           "-clamp",  "-imfchan", "-texres", "-type",  "-mm"};
    bool is_known = false;
    for (const char* name : known) is_known = is_known || obj_is(option, name);
    if (!is_known) {  // a name that begins with '-'
      *text = before;
      break;
    }
    for (int k = 0; k < takes; ++k) obj_word(text);
  }
  return obj_rest(text);
}

static void obj_read_materials(const std::vector<unsigned char>& bytes,
                               std::unordered_map<std::string, ObjMaterial>* materials) {
  ObjText text = {reinterpret_cast<const char*>(bytes.data()),
                  reinterpret_cast<const char*>(bytes.data()) + bytes.size()};
  std::string joined;
  ObjText line;
  ObjMaterial* current = nullptr;
  while (obj_next_line(&text, &joined, &line)) {
    ObjText word = obj_word(&line);
    if (obj_is(word, "newmtl")) {
      const std::string name = obj_rest(&line);
      // The first definition of a name holds, as for a name given twice in one library.
      auto inserted = materials->emplace(name, ObjMaterial{0, {1, 1, 1}, std::string()});
      current = inserted.second ? &inserted.first->second : nullptr;
    } else if (current && obj_is(word, "kd")) {
      double rgb[3];
      const int got = obj_numbers(&line, rgb, 3);  // "Kd spectral ..." and "Kd xyz ..." give none
      if (got == 0) continue;
      if (got < 3) rgb[1] = rgb[2] = rgb[0];
      current->kd = ImportColour{rgb[0], rgb[1], rgb[2]};
      // The library's own grey for a material without Kd; written out, it is taken the same.
      const bool grey = static_cast<float>(rgb[0]) == 0.6f && static_cast<float>(rgb[1]) == 0.6f &&
                        static_cast<float>(rgb[2]) == 0.6f;
      current->has_colour = !grey;
    } else if (current && obj_is(word, "map_kd")) {
      current->texture = obj_texture_name(&line);
    }
  }
}

// The file a model names, beside the model (or where an absolute name says); "" when it
// names none or there is no directory to look in.
static std::string obj_beside(const char* directory, std::string name) {
  if (!directory || name.empty()) return std::string();
  for (char& c : name)
    if (c == '\\') c = '/';  // files from other systems name their files so
  return name[0] == '/' ? name : std::string(directory) + name;
}

// Reads the material library at path once per file however often the file names it: a
// file that names a large one on every line must not take a thumbnail minutes. Returns 1 when
// it was read (now or before).
static int obj_load_one(const std::string& path, std::unordered_set<std::string>* loaded,
                        std::unordered_map<std::string, ObjMaterial>* materials) {
  if (loaded->count(path)) return 1;
  std::vector<unsigned char> bytes;
  char why[IMPORT_WHY_SIZE];
  if (import_file_load(path.c_str(), &bytes, why) != 0 || bytes.size() > OBJ_MATERIAL_FILE_LIMIT)
    return 0;
  loaded->insert(path);
  obj_read_materials(bytes, materials);
  return 1;
}

static void obj_load_library(const char* directory, const std::string& names,
                             std::unordered_set<std::string>* loaded,
                             std::unordered_map<std::string, ObjMaterial>* materials) {
  // One name with spaces in it, or several names.
  const std::string whole = obj_beside(directory, names);
  if (whole.empty() || obj_load_one(whole, loaded, materials)) return;
  ObjText text = {names.data(), names.data() + names.size()};
  for (;;) {
    const ObjText word = obj_word(&text);
    if (word.at == word.end) break;
    const std::string path =
        obj_beside(directory, std::string(word.at, static_cast<size_t>(word.end - word.at)));
    obj_load_one(path, loaded, materials);
  }
}

// ----------------------------------------------------------------------------------------
// Faces into triangles
// ----------------------------------------------------------------------------------------
struct ObjState {
  std::vector<Vector3> vertices;
  std::vector<ImportColour> vertex_colours;  // one a vertex once any vertex has a colour
  std::vector<double> uvs;                   // u, v of each vt
  std::vector<int> corner_vertex;            // of every face, its corners in turn
  std::vector<int> corner_uv;                // -1: none
  std::vector<size_t> face_start;            // a face's first corner; one more at the end
  std::vector<int> face_material;            // -1: none
  std::vector<std::string> material_names;
  long long ear_budget;
};

static double obj_cross_dot(const Vector3& a, const Vector3& b, const Vector3& c,
                            const Vector3& n) {
  const Vector3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - b.x, c.y - b.y, c.z - b.z};
  return (u.y * v.z - u.z * v.y) * n.x + (u.z * v.x - u.x * v.z) * n.y +
         (u.x * v.y - u.y * v.x) * n.z;
}

// The face's corners p[0..n) cut into triangles (indices into p), wound as the face is.
static void obj_triangulate(const std::vector<Vector3>& p, ObjState* state, std::vector<int>* out) {
  const int n = static_cast<int>(p.size());
  out->clear();
  auto fan = [&](const std::vector<int>& order) {
    for (size_t k = 2; k < order.size(); ++k) {
      out->push_back(order[0]);
      out->push_back(order[k - 1]);
      out->push_back(order[k]);
    }
  };
  Vector3 normal{0, 0, 0};  // Newell's: sound for any simple polygon
  for (int i = 0; i < n; ++i) {
    const Vector3& a = p[static_cast<size_t>(i)];
    const Vector3& b = p[static_cast<size_t>((i + 1) % n)];
    normal.x += (a.y - b.y) * (a.z + b.z);
    normal.y += (a.z - b.z) * (a.x + b.x);
    normal.z += (a.x - b.x) * (a.y + b.y);
  }
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  if (n == 4) {
    // A quad is cut from its concave corner, when it has one, so both halves lie inside it.
    int start = 0;
    for (int i = 0; i < 4; ++i)
      if (obj_cross_dot(p[static_cast<size_t>((i + 3) % 4)], p[static_cast<size_t>(i)],
                        p[static_cast<size_t>((i + 1) % 4)], normal) < 0)
        start = i;
    for (int i = 0; i < 4; ++i) order[static_cast<size_t>(i)] = (start + i) % 4;
    fan(order);
    return;
  }
  if (n == 3 || n > OBJ_EAR_CORNERS || dot_product(normal, normal) == 0) {
    fan(order);
    return;
  }
  // Ears clipped in the plane of the face. The first ear tried is at the second corner, so a
  // convex face comes out as a fan from its first corner, which the join merges back best.
  std::vector<int> left = order;
  size_t at = 1;
  while (left.size() > 3) {
    bool clipped = false;
    for (size_t tried = 0; tried < left.size() && !clipped; ++tried) {
      const size_t i = (at + tried) % left.size();
      const int a = left[(i + left.size() - 1) % left.size()], b = left[i],
                c = left[(i + 1) % left.size()];
      const Vector3 &pa = p[static_cast<size_t>(a)], &pb = p[static_cast<size_t>(b)],
                    &pc = p[static_cast<size_t>(c)];
      if (obj_cross_dot(pa, pb, pc, normal) <= 0) continue;  // a concave corner is no ear
      bool empty = true;
      state->ear_budget -= static_cast<long long>(left.size());
      for (int other : left) {
        if (other == a || other == b || other == c) continue;
        const Vector3& q = p[static_cast<size_t>(other)];
        if (obj_cross_dot(pa, pb, q, normal) >= 0 && obj_cross_dot(pb, pc, q, normal) >= 0 &&
            obj_cross_dot(pc, pa, q, normal) >= 0) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out->push_back(a);
      out->push_back(b);
      out->push_back(c);
      left.erase(left.begin() + static_cast<long>(i));
      at = i < left.size() ? i : 0;
      clipped = true;
    }
    // A face that twists or crosses itself has no ear left: the rest as a fan, as an
    // exhausted budget does.
    if (!clipped || state->ear_budget < 0) break;
  }
  fan(left);
}

// The colour of a face's triangle as the library's read coloured it: vertex colours first,
// then the material's texture, then its colour.
struct ObjLook {
  int has_colour;
  ImportColour factor;  // linear light
  const ImportTexture* texture;
};

// ----------------------------------------------------------------------------------------
// The file
// ----------------------------------------------------------------------------------------
// A corner "v", "v/vt", "v//vn" or "v/vt/vn"; negative numbers count back from the last
// vertex read. Returns false for a corner that names nothing.
static bool obj_corner(ObjText word, const ObjState* state, int* vertex, int* uv) {
  long long numbers[2] = {0, 0};
  const char* at = word.at;
  for (int k = 0; k < 2 && at <= word.end; ++k) {
    const char* stop = at;
    while (stop < word.end && *stop != '/') ++stop;
    if (stop > at) {
      const std::from_chars_result result = std::from_chars(at, stop, numbers[k]);
      if (result.ec != std::errc() || result.ptr != stop) numbers[k] = 0;
    }
    at = stop + 1;
  }
  if (numbers[0] == 0) return false;
  const long long vertices = static_cast<long long>(state->vertices.size());
  const long long uvs = static_cast<long long>(state->uvs.size() / 2);
  // A positive number may name a vertex further down the file: it is checked at the end.
  const long long v = numbers[0] > 0 ? numbers[0] - 1 : vertices + numbers[0];
  if (v < 0 || v > INT32_MAX) return false;
  *vertex = static_cast<int>(v);
  const long long t = numbers[1] > 0 ? numbers[1] - 1 : numbers[1] < 0 ? uvs + numbers[1] : -1;
  *uv = t >= 0 && t <= INT32_MAX ? static_cast<int>(t) : -1;
  return true;
}

int import_obj_read(const unsigned char* bytes, size_t size, const char* directory,
                    ImportTextureLoader loader, ImportMesh* mesh, char* why) {
  ObjState state;
  state.ear_budget = OBJ_EAR_BUDGET;
  std::unordered_map<std::string, ObjMaterial> materials;
  std::unordered_set<std::string> libraries;
  std::unordered_map<std::string, int> material_index;
  int material = -1;
  std::string name, current_name;
  bool named = false;
  size_t triangles = 0;
  ObjText text = {reinterpret_cast<const char*>(bytes),
                  reinterpret_cast<const char*>(bytes) + size};
  std::string joined;
  ObjText line;
  std::vector<int> face_vertices, face_uvs;
  while (obj_next_line(&text, &joined, &line)) {
    ObjText word = obj_word(&line);
    if (word.at == word.end || *word.at == '#') continue;
    if (obj_is(word, "v")) {
      if (state.vertices.size() >= OBJ_VERTEX_LIMIT) {
        std::snprintf(why, IMPORT_WHY_SIZE, "more than %zu points", OBJ_VERTEX_LIMIT);
        return -1;
      }
      double values[6] = {0, 0, 0, 0, 0, 0};
      const int got = obj_numbers(&line, values, 6);
      state.vertices.push_back(Vector3{values[0], values[1], values[2]});
      if (got >= 6) {
        state.vertex_colours.resize(state.vertices.size(), ImportColour{0, 0, 0});
        state.vertex_colours.back() = ImportColour{values[3], values[4], values[5]};
      }
    } else if (obj_is(word, "vt")) {
      double values[2] = {0, 0};
      obj_numbers(&line, values, 2);
      state.uvs.push_back(values[0]);
      state.uvs.push_back(values[1]);
    } else if (obj_is(word, "f") || obj_is(word, "fo")) {
      face_vertices.clear();
      face_uvs.clear();
      for (;;) {
        const ObjText corner = obj_word(&line);
        if (corner.at == corner.end) break;
        int vertex, uv;
        if (!obj_corner(corner, &state, &vertex, &uv)) {
          face_vertices.clear();  // a corner that names nothing spoils its face
          break;
        }
        face_vertices.push_back(vertex);
        face_uvs.push_back(uv);
      }
      if (face_vertices.size() < 3) continue;
      triangles += face_vertices.size() - 2;
      if (triangles > OBJ_TRIANGLE_LIMIT) {
        std::snprintf(why, IMPORT_WHY_SIZE, "more than %zu triangles", OBJ_TRIANGLE_LIMIT);
        return -1;
      }
      if (!named) {
        name = current_name;
        named = true;
      }
      state.face_start.push_back(state.corner_vertex.size());
      state.corner_vertex.insert(state.corner_vertex.end(), face_vertices.begin(),
                                 face_vertices.end());
      state.corner_uv.insert(state.corner_uv.end(), face_uvs.begin(), face_uvs.end());
      state.face_material.push_back(material);
    } else if (obj_is(word, "o") || obj_is(word, "g")) {
      const ObjText first = obj_word(&line);
      if (first.at != first.end)
        current_name.assign(first.at, static_cast<size_t>(first.end - first.at));
    } else if (obj_is(word, "usemtl")) {
      const std::string used = obj_rest(&line);
      if (used.empty()) {
        material = -1;
        continue;
      }
      auto found = material_index.emplace(used, static_cast<int>(state.material_names.size()));
      if (found.second) state.material_names.push_back(used);
      material = found.first->second;
    } else if (obj_is(word, "mtllib")) {
      obj_load_library(directory, obj_rest(&line), &libraries, &materials);
    }
  }
  state.face_start.push_back(state.corner_vertex.size());

  // The looks of the materials used, and whether any needs a texture decoded.
  std::vector<ObjLook> looks(state.material_names.size(), ObjLook{0, {1, 1, 1}, nullptr});
  std::unordered_map<std::string, ImportTexture> textures;
  for (size_t m = 0; m < looks.size(); ++m) {
    const auto found = materials.find(state.material_names[m]);
    ObjLook& look = looks[m];
    if (found != materials.end() && found->second.has_colour) {
      look.has_colour = 1;
      look.factor = import_colour_decode(found->second.kd);
    } else {  // no colour, or a material the file's libraries lack: its name may say one
      ImportColour named_colour;
      look.has_colour = import_name_colour(state.material_names[m], &named_colour);
      look.factor = import_colour_decode(named_colour);
    }
    if (found == materials.end()) continue;
    const std::string path = obj_beside(directory, found->second.texture);
    if (path.empty()) continue;
    if (!loader) return IMPORT_READ_APART;
    auto texture = textures.find(path);
    if (texture == textures.end()) {
      ImportTexture decoded;
      if (loader(path.c_str(), &decoded) != 0) decoded.width = decoded.height = 0;
      texture = textures.emplace(path, std::move(decoded)).first;
    }
    if (texture->second.width > 0) look.texture = &texture->second;
  }

  const int vertex_count = static_cast<int>(state.vertices.size());
  const int uv_count = static_cast<int>(state.uvs.size() / 2);
  const bool vertex_coloured = !state.vertex_colours.empty();
  state.vertex_colours.resize(state.vertices.size(), ImportColour{0, 0, 0});
  std::vector<Vector3> corners;
  std::vector<int> cut;
  mesh->points.reserve(state.corner_vertex.size());
  mesh->triangles.reserve(triangles);
  for (size_t f = 0; f + 1 < state.face_start.size(); ++f) {
    const size_t first = state.face_start[f], end = state.face_start[f + 1];
    bool sound = true, textured = true;
    for (size_t k = first; k < end; ++k) {
      sound = sound && state.corner_vertex[k] < vertex_count;
      textured = textured && state.corner_uv[k] >= 0 && state.corner_uv[k] < uv_count;
    }
    if (!sound) continue;
    corners.clear();
    for (size_t k = first; k < end; ++k)
      corners.push_back(state.vertices[static_cast<size_t>(state.corner_vertex[k])]);
    obj_triangulate(corners, &state, &cut);
    const int base = static_cast<int>(mesh->points.size());
    mesh->points.insert(mesh->points.end(), corners.begin(), corners.end());
    const int m = state.face_material[f];
    const ObjLook look = m >= 0 ? looks[static_cast<size_t>(m)] : ObjLook{0, {1, 1, 1}, nullptr};
    for (size_t t = 0; t + 2 < cut.size(); t += 3) {
      ImportTriangle triangle;
      for (int k = 0; k < 3; ++k) triangle.corner[k] = base + cut[t + static_cast<size_t>(k)];
      if (vertex_coloured) {
        ImportColour sum = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
          const ImportColour& c = state.vertex_colours[static_cast<size_t>(
              state.corner_vertex[first + static_cast<size_t>(cut[t + static_cast<size_t>(k)])])];
          sum.r += c.r / 3;
          sum.g += c.g / 3;
          sum.b += c.b / 3;
        }
        triangle.colour = sum;
        mesh->coloured = 1;
      } else if (look.texture && textured) {
        double uv[6];
        for (int k = 0; k < 3; ++k) {
          const size_t u = static_cast<size_t>(
              state.corner_uv[first + static_cast<size_t>(cut[t + static_cast<size_t>(k)])]);
          uv[2 * k] = state.uvs[2 * u];
          uv[2 * k + 1] = state.uvs[2 * u + 1];
        }
        const ImportColour mean = import_colour_decode(import_texture_mean(look.texture, uv));
        triangle.colour = import_colour_encode(
            ImportColour{mean.r * look.factor.r, mean.g * look.factor.g, mean.b * look.factor.b});
        mesh->coloured = 1;
      } else if (look.has_colour) {
        triangle.colour = import_colour_encode(look.factor);
        mesh->coloured = 1;
      } else {
        triangle.colour = ImportColour{1, 1, 1};
      }
      mesh->triangles.push_back(triangle);
    }
  }
  import_name_take(name.c_str(), mesh);
  return 0;
}
