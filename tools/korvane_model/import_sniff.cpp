// What a file is: its content first (magic numbers, the first lines), its name's ending
// second, and for a file nothing reads one line that says why.

#include <fcntl.h>     // Required for: open, O_NONBLOCK (a FIFO must not block the sniff)
#include <sys/stat.h>  // Required for: fstat, S_ISREG
#include <unistd.h>    // Required for: read, close

#include <cerrno>   // Required for: errno
#include <cstdio>   // Required for: snprintf
#include <cstring>  // Required for: memcmp, strrchr, strerror

#include "import_read_local.h"

// ----------------------------------------------------------------------------------------
// The formats
// ----------------------------------------------------------------------------------------
struct ImportFormatInfo {
  const char* words;   // the format's name as info and check print it
  const char* ending;  // makes the import library pick its reader
  int up;              // ImportUp as the library hands the data out
  int turned;          // the library turned a z-up source into y-up
  int linear;          // colour factors in linear light
};

// The up axis column was found by experiment with tiny files through the import library
// (5.2): COLLADA (even <up_axis>Z_UP</up_axis>), 3DS, ASE and MD2 come out y-up, the library
// having put a turn (x, y, z) -> (x, z, -y) in the root node (MD2's winding reversed too);
// STL, PLY and OFF come out as written. glTF and OBJ are y-up by definition; STL and the
// 3D Studio ASCII export are z-up by the custom of the programs that write them. MD3, FBX,
// Blender, X and LightWave are taken as the library hands them (y up), untried.
static const ImportFormatInfo import_formats[IMPORT_FORMAT_COUNT] = {
    {"unknown", "", IMPORT_UP_Y, 0, 0},
    {"the viewer's own syntax", "", IMPORT_UP_Y, 0, 0},
    {"3D Studio ASCII export", "asc", IMPORT_UP_Z, 0, 0},
    {"Wavefront OBJ", "obj", IMPORT_UP_Y, 0, 0},
    {"STL ASCII", "stl", IMPORT_UP_Z, 0, 0},
    {"STL binary", "stl", IMPORT_UP_Z, 0, 0},
    {"glTF 2.0", "gltf", IMPORT_UP_Y, 0, 1},
    {"glTF 2.0 binary", "glb", IMPORT_UP_Y, 0, 1},
    {"glTF 1.0", "gltf", IMPORT_UP_Y, 0, 1},
    {"glTF 1.0 binary", "glb", IMPORT_UP_Y, 0, 1},
    {"Stanford PLY", "ply", IMPORT_UP_Y, 0, 0},
    {"OFF", "off", IMPORT_UP_Y, 0, 0},
    {"3D Studio", "3ds", IMPORT_UP_Y, 1, 0},
    {"COLLADA", "dae", IMPORT_UP_Y, 1, 0},
    {"ASE", "ase", IMPORT_UP_Y, 1, 0},
    {"MD2", "md2", IMPORT_UP_Y, 1, 0},
    {"MD3", "md3", IMPORT_UP_Y, 1, 0},
    {"FBX", "fbx", IMPORT_UP_Y, 0, 0},
    {"Blender", "blend", IMPORT_UP_Y, 0, 0},
    {"DirectX X", "x", IMPORT_UP_Y, 0, 0},
    {"LightWave", "lwo", IMPORT_UP_Y, 0, 0},
    {"", "", IMPORT_UP_Y, 0, 0},
};

// Signatures of files that are not models, each answered with its own reason.
struct ImportForeign {
  const char* magic;
  size_t length;
  const char* why;
};

static const ImportForeign import_foreign[] = {
    {"\x89PNG", 4, "a PNG image, not a model"},
    {"\xFF\xD8\xFF", 3, "a JPEG image, not a model"},
    {"GIF8", 4, "a GIF image, not a model"},
    {"BM", 2, "a BMP image, not a model"},
    {"PK\x03\x04", 4, "a ZIP archive: unpack it and name the model inside"},
    {"%PDF", 4, "a PDF document, not a model"},
    {"\x1F\x8B", 2, "a gzip-compressed file: unpack it first"},
    {"\x7F"
     "ELF",
     4, "a program, not a model"},
};

// ----------------------------------------------------------------------------------------
// Looking at the head
// ----------------------------------------------------------------------------------------
static bool sniff_starts(const unsigned char* bytes, size_t size, const char* text, size_t n) {
  return size >= n && std::memcmp(bytes, text, n) == 0;
}

