// The formats of the import library (Debian's assimp): a scene read from memory, its node
// tree flattened with the transforms applied, its triangles coloured from vertex colours,
// textures or materials.

#include <assimp/DefaultIOSystem.h>  // Required for: DefaultIOSystem, the file access guarded
#include <assimp/material.h>         // Required for: AI_MATKEY_*, aiTextureType
#include <assimp/postprocess.h>      // Required for: aiProcess_*
#include <assimp/scene.h>            // Required for: aiScene, aiMesh, aiNode
#include <sys/stat.h>  // Required for: stat, S_ISREG (a FIFO or device named by a model)

#include <assimp/Importer.hpp>  // Required for: Importer
#include <cstdio>               // Required for: snprintf
#include <cstring>              // Required for: strcmp, strlen, memcmp
#include <stdexcept>            // Required for: runtime_error, out of a failed check
#include <string>               // Required for: paths of the files a model names
#include <utility>              // Required for: std::swap

#include "import_read_local.h"

constexpr int IMPORT_NODE_DEPTH = 256;              // levels of the node tree followed
constexpr size_t IMPORT_TRIANGLE_LIMIT = 20000000;  // triangles of all mesh instances together

// ----------------------------------------------------------------------------------------
// The library's internal checks
// ----------------------------------------------------------------------------------------
// Trap: Debian builds the library with its internal checks on, and a failed one prints and
// aborts the whole process; hostile files trip them (a PLY cut short in its faces trips the
// triangulation's). This definition takes the place of the library's own, as a program's
// symbol does a shared library's, and turns the failed check into the exception the
// importer already catches around a read: the read fails, the program goes on.
namespace Assimp {
void aiAssertViolation(const char* expression, const char* file, int line);
void aiAssertViolation(const char* expression, const char* file, int line) {
  (void)file;
  (void)line;
  throw std::runtime_error(std::string("internal check failed: ") + expression);
}
}  // namespace Assimp

// ----------------------------------------------------------------------------------------
// File access
// ----------------------------------------------------------------------------------------
// The files a model names (OBJ's .mtl, glTF's .bin) open through this: relative names are
// found in the model's directory, and only regular files open, so that a name of a FIFO or
// a device never makes the read wait or run without end. With no directory (a read from
// memory) no file opens at all.
class ImportIOSystem : public Assimp::DefaultIOSystem {
 public:
  explicit ImportIOSystem(const char* directory)
      : directory_(directory ? directory : ""), allowed_(directory != nullptr) {}

  bool Exists(const char* file) const override {
    std::string path;
    return resolve(file, &path);
  }

  Assimp::IOStream* Open(const char* file, const char* mode) override {
    std::string path;
    if (!mode || mode[0] != 'r' || !resolve(file, &path)) return nullptr;
    return Assimp::DefaultIOSystem::Open(path.c_str(), mode);
  }

