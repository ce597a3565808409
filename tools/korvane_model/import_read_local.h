// What the reading side of the import shares between its files (import_sniff.cpp,
// import_read.cpp, import_asc.cpp, import_apart.cpp here; import_library.cpp, import_texture.cpp
// and main.cpp of tools/korvane_import). Not for callers: they use import.h.
#pragma once

#include <cstddef>  // Required for: size_t
#include <string>   // Required for: a material's name
#include <vector>   // Required for: a decoded texture's texels

#include "import.h"  // Required for: ImportMesh, ImportColour, ImportKind, ImportUp

constexpr size_t IMPORT_FILE_LIMIT = size_t{512} << 20;  // bytes of the largest file read
constexpr size_t IMPORT_SNIFF_SIZE = 16384;  // bytes of a file's head that the sniff looks at

// The formats the sniff tells apart. Where the import library turns a format into its own
// frame (y up) on reading, turned says so: an --up option must undo that turn first.
enum ImportFormatId {
  IMPORT_FORMAT_UNKNOWN = 0,
  IMPORT_FORMAT_OWN,
  IMPORT_FORMAT_ASC,
  IMPORT_FORMAT_OBJ,
  IMPORT_FORMAT_STL_ASCII,
  IMPORT_FORMAT_STL_BINARY,
  IMPORT_FORMAT_GLTF,
  IMPORT_FORMAT_GLB,
  IMPORT_FORMAT_GLTF1,
  IMPORT_FORMAT_GLB1,
  IMPORT_FORMAT_PLY,
  IMPORT_FORMAT_OFF,
  IMPORT_FORMAT_3DS,
  IMPORT_FORMAT_COLLADA,
  IMPORT_FORMAT_ASE,
  IMPORT_FORMAT_MD2,
  IMPORT_FORMAT_MD3,
  IMPORT_FORMAT_FBX,
  IMPORT_FORMAT_BLEND,
  IMPORT_FORMAT_X,
  IMPORT_FORMAT_LWO,
  IMPORT_FORMAT_BY_ENDING,  // content unknown, the library claims the name's ending
  IMPORT_FORMAT_COUNT
};

// What the sniff found: the kind, the format and the ending to hand the library.
struct ImportSniff {
  int kind;         // ImportKind
  int format;       // ImportFormatId
  int up;           // ImportUp of the source as the library hands it (IMPORT_UP_Y or _Z)
  int turned;       // 1: the library has turned the source's z-up into y-up
  int linear;       // 1: the format's colour factors and vertex colours are linear light
  char ending[16];  // the ending that makes the library pick its reader, no dot
};

// Classifies size bytes of a file's head (total: the whole file's size); name (may be null)
// lends its ending where the content says nothing. Fills format and, for IMPORT_KIND_NONE,
// why. Returns the kind.
int import_sniff_bytes(const unsigned char* bytes, size_t size, size_t total, const char* name,
                       ImportSniff* sniff, char* format, char* why);

// import_sniff with what it saw: the sniff, and the file's size in bytes.
int import_sniff_file(const char* path, ImportSniff* sniff, unsigned long long* file_size,
                      char* format, char* why);

// What import_read_here returns for a file that only korvane_import reads: a format of the
// import library, or an OBJ whose textures must be decoded.
constexpr int IMPORT_READ_APART = 2;

// import_read in this process only: returns 0, -1 with why, or IMPORT_READ_APART.
int import_read_here(const char* path, const ImportOptions* options, ImportMesh* mesh, char* why);

// 1 when the import library has a reader for files whose name ends in ".ending" (lower
// case, no dot), else 0.
int import_library_ending(const char* ending);

// Reads a format of the import library from memory into mesh, in the library's frame and
// winding (right-handed, front faces counter-clockwise); directory (null: none) is where the
// files it names (materials, buffers, textures) are looked for. Returns 0 or -1 with why.
int import_library_read(const unsigned char* bytes, size_t size, const ImportSniff* sniff,
                        const char* directory, const ImportOptions* options, ImportMesh* mesh,
                        char* why);

// import_library_read in a child running korvane_import (import_apart.cpp), so that the
// library's crash or endless read on a damaged file fails this read only, with the reason in
// why.
int import_library_read_apart(const unsigned char* bytes, size_t size, const ImportSniff* sniff,
                              const char* directory, const ImportOptions* options, ImportMesh* mesh,
                              char* why);