// The headers in any case: a file whose "Named Object:" the viewer does not know is still
// meant as that syntax, and check's hint for the spelling is worth more than "no syntax".
static bool sniff_starts_any_case(const unsigned char* bytes, size_t size, const char* text,
                                  size_t n) {
  return size >= n && strncasecmp((const char*)bytes, text, n) == 0;
}

static bool sniff_contains(const unsigned char* bytes, size_t size, const char* text) {
  const size_t n = std::strlen(text);
  for (size_t i = 0; i + n <= size; ++i)
    if (std::memcmp(bytes + i, text, n) == 0) return true;
  return false;
}

static unsigned long sniff_u32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (static_cast<unsigned long>(p[2]) << 16) |
         (static_cast<unsigned long>(p[3]) << 24);
}

// Text: no zero byte and few control characters. A UTF-8 file passes; a binary one rarely.
static bool sniff_is_text(const unsigned char* bytes, size_t size) {
  size_t odd = 0;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = bytes[i];
    if (c == 0) return false;
    if (c < 32 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\v') odd++;
  }
  return odd * 100 <= size;
}

// The lines of a text head, classified: which headers begin a line, and whether OBJ's
// vertex and face statements do. The first header line decides between the two syntaxes
// as it does in the viewer's reader.
static int sniff_text(const unsigned char* bytes, size_t size) {
  int obj_vertices = 0, obj_faces = 0, obj_other = 0;
  size_t i = 0;
  if (sniff_starts(bytes, size, "\xEF\xBB\xBF", 3)) i = 3;  // a UTF-8 byte order mark
  while (i < size) {
    size_t end = i;
    while (end < size && bytes[end] != '\n') end++;
    const unsigned char* line = bytes + i;
    const size_t n = end - i;
    if (sniff_starts_any_case(line, n, "Name:", 5)) return IMPORT_FORMAT_OWN;
    if (sniff_starts_any_case(line, n, "Named object:", 13)) return IMPORT_FORMAT_ASC;
    size_t k = 0;
    while (k < n && (line[k] == ' ' || line[k] == '\t')) k++;
    const unsigned char* word = line + k;
    const size_t rest = n - k;
    if (sniff_starts(word, rest, "v ", 2) || sniff_starts(word, rest, "v\t", 2)) obj_vertices++;
    if (sniff_starts(word, rest, "f ", 2) || sniff_starts(word, rest, "f\t", 2)) obj_faces++;
    if (sniff_starts(word, rest, "vn ", 3) || sniff_starts(word, rest, "vt ", 3) ||
        sniff_starts(word, rest, "mtllib ", 7) || sniff_starts(word, rest, "usemtl ", 7))
      obj_other++;
    i = end + 1;
  }
  // A big OBJ may give nothing but vertices in its head.
  if (obj_vertices > 0 && (obj_faces > 0 || obj_other > 0 || obj_vertices >= 3))
    return IMPORT_FORMAT_OBJ;
  return IMPORT_FORMAT_UNKNOWN;
}