 private:
  bool resolve(const char* file, std::string* path) const {
    if (!allowed_ || !file || !file[0]) return false;
    *path = file[0] == '/' ? std::string(file) : directory_ + file;
    struct stat status;
    return stat(path->c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           static_cast<unsigned long long>(status.st_size) <= IMPORT_FILE_LIMIT;
  }

  std::string directory_;
  bool allowed_;
};

// ----------------------------------------------------------------------------------------
// Materials
// ----------------------------------------------------------------------------------------
struct ImportMaterial {
  int has_colour;       // the material gave a colour of its own
  ImportColour factor;  // its colour in linear light (white when it gave none)
  int texture;          // index into the read's textures, or -1
  unsigned uv_channel;  // the texture coordinates the texture uses
};

static ImportColour import_linear(ImportColour c, int linear) {
  return linear ? c : import_colour_decode(c);
}

// The texture of the material, embedded in the scene or a file beside the model; -1 when
// there is none or it does not decode (the material's colour then stands alone).
static int import_material_texture(const aiScene* scene, const aiMaterial* material,
                                   const char* directory, std::vector<ImportTexture>* textures,
                                   unsigned* uv_channel) {
  aiString name;
  unsigned channel = 0;
  const aiTextureType types[2] = {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE};
  bool found = false;
  for (aiTextureType type : types)
    if (material->GetTextureCount(type) > 0 &&
        material->GetTexture(type, 0, &name, nullptr, &channel) == AI_SUCCESS) {
      found = true;
      break;
    }
  if (!found || name.length == 0) return -1;
  ImportTexture texture;
  int status = -1;
  const aiTexture* embedded = scene->GetEmbeddedTexture(name.C_Str());
  if (embedded && embedded->mHeight == 0) {  // compressed: mWidth bytes of an image file
    status = import_texture_decode(reinterpret_cast<const unsigned char*>(embedded->pcData),
                                   embedded->mWidth, &texture);
  } else if (embedded && embedded->pcData && embedded->mWidth > 0 &&
             static_cast<unsigned long long>(embedded->mWidth) * embedded->mHeight <=
                 (64ULL << 20)) {
    texture.width = static_cast<int>(embedded->mWidth);
    texture.height = static_cast<int>(embedded->mHeight);
    texture.texels.resize(static_cast<size_t>(embedded->mWidth) * embedded->mHeight * 4);
    for (size_t i = 0; i < texture.texels.size() / 4; ++i) {  // aiTexel is b, g, r, a
      texture.texels[i * 4] = embedded->pcData[i].r;
      texture.texels[i * 4 + 1] = embedded->pcData[i].g;
      texture.texels[i * 4 + 2] = embedded->pcData[i].b;
      texture.texels[i * 4 + 3] = embedded->pcData[i].a;
    }
    status = 0;
  } else if (!embedded && directory && name.C_Str()[0] != '*') {
    std::string path = name.C_Str();
    for (char& c : path)
      if (c == '\\') c = '/';  // files from other systems name their textures so
    if (path[0] != '/') path = directory + path;
    status = import_texture_load(path.c_str(), &texture);
  }
  if (status != 0) return -1;
  textures->push_back(texture);
  *uv_channel = channel < AI_MAX_NUMBER_OF_TEXTURECOORDS ? channel : 0;
  return static_cast<int>(textures->size()) - 1;
}

static ImportMaterial import_material(const aiScene* scene, const aiMaterial* material,
                                      const ImportSniff* sniff, const char* directory,
                                      std::vector<ImportTexture>* textures) {
  ImportMaterial result = {0, {1, 1, 1}, -1, 0};
  aiString name;
  material->Get(AI_MATKEY_NAME, name);
  // The library makes this material for files that have none; its grey is not the file's.
  // "%%%DEFAULT" is the 3DS reader's own stand-in, in a dark grey.
  if (std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0 ||
      std::strcmp(name.C_Str(), "%%%DEFAULT") == 0)
    return result;
  aiColor4D colour;
  if (material->Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
      material->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS) {
    result.has_colour = 1;
    result.factor = import_linear(ImportColour{colour.r, colour.g, colour.b}, sniff->linear);
  }
  // Trap: the library gives this grey to a material it could not find (an OBJ whose .mtl is
  // missing) and to one that states no colour; the file said nothing, unless the material's
  // name does ("Material49", "RED", as the viewer's own OBJ convention has it).
  // A nameless white one is what the PLY reader makes for a file without materials.
  const bool library_grey = (colour.r == 0.6f && colour.g == 0.6f && colour.b == 0.6f) ||
                            (name.length == 0 && colour.r == 1 && colour.g == 1 && colour.b == 1);
  if (!result.has_colour || library_grey) {
    ImportColour named;
    result.has_colour = import_name_colour(name.C_Str(), &named);
    result.factor = import_linear(named, 0);
  }
  result.texture =
      import_material_texture(scene, material, directory, textures, &result.uv_channel);
  return result;
}

// ----------------------------------------------------------------------------------------
// The node tree
// ----------------------------------------------------------------------------------------
struct ImportReadState {
  const aiScene* scene;
  const ImportSniff* sniff;
  std::vector<ImportMaterial> materials;
  std::vector<ImportTexture> textures;
  ImportMesh* mesh;
};

static void import_mesh_colours(ImportReadState* state, const aiMesh* source,
                                ImportTriangle* triangle, const unsigned* index) {
  ImportMaterial blank = {0, {1, 1, 1}, -1, 0};
  const ImportMaterial& material = source->mMaterialIndex < state->materials.size()
                                       ? state->materials[source->mMaterialIndex]
                                       : blank;
  if (source->HasVertexColors(0)) {
    ImportColour sum = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const aiColor4D& c = source->mColors[0][index[k]];
      sum.r += c.r / 3;
      sum.g += c.g / 3;
      sum.b += c.b / 3;
    }
    triangle->colour = state->sniff->linear ? import_colour_encode(sum) : sum;
    state->mesh->coloured = 1;
  } else if (material.texture >= 0 && source->HasTextureCoords(material.uv_channel)) {
    double uv[6];
    for (int k = 0; k < 3; ++k) {
      uv[2 * k] = source->mTextureCoords[material.uv_channel][index[k]].x;
      uv[2 * k + 1] = source->mTextureCoords[material.uv_channel][index[k]].y;
    }
    const ImportColour mean = import_linear(
        import_texture_mean(&state->textures[static_cast<size_t>(material.texture)], uv), 0);
    triangle->colour = import_colour_encode(ImportColour{
        mean.r * material.factor.r, mean.g * material.factor.g, mean.b * material.factor.b});
    state->mesh->coloured = 1;
  } else if (material.has_colour) {
    triangle->colour = import_colour_encode(material.factor);
    state->mesh->coloured = 1;
  } else {
    triangle->colour = ImportColour{1, 1, 1};
  }
}

