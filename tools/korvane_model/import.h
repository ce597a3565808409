// The import of models made by other programs: a file read into a mesh of triangles in the
// viewer's frame, then brought within the viewer's limits, coloured from its palette and
// shaded. The stages run in this order: read, weld, fit (simplify, colour, join), place; the
// viewer never links this code (it runs korvane_model convert as a child).
//
// Two programs share it. korvane_import (tools/korvane_import) alone links the import library,
// the image decoder and the simplifier: it reads those formats, decodes textures and
// simplifies. korvane_model sniffs, reads and fits a small OBJ or 3D Studio ASCII file itself,
// starts korvane_import for everything else, and places the answer; its every other start is
// spared the loading of those libraries, which cost more than a whole thumbnail.
//
// Unlike the viewer, the import allocates: a source mesh has any size. Nothing here keeps
// memory between calls except what the caller's ImportMesh holds.
#pragma once

#include <cstddef>  // Required for: size_t
#include <vector>   // Required for: the mesh's tables, of any size

#include "model/model.h"         // Required for: Model, MODEL_MAX_CORNERS, MODEL_NAME_SIZE
#include "scene/vector_maths.h"  // Required for: Vector3

constexpr int IMPORT_MAX_POINTS = 298;    // points a model file carries with its polygons
constexpr int IMPORT_MAX_POLYGONS = 300;  // polygons of model number 1
constexpr int IMPORT_WHY_SIZE = 256;      // bytes of a reason, the terminating zero included
constexpr int IMPORT_FORMAT_SIZE = 48;    // bytes of a format's name, the zero included

// A colour as files give it: red, green and blue from 0 to 1, sRGB-encoded.
struct ImportColour {
  double r, g, b;
};

// One triangle of a source mesh. Its corners index ImportMesh::points and are wound so that
// (b - a) x (c - a) points out of the model: the viewer draws a polygon when its first three
// corners run clockwise on the screen, which is that normal facing the viewer.
struct ImportTriangle {
  int corner[3];
  ImportColour colour;  // the source colour: material, mean of vertex colours or of texture
};

// One polygon of the result: up to 8 corners, convex and planar, wound as the triangles are.
struct ImportPolygon {
  int corner_count;
  int corner[MODEL_MAX_CORNERS];  // indices into ImportMesh::points
  int colour;                     // palette index
};

struct ImportMesh {
  std::vector<Vector3> points;  // in the viewer's frame: x right, y up, z away from the viewer
  std::vector<ImportTriangle> triangles;
  std::vector<ImportPolygon> polygons;  // made by import_fit from the triangles
  char format[IMPORT_FORMAT_SIZE];      // the format seen, in words ("glTF 2.0 binary")
  char name[MODEL_NAME_SIZE + 1];       // the model's name, terminated
  int coloured;                         // 1 when the source gave any colour
  int source_points, source_triangles;  // counts as read, before welding and fitting
};

// What a file is, seen by its content first and its name's ending second.
enum ImportKind {
  IMPORT_KIND_NONE = 0,  // nothing reads it: why says so in one line
  IMPORT_KIND_OWN,       // the viewer's own syntax ("Name:" header): the viewer's reader
  IMPORT_KIND_ASC,       // a 3D Studio ASCII export ("Named object:"): the forgiving reader
  IMPORT_KIND_LIBRARY    // a format of the import library (OBJ, STL, glTF, 3DS, COLLADA ...)
};

// The axis that is up in the source, or IMPORT_UP_FORMAT for the one the format implies.
enum ImportUp { IMPORT_UP_FORMAT = 0, IMPORT_UP_X, IMPORT_UP_Y, IMPORT_UP_Z };

struct ImportOptions {
  int up;      // ImportUp
  int mirror;  // 1: mirror left and right after turning into the viewer's frame
  int flat;    // 1: no baked light; every polygon keeps its colour's nearest entry
};

// ----------------------------------------------------------------------------------------
// Reading (import_read.cpp, import_asc.cpp)
// ----------------------------------------------------------------------------------------
// Says what the file at path is; format gets its name in words, why (IMPORT_WHY_SIZE bytes)
// the reason when the result is IMPORT_KIND_NONE. Reads at most the first few KiB.
int import_sniff(const char* path, char* format, char* why);