// The formats told by their first bytes; UNKNOWN when none fits.
static int sniff_content(const unsigned char* bytes, size_t size, size_t total) {
  if (sniff_starts(bytes, size, "glTF", 4) && size >= 8)
    return sniff_u32(bytes + 4) == 1 ? IMPORT_FORMAT_GLB1 : IMPORT_FORMAT_GLB;
  if (sniff_starts(bytes, size, "IDP2", 4)) return IMPORT_FORMAT_MD2;
  if (sniff_starts(bytes, size, "IDP3", 4)) return IMPORT_FORMAT_MD3;
  if (sniff_starts(bytes, size, "Kaydara FBX Binary", 18)) return IMPORT_FORMAT_FBX;
  if (sniff_starts(bytes, size, "BLENDER", 7)) return IMPORT_FORMAT_BLEND;
  if (sniff_starts(bytes, size, "xof ", 4)) return IMPORT_FORMAT_X;
  if (sniff_starts(bytes, size, "FORM", 4) && size >= 12 &&
      (std::memcmp(bytes + 8, "LWO", 3) == 0 || std::memcmp(bytes + 8, "LWOB", 4) == 0))
    return IMPORT_FORMAT_LWO;
  if (sniff_starts(bytes, size, "ply\n", 4) || sniff_starts(bytes, size, "ply\r\n", 5))
    return IMPORT_FORMAT_PLY;
  if (sniff_starts(bytes, size, "*3DSMAX_ASCIIEXPORT", 19)) return IMPORT_FORMAT_ASE;
  // Trap: a binary STL's 80-byte header may itself begin with "solid"; only "facet" after
  // it makes the text form.
  const bool solid = sniff_starts(bytes, size, "solid", 5);
  if (solid && sniff_contains(bytes, size, "facet")) return IMPORT_FORMAT_STL_ASCII;
  if (total >= 84 && size >= 84 && (total - 84) % 50 == 0 &&
      (total - 84) / 50 == sniff_u32(bytes + 80))
    return IMPORT_FORMAT_STL_BINARY;
  // A 3DS file is one main chunk 0x4D4D whose length covers the file.
  if (size >= 6 && bytes[0] == 0x4D && bytes[1] == 0x4D && sniff_u32(bytes + 2) > 6 &&
      sniff_u32(bytes + 2) <= total && sniff_u32(bytes + 2) + 64 >= total)
    return IMPORT_FORMAT_3DS;
  if (!sniff_is_text(bytes, size)) return IMPORT_FORMAT_UNKNOWN;
  size_t start = 0;
  while (start < size && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' ||
                          bytes[start] == '\n'))
    start++;
  const unsigned char* text = bytes + start;
  const size_t length = size - start;
  if (length > 0 && text[0] == '<' && sniff_contains(text, length, "<COLLADA"))
    return IMPORT_FORMAT_COLLADA;
  if (length > 0 && text[0] == '{' && sniff_contains(text, length, "\"asset\""))
    return sniff_contains(text, length, "\"2.") ? IMPORT_FORMAT_GLTF : IMPORT_FORMAT_GLTF1;
  if (sniff_starts(text, length, "OFF", 3) || sniff_starts(text, length, "COFF", 4) ||
      sniff_starts(text, length, "NOFF", 4))
    return IMPORT_FORMAT_OFF;
  if (sniff_starts(text, length, "; FBX", 5)) return IMPORT_FORMAT_FBX;
  return sniff_text(bytes, size);
}

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
// The endings the import library (Debian's assimp 5.2) picks a reader by, as its importer
// lists them; a test holds this table to the library's own list. Kept here so that a file
// of no known content is told apart without starting the library's program.
static const char* const import_library_endings[] = {
    "3d",   "3ds",   "3mf", "ac",      "ac3d",      "acc",     "amf",  "ase",     "ask",  "assbin",
    "b3d",  "blend", "bsp", "bvh",     "cob",       "csm",     "dae",  "dxf",     "enff", "fbx",
    "glb",  "gltf",  "hmp", "ifc",     "ifczip",    "iqm",     "irr",  "irrmesh", "lwo",  "lws",
    "lxo",  "md2",   "md3", "md5anim", "md5camera", "md5mesh", "mdc",  "mdl",     "mesh", "mot",
    "ms3d", "ndo",   "nff", "obj",     "off",       "ogex",    "pk3",  "ply",     "pmx",  "prj",
    "q3o",  "q3s",   "raw", "scn",     "sib",       "smd",     "step", "stl",     "stp",  "ter",
    "uc",   "vta",   "x",   "x3d",     "x3db",      "xgl",     "xml",  "zae",     "zgl"};

int import_library_ending(const char* ending) {
  for (const char* known : import_library_endings)
    if (std::strcmp(known, ending) == 0) return 1;
  return 0;
}