// One instance of a mesh under the node transform m. A transform that mirrors reverses the
// triangles' turn, which the corners' order is swapped back for.
static void import_add_mesh(ImportReadState* state, const aiMesh* source, const aiMatrix4x4& m) {
  ImportMesh* mesh = state->mesh;
  const int base = static_cast<int>(mesh->points.size());
  for (unsigned v = 0; v < source->mNumVertices; ++v) {
    const aiVector3D p = m * source->mVertices[v];
    mesh->points.push_back(Vector3{p.x, p.y, p.z});
  }
  const bool mirrored = m.Determinant() < 0;
  for (unsigned f = 0; f < source->mNumFaces; ++f) {
    const aiFace& face = source->mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines: the viewer has no use for them
    unsigned index[3] = {face.mIndices[0], face.mIndices[1], face.mIndices[2]};
    if (index[0] >= source->mNumVertices || index[1] >= source->mNumVertices ||
        index[2] >= source->mNumVertices)
      continue;
    if (mirrored) std::swap(index[1], index[2]);
    ImportTriangle triangle;
    for (int k = 0; k < 3; ++k) triangle.corner[k] = base + static_cast<int>(index[k]);
    import_mesh_colours(state, source, &triangle, index);
    mesh->triangles.push_back(triangle);
  }
}

// The tree walked without recursion, so that a deep tree cannot exhaust the stack.
static int import_walk(ImportReadState* state, char* why) {
  struct Pending {
    const aiNode* node;
    aiMatrix4x4 parent;
    int depth;
  };
  std::vector<Pending> pending = {{state->scene->mRootNode, aiMatrix4x4(), 0}};
  size_t triangles = 0, points = 0;
  while (!pending.empty()) {
    const Pending here = pending.back();
    pending.pop_back();
    if (!here.node || here.depth > IMPORT_NODE_DEPTH) continue;
    const aiMatrix4x4 m = here.parent * here.node->mTransformation;
    for (unsigned i = 0; i < here.node->mNumMeshes; ++i) {
      const unsigned k = here.node->mMeshes[i];
      if (k >= state->scene->mNumMeshes || !state->scene->mMeshes[k]) continue;
      // Instances multiply a mesh: a small file can name a huge one many times over.
      triangles += state->scene->mMeshes[k]->mNumFaces;
      points += state->scene->mMeshes[k]->mNumVertices;
      if (triangles > IMPORT_TRIANGLE_LIMIT || points > 3 * IMPORT_TRIANGLE_LIMIT) {
        std::snprintf(why, IMPORT_WHY_SIZE, "more than %zu triangles or %zu points",
                      IMPORT_TRIANGLE_LIMIT, 3 * IMPORT_TRIANGLE_LIMIT);
        return -1;
      }
      import_add_mesh(state, state->scene->mMeshes[k], m);
    }
    for (unsigned c = 0; c < here.node->mNumChildren; ++c)
      pending.push_back(Pending{here.node->mChildren[c], m, here.depth + 1});
  }
  return 0;
}

// The scene's or the first mesh's name, unless it is one the library or an exporter puts
// in for none.
static void import_library_name(const aiScene* scene, ImportMesh* mesh) {
  if (import_name_take(scene->mName.C_Str(), mesh)) return;
  if (scene->mNumMeshes > 0 && scene->mMeshes[0])
    import_name_take(scene->mMeshes[0]->mName.C_Str(), mesh);
}

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
int import_library_read(const unsigned char* bytes, size_t size, const ImportSniff* sniff,
                        const char* directory, const ImportOptions* options, ImportMesh* mesh,
                        char* why) {
  // OBJ has a reader of its own (import_obj.cpp): here it may decode the textures.
  if (sniff->format == IMPORT_FORMAT_OBJ)
    return import_obj_read(bytes, size, directory, import_texture_load, mesh, why) == 0 ? 0 : -1;
  if (import_library_guard(bytes, size, sniff, why) != 0) return -1;
  Assimp::Importer importer;                             // silent: no logger is ever created
  importer.SetIOHandler(new ImportIOSystem(directory));  // the importer owns it
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                              aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  if (options->up != IMPORT_UP_FORMAT)
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
  // No search for degenerate faces here: the weld drops the triangles without an area,
  // and the library's search costs more than the whole read of a big STL.
  const unsigned flags = aiProcess_Triangulate | aiProcess_SortByPType |
                         aiProcess_ValidateDataStructure | aiProcess_FindInvalidData;
  const aiScene* scene = nullptr;
  try {
    scene = importer.ReadFileFromMemory(bytes, size, flags, sniff->ending);
  } catch (...) {  // the library catches its own; anything else that escapes is a failed read
    scene = nullptr;
  }
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    const char* error = importer.GetErrorString();
    std::snprintf(why, IMPORT_WHY_SIZE, "%s: %.*s", mesh->format, 160,
                  error && error[0] ? error : "does not read");
    for (char* c = why; *c; ++c)
      if (*c == '\n' || *c == '\r') *c = ' ';  // the reason stays one line
    return -1;
  }
  ImportReadState state = {scene, sniff, {}, {}, mesh};
  for (unsigned i = 0; i < scene->mNumMaterials; ++i)
    state.materials.push_back(
        scene->mMaterials[i]
            ? import_material(scene, scene->mMaterials[i], sniff, directory, &state.textures)
            : ImportMaterial{0, {1, 1, 1}, -1, 0});
  if (import_walk(&state, why) != 0) return -1;
  import_library_name(scene, mesh);
  return 0;
}