// How import_read reads the library's formats: import_library_read_apart, except in
// korvane_import itself, which reads them with import_library_read.
typedef int (*ImportLibraryReader)(const unsigned char* bytes, size_t size,
                                   const ImportSniff* sniff, const char* directory,
                                   const ImportOptions* options, ImportMesh* mesh, char* why);
extern ImportLibraryReader import_library_reader;

// import_read of size bytes held in memory: name (may be null) is the file's name, for its
// ending and the model's name; directory (null: none) is where the files the model names are
// looked for.
int import_read_bytes(const unsigned char* bytes, size_t size, const char* name,
                      const char* directory, const ImportOptions* options, ImportMesh* mesh,
                      char* why);

// Refuses the files the import library is known to hang on or to spend minutes and
// gigabytes on: a PLY header without its end_header line, element counts beyond what the
// file's size can hold. Returns 0 when the file may go to the library, or -1 with why.
int import_library_guard(const unsigned char* bytes, size_t size, const ImportSniff* sniff,
                         char* why);

// Reads a 3D Studio ASCII export of size bytes into mesh in its own frame (right-handed,
// z up, front faces counter-clockwise). Returns 0 or -1 with why.
int import_asc_read(const char* text, size_t size, ImportMesh* mesh, char* why);

// The colour a material's name stands for: "r205g205b205a0", "Material49" (palette entry
// 49), a colour name of the viewer ("RED") or colour words in it ("GRAYCEMENT"). Returns 1,
// or 0 with white when the name says no colour.
int import_name_colour(const std::string& name, ImportColour* colour);

// A decoded texture: 8-bit RGBA rows, top row first.
struct ImportTexture {
  int width, height;
  std::vector<unsigned char> texels;
};

// Decodes the texture file at path (import_texture_load, in korvane_import). Returns 0 or -1.
typedef int (*ImportTextureLoader)(const char* path, ImportTexture* texture);

// How import_read decodes an OBJ's textures: null here, so that such a file goes to
// korvane_import, which sets import_texture_load.
extern ImportTextureLoader import_texture_loader;

// Files of more bytes than this are read by korvane_import even in a format read here (OBJ,
// and for a conversion the 3D Studio ASCII export): its limits on time and memory hold
// there, and so large a model needs its simplifier anyway.
constexpr size_t IMPORT_HERE_LIMIT = size_t{1} << 20;

// Reads a Wavefront OBJ of size bytes into mesh in its own frame (right-handed, y up, front
// faces counter-clockwise), its material libraries and textures found in directory (null:
// none is read). Returns 0, -1 with why, or IMPORT_READ_APART when a material names a texture
// and there is no loader.
int import_obj_read(const unsigned char* bytes, size_t size, const char* directory,
                    ImportTextureLoader loader, ImportMesh* mesh, char* why);

// Takes name as the model's name unless it is one that programs put in for none ("Scene",
// "defaultobject", a number ...); characters below 32 become '_'. Returns 1 when taken.
int import_name_take(const char* name, ImportMesh* mesh);

// Decodes an image file held in memory (PNG, JPEG, BMP, TGA ...). Returns 0, or -1 when the
// image does not decode or is beyond the size the import accepts.
int import_texture_decode(const unsigned char* bytes, size_t size, ImportTexture* texture);

// Decodes the regular file at path (a texture beside a model). Returns 0 or -1.
int import_texture_load(const char* path, ImportTexture* texture);

// The mean colour of texture over the triangle whose corners have texture coordinates
// (u, v) in uv[0..5], origin at the image's lower left, wrapped (repeat) outside 0 to 1.
ImportColour import_texture_mean(const ImportTexture* texture, const double* uv);

// Reads the whole regular file at path into bytes, at most IMPORT_FILE_LIMIT; never waits
// on a FIFO or a device. Returns 0, or -1 with why.
int import_file_load(const char* path, std::vector<unsigned char>* bytes, char* why);

// sRGB encoding of a linear-light component, both from 0 to 1, and its inverse.
double import_srgb_encode(double linear);
double import_srgb_decode(double encoded);
// The same for the three components of a colour.
ImportColour import_colour_encode(ImportColour linear);
ImportColour import_colour_decode(ImportColour encoded);
