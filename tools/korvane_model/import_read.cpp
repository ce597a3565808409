// Reading a model file for the import: the guards on the file, the choice of reader by the
// sniff, and the turn of the result into the viewer's frame.

#include <fcntl.h>     // Required for: open, O_NONBLOCK (a FIFO must not block the read)
#include <sys/stat.h>  // Required for: fstat, S_ISREG
#include <unistd.h>    // Required for: read, close

#include <cerrno>   // Required for: errno
#include <cmath>    // Required for: std::isfinite, std::pow
#include <cstdio>   // Required for: snprintf
#include <cstring>  // Required for: strerror, strrchr, strlen, strcmp, strspn
#include <string>   // Required for: the model's directory

#include "import_read_local.h"

// ----------------------------------------------------------------------------------------
// Orientation
// ----------------------------------------------------------------------------------------
// The viewer shows a model from its +z side with model +x on the screen's left (the start
// orientation's rows become (-1,0,0), (0,1,0), (0,0,-1)), and draws a polygon whose corners
// run clockwise on the screen: (b - a) x (c - a) pointing out of the model. The sources are
// right-handed with counter-clockwise front faces, so that product points out there too.
// A model is to look as its program's front view shows it (camera in front, x right, up
// up), so each source frame is mapped by a turn with a mirror in it:
//   y up: (x, y, z) -> (-x, y, z)     front view looks along -z
//   z up: (x, y, z) -> (-x, z, -y)    front view looks along +y
//   x up: (x, y, z) -> (y, x, z)      our choice: x up, z towards the camera, so right is -y
// Each has determinant -1, so each triangle's corners are reversed to keep its front outward;
// --mirror negates x once more and so leaves the winding as the source had it.
static void import_orient(ImportMesh* mesh, const ImportSniff* sniff,
                          const ImportOptions* options) {
  int up = sniff->up;
  int turned = sniff->turned;
  if (options->up != IMPORT_UP_FORMAT) {
    up = options->up;
    // COLLADA is read untouched when --up is given (the library is told to ignore its axis).
    if (sniff->format == IMPORT_FORMAT_COLLADA) turned = 0;
  }
  for (Vector3& p : mesh->points) {
    Vector3 raw = p;
    if (turned && options->up != IMPORT_UP_FORMAT)
      raw = Vector3{p.x, -p.z, p.y};  // undoes the library's (x, y, z) -> (x, z, -y)
    if (up == IMPORT_UP_Z)
      p = Vector3{-raw.x, raw.z, -raw.y};
    else if (up == IMPORT_UP_X)
      p = Vector3{raw.y, raw.x, raw.z};
    else
      p = Vector3{-raw.x, raw.y, raw.z};
    if (options->mirror) p.x = -p.x;
  }
  if (!options->mirror)
    for (ImportTriangle& triangle : mesh->triangles) {
      const int b = triangle.corner[1];
      triangle.corner[1] = triangle.corner[2];
      triangle.corner[2] = b;
    }
}