// Reads the file at path (an OBJ, a 3D Studio ASCII export or a format of the import library)
// into mesh, turned into the viewer's frame as options say, with its colours. Returns 0, or -1
// with the reason in why (IMPORT_WHY_SIZE bytes) when the file gives no triangle.
int import_read(const char* path, const ImportOptions* options, ImportMesh* mesh, char* why);

// CPU seconds the import library may spend on one file, in the process of its own it reads
// in (30; the whole read may take twice that before the process is ended).
extern int import_library_seconds;

// The program that reads the import library's formats (korvane_import) when not null; by
// default it is looked for beside this program, then in its prefix's libexec/korvane, then
// in the installed one. Tests and tools built elsewhere name it here.
extern const char* import_program;

// Writes the path of the reading program to path (size bytes). Returns 0, or -1 when there is
// none that can be run.
int import_program_find(char* path, size_t size);

// The same for size bytes in memory; hint is the file name whose ending helps tell the format.
// The entry point for a fuzzer: any bytes give a status, never a fault.
int import_read_memory(const unsigned char* bytes, size_t size, const char* hint,
                       const ImportOptions* options, ImportMesh* mesh, char* why);

// What the import counted on its way, for convert's message and info's report.
struct ImportTally {
  int source_points;     // distinct points of the source, once welded
  int source_triangles;  // triangles as read
  int kept_points;       // what the cut of --truncate kept (0 without it)
  int kept_triangles;
};

// Reads the file at path and fits it (import_shape): here when it is a small file of a
// format read here and fits without simplifying, in korvane_import otherwise. On 0 mesh holds
// the points and polygons of the fitted model, in the viewer's frame, not yet placed; on -1
// why says why there is none.
int import_convert(const char* path, const ImportOptions* options, int truncate, ImportMesh* mesh,
                   ImportTally* tally, char* why);

// ----------------------------------------------------------------------------------------
// Fitting. The weld, the outward turn, the colours, the join and the fit of a mesh that needs
// no simplification are here (import_weld.cpp, import_outward.cpp, import_colour.cpp,
// import_join.cpp, import_fit_whole.cpp), so that korvane_model fits a small model in its own
// process; the simplifier and the search with it are korvane_import's (tools/korvane_import:
// import_shape.cpp, import_simplify.cpp, import_fit.cpp).
// ----------------------------------------------------------------------------------------
// Triangles of the largest mesh that is tried whole before any simplification.
constexpr int IMPORT_FIT_WHOLE_TRIANGLES = 2400;
// What import_fit_whole and import_shape_whole return when only a simplification can fit.
constexpr int IMPORT_FIT_SIMPLIFY = 1;

// What follows a read: weld, turn outward, count, then the plain cut when truncate is 1, and
// import_fit. Returns 0, or -1 with why when nothing is left.
int import_shape(ImportMesh* mesh, const ImportOptions* options, int truncate, ImportTally* tally,
                 char* why);

// import_shape up to the simplification: weld, turn, count, cut, then import_fit_whole.
// Returns 0 with the fitted mesh, -1 with why, or IMPORT_FIT_SIMPLIFY with the welded
// triangles left for import_fit_simplify.
int import_shape_whole(ImportMesh* mesh, const ImportOptions* options, int truncate,
                       ImportTally* tally, char* why);

// Joins points at the same position (within a millionth of the model's size) into one, drops
// the points no triangle uses and the triangles that lose an area.
void import_weld(ImportMesh* mesh);

// Turns every triangle round when the mesh is closed, wound alike all over and inside out
// (its volume negative): the viewer would show its inside. Returns 1 when it turned them.
// An open or inconsistent mesh is left as it is.
int import_turn_outward(ImportMesh* mesh);