int import_sniff_bytes(const unsigned char* bytes, size_t size, size_t total, const char* name,
                       ImportSniff* sniff, char* format, char* why) {
  *sniff = ImportSniff{IMPORT_KIND_NONE, IMPORT_FORMAT_UNKNOWN, IMPORT_UP_Y, 0, 0, ""};
  std::snprintf(format, IMPORT_FORMAT_SIZE, "%s", "unknown");
  why[0] = '\0';
  if (total == 0 || size == 0) {
    std::snprintf(why, IMPORT_WHY_SIZE, "%s", "an empty file");
    return IMPORT_KIND_NONE;
  }
  int id = sniff_content(bytes, size, total);
  if (id == IMPORT_FORMAT_UNKNOWN) {
    for (const ImportForeign& foreign : import_foreign)
      if (sniff_starts(bytes, size, foreign.magic, foreign.length)) {
        std::snprintf(why, IMPORT_WHY_SIZE, "%s", foreign.why);
        return IMPORT_KIND_NONE;
      }
    // The name's ending second, for the formats whose content has no mark of its own.
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    const char* slash = name ? std::strrchr(name, '/') : nullptr;
    if (dot && dot > (slash ? slash : name) && std::strlen(dot + 1) > 0 &&
        std::strlen(dot + 1) < sizeof sniff->ending) {
      char ending[sizeof sniff->ending];
      size_t k = 0;
      for (const char* c = dot + 1; *c; ++c)
        ending[k++] = (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
      ending[k] = '\0';
      // An ending of a format the content would have shown is no evidence: the file is not
      // what its name says.
      bool known = std::strcmp(ending, "asc") == 0;
      for (const ImportFormatInfo& info : import_formats)
        if (info.ending[0] && std::strcmp(info.ending, ending) == 0) known = true;
      if (!known && import_library_ending(ending)) {
        id = IMPORT_FORMAT_BY_ENDING;
        std::snprintf(sniff->ending, sizeof sniff->ending, "%s", ending);
        std::snprintf(format, IMPORT_FORMAT_SIZE, "%.15s (by the name's ending)", ending);
      }
    }
  }
  if (id == IMPORT_FORMAT_UNKNOWN) {
    const size_t look = size < 4096 ? size : 4096;
    if (sniff_contains(bytes, look, "<?xml") || sniff_starts(bytes, size, "<", 1))
      std::snprintf(why, IMPORT_WHY_SIZE, "%s", "XML of no known model format");
    else if (sniff_is_text(bytes, size))
      std::snprintf(why, IMPORT_WHY_SIZE, "%s", "text of no known model syntax");
    else
      std::snprintf(why, IMPORT_WHY_SIZE, "%s", "binary data of no known model format");
    return IMPORT_KIND_NONE;
  }
  const ImportFormatInfo& info = import_formats[id];
  sniff->format = id;
  sniff->kind = id == IMPORT_FORMAT_OWN   ? IMPORT_KIND_OWN
                : id == IMPORT_FORMAT_ASC ? IMPORT_KIND_ASC
                                          : IMPORT_KIND_LIBRARY;
  sniff->up = info.up;
  sniff->turned = info.turned;
  sniff->linear = info.linear;
  if (id != IMPORT_FORMAT_BY_ENDING) {
    std::snprintf(sniff->ending, sizeof sniff->ending, "%s", info.ending);
    std::snprintf(format, IMPORT_FORMAT_SIZE, "%s", info.words);
  }
  return sniff->kind;
}

int import_sniff(const char* path, char* format, char* why) {
  ImportSniff sniff;
  unsigned long long size;
  return import_sniff_file(path, &sniff, &size, format, why);
}

int import_sniff_file(const char* path, ImportSniff* sniff, unsigned long long* file_size,
                      char* format, char* why) {
  std::snprintf(format, IMPORT_FORMAT_SIZE, "%s", "unknown");
  *sniff = ImportSniff{};
  *file_size = 0;
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
  const int fd = open(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    std::snprintf(why, IMPORT_WHY_SIZE, "cannot be opened: %s", std::strerror(errno));
    return IMPORT_KIND_NONE;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    std::snprintf(why, IMPORT_WHY_SIZE, "%s", "not a regular file");
    return IMPORT_KIND_NONE;
  }
  unsigned char head[IMPORT_SNIFF_SIZE];
  size_t size = 0;
  while (size < IMPORT_SNIFF_SIZE) {
    const ssize_t got = read(fd, head + size, IMPORT_SNIFF_SIZE - size);
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
  close(fd);
  *file_size = static_cast<unsigned long long>(status.st_size);
  const int kind =
      import_sniff_bytes(head, size, static_cast<size_t>(status.st_size), path, sniff, format, why);
  if (kind != IMPORT_KIND_NONE &&
      static_cast<unsigned long long>(status.st_size) > IMPORT_FILE_LIMIT) {
    std::snprintf(why, IMPORT_WHY_SIZE, "larger than %zu MiB", IMPORT_FILE_LIMIT >> 20);
    return IMPORT_KIND_NONE;
  }
  return kind;
}