// ----------------------------------------------------------------------------------------
// Helpers
// ----------------------------------------------------------------------------------------
double import_srgb_encode(double linear) {
  if (!(linear > 0)) return 0;
  if (linear >= 1) return 1;
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

double import_srgb_decode(double encoded) {
  if (!(encoded > 0)) return 0;
  if (encoded >= 1) return 1;
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

ImportColour import_colour_encode(ImportColour c) {
  return ImportColour{import_srgb_encode(c.r), import_srgb_encode(c.g), import_srgb_encode(c.b)};
}

ImportColour import_colour_decode(ImportColour c) {
  return ImportColour{import_srgb_decode(c.r), import_srgb_decode(c.g), import_srgb_decode(c.b)};
}

int import_file_load(const char* path, std::vector<unsigned char>* bytes, char* why) {
  bytes->clear();
  const int fd = open(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    std::snprintf(why, IMPORT_WHY_SIZE, "cannot be opened: %s", std::strerror(errno));
    return -1;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    std::snprintf(why, IMPORT_WHY_SIZE, "%s", "not a regular file");
    return -1;
  }
  if (static_cast<unsigned long long>(status.st_size) > IMPORT_FILE_LIMIT) {
    close(fd);
    std::snprintf(why, IMPORT_WHY_SIZE, "larger than %zu MiB", IMPORT_FILE_LIMIT >> 20);
    return -1;
  }
  bytes->resize(static_cast<size_t>(status.st_size));
  size_t size = 0;
  while (size < bytes->size()) {
    const ssize_t got = read(fd, bytes->data() + size, bytes->size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
  close(fd);
  bytes->resize(size);  // a file that shrank while read is taken as it was read
  return 0;
}

int import_name_take(const char* name, ImportMesh* mesh) {
  static const char* const none[] = {"",     "defaultobject", "RootNode", "Scene",
                                     "root", "<STL_BINARY>",  "Model",    "$$$___magic___$$$"};
  if (!name) return 0;
  for (const char* word : none)
    if (std::strcmp(name, word) == 0) return 0;
  if (std::strncmp(name, "meshes[", 7) == 0) return 0;                 // glTF's unnamed ones
  if (std::strspn(name, "0123456789") == std::strlen(name)) return 0;  // 3DS's
  size_t n = 0;
  for (const char* c = name; *c && n < MODEL_NAME_SIZE; ++c)
    mesh->name[n++] = static_cast<unsigned char>(*c) < 32 ? '_' : *c;
  mesh->name[n] = '\0';
  return 1;
}

// The file's base name without its ending, as a model name when the file gives none.
static void import_name_from_file(const char* name, ImportMesh* mesh) {
  if (!name || mesh->name[0]) return;
  const char* slash = std::strrchr(name, '/');
  const char* base = slash ? slash + 1 : name;
  const char* dot = std::strrchr(base, '.');
  size_t n = dot && dot != base ? static_cast<size_t>(dot - base) : std::strlen(base);
  if (n > MODEL_NAME_SIZE) n = MODEL_NAME_SIZE;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(base[i]);
    mesh->name[i] = c < 32 || c == 127 ? '_' : static_cast<char>(c);
  }
  mesh->name[n] = '\0';
}

// Triangles with a corner outside the points or at a position that is not finite are
// dropped: every later stage may then trust the indices and the coordinates.
static void import_drop_invalid(ImportMesh* mesh) {
  const int count = static_cast<int>(mesh->points.size());
  size_t kept = 0;
  for (const ImportTriangle& triangle : mesh->triangles) {
    bool good = true;
    for (int corner : triangle.corner) {
      if (corner < 0 || corner >= count) {
        good = false;
        break;
      }
      const Vector3& p = mesh->points[static_cast<size_t>(corner)];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) good = false;
    }
    if (good) mesh->triangles[kept++] = triangle;
  }
  mesh->triangles.resize(kept);
}

ImportLibraryReader import_library_reader = import_library_read_apart;
ImportTextureLoader import_texture_loader = nullptr;

// import_read_bytes; with apart 0, a file for korvane_import is left unread and
// IMPORT_READ_APART returned.
static int import_read_core(const unsigned char* bytes, size_t size, const char* name,
                            const char* directory, const ImportOptions* given, int apart,
                            ImportMesh* mesh, char* why) {
  const ImportOptions defaults = {IMPORT_UP_FORMAT, 0, 0};
  const ImportOptions* options = given ? given : &defaults;
  mesh->points.clear();
  mesh->triangles.clear();
  mesh->polygons.clear();
  mesh->name[0] = '\0';
  mesh->coloured = 0;
  mesh->source_points = 0;
  mesh->source_triangles = 0;
  why[0] = '\0';
  ImportSniff sniff;
  const size_t head = size < IMPORT_SNIFF_SIZE ? size : IMPORT_SNIFF_SIZE;
  const int kind = import_sniff_bytes(bytes, head, size, name, &sniff, mesh->format, why);
  if (kind == IMPORT_KIND_NONE) return -1;
  if (kind == IMPORT_KIND_OWN) {
    std::snprintf(why, IMPORT_WHY_SIZE, "%s", "the viewer's own syntax: its own reader reads it");
    return -1;
  }
  int status;
  if (kind == IMPORT_KIND_ASC) {
    status = import_asc_read(reinterpret_cast<const char*>(bytes), size, mesh, why);
  } else {
    // OBJ is read here unless it is large or needs its textures decoded where no decoder is
    // loaded: both are korvane_import's, where the same reader runs under the limits.
    status = IMPORT_READ_APART;
    if (sniff.format == IMPORT_FORMAT_OBJ && size <= IMPORT_HERE_LIMIT)
      status = import_obj_read(bytes, size, directory, import_texture_loader, mesh, why);
    if (status == IMPORT_READ_APART) {
      if (!apart) return IMPORT_READ_APART;
      mesh->points.clear();
      mesh->triangles.clear();
      mesh->coloured = 0;
      mesh->name[0] = '\0';
      status = import_library_reader(bytes, size, &sniff, directory, options, mesh, why);
    }
  }
  if (status != 0) return -1;
  mesh->source_points = static_cast<int>(mesh->points.size());
  mesh->source_triangles = static_cast<int>(mesh->triangles.size());
  import_drop_invalid(mesh);
  if (mesh->triangles.empty()) {
    std::snprintf(why, IMPORT_WHY_SIZE, "%s", "no triangle in the file");
    return -1;
  }
  import_name_from_file(name, mesh);
  import_orient(mesh, &sniff, options);
  return 0;
}

static int import_read_path(const char* path, const ImportOptions* options, int apart,
                            ImportMesh* mesh, char* why) {
  std::vector<unsigned char> bytes;
  std::snprintf(mesh->format, IMPORT_FORMAT_SIZE, "%s", "unknown");
  if (import_file_load(path, &bytes, why) != 0) return -1;
  // Files the model names (materials, buffers, textures) are found beside it.
  const char* slash = std::strrchr(path, '/');
  const std::string directory =
      slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : "./";
  return import_read_core(bytes.data(), bytes.size(), path, directory.c_str(), options, apart, mesh,
                          why);
}

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
int import_read_bytes(const unsigned char* bytes, size_t size, const char* name,
                      const char* directory, const ImportOptions* options, ImportMesh* mesh,
                      char* why) {
  return import_read_core(bytes, size, name, directory, options, 1, mesh, why);
}

int import_read(const char* path, const ImportOptions* options, ImportMesh* mesh, char* why) {
  return import_read_path(path, options, 1, mesh, why);
}

int import_read_here(const char* path, const ImportOptions* options, ImportMesh* mesh, char* why) {
  return import_read_path(path, options, 0, mesh, why);
}

int import_read_memory(const unsigned char* bytes, size_t size, const char* hint,
                       const ImportOptions* options, ImportMesh* mesh, char* why) {
  std::snprintf(mesh->format, IMPORT_FORMAT_SIZE, "%s", "unknown");
  return import_read_bytes(bytes, size, hint, nullptr, options, mesh, why);
}