// Brings the mesh within IMPORT_MAX_POINTS and IMPORT_MAX_POLYGONS: simplifies it where it
// is over (keeping its silhouette), gives each triangle its palette colour (shaded unless
// options->flat), and joins neighbouring coplanar triangles of one colour into convex
// polygons of up to 8 corners, into mesh->polygons. Points no polygon uses are dropped.
// Returns 0, or -1 with why when nothing is left. The triangles are used up: on return the
// polygons hold the shape, and mesh->triangles is empty.
int import_fit(ImportMesh* mesh, const ImportOptions* options, char* why);

// import_fit's first step: drops the triangles without an area, then colours and joins a mesh
// of at most IMPORT_FIT_WHOLE_TRIANGLES as it stands. Returns 0 when that fits (the mesh then
// holds the polygons), -1 with why when no triangle has an area, or IMPORT_FIT_SIMPLIFY with
// the triangles untouched.
int import_fit_whole(ImportMesh* mesh, const ImportOptions* options, char* why);

// import_fit's search through simplifications, for a mesh that import_fit_whole left.
int import_fit_simplify(ImportMesh* mesh, const ImportOptions* options, char* why);

// Colours and joins candidate; 1 when its polygons and the points they use fit the limits.
int import_fit_try(ImportMesh* candidate, const ImportOptions* options);

// Moves result's polygons into mesh with only the points they use, renumbered in the order
// the polygons use them; mesh's triangles are emptied.
void import_fit_take(ImportMesh* mesh, ImportMesh* result);

// The palette index of korvane.dat nearest to colour in CIELAB, among the entries a model
// may use (not the background's black). Components count to 8 bits; the answers are kept in
// a fixed table of the module, the one memory it keeps between calls.
int import_nearest_colour(ImportColour colour);

// The stages of import_fit, apart so that a benchmark can time each one.

// Drops the points no triangle uses, keeping the others in their order.
void import_compact(ImportMesh* mesh);

// Simplifies source into result: error-bounded towards at most target triangles, stopping
// where the shape would move by more than error (a share of the model's size); a very large
// source is first cut down by the sloppy simplifier; the borders of a source of few colours
// are kept as seams. result's triangles take the source colour of the surface they cover
// (those turned over in a fold are dropped), and result holds only the points they use.
// Returns the error reached, as a share of the model's size.
double import_simplify(const ImportMesh* source, int target, double error, ImportMesh* result);

// The same by the sloppy simplifier alone, which reaches any target (it ignores topology), for
// meshes the error-bounded one cannot bring down: many small parts, open seams.
double import_simplify_sloppy(const ImportMesh* source, int target, ImportMesh* result);

// The palette index of each triangle of mesh into entries: the nearest entry of its source
// colour, shaded by the baked light unless options->flat.
void import_colour(const ImportMesh* mesh, const ImportOptions* options, std::vector<int>* entries);

// Joins neighbouring triangles of one palette index (entries, one a triangle) and one plane
// into convex polygons of up to MODEL_MAX_CORNERS corners, wound as the triangles are, into
// mesh->polygons. Straight corners along a polygon's side are left out.
void import_join(ImportMesh* mesh, const std::vector<int>& entries);

// ----------------------------------------------------------------------------------------
// Placing and handing over (import_place.cpp)
// ----------------------------------------------------------------------------------------
struct ImportPlacing {
  double scale;  // multiply every coordinate by this (0: none)
  double fit;    // scale so that the largest extent is this many units (0: none)
  int centre;    // 1: the middle of the points' box becomes the origin
};

// The plain cut of --truncate: keeps the first IMPORT_MAX_POINTS points in file order and the
// first IMPORT_MAX_POLYGONS triangles that use only those.
void import_truncate(ImportMesh* mesh);

// Centres and scales the points as placing says. Returns 0, or -1 with why when the points
// cannot be fitted (all in one place) or would leave 32-bit coordinates.
int import_place(ImportMesh* mesh, const ImportPlacing* placing, char* why);

// Writes the fitted mesh into model (name, points cut towards zero, polygons with one-based
// corners); polygons that cutting to whole numbers leaves without an area are dropped. The
// tables hold MODEL_LOADED_CAPACITY entries. Returns 0, or -1 with why when no polygon is left.
int import_to_model(const ImportMesh* mesh, Model* model, char* why);
