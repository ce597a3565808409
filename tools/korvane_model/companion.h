// korvane_model, the viewer's command-line companion: its subcommands and what they share
// (the command line, loading or importing a model into number 1, headless drawing and PNG
// output).
#pragma once

#include <allegro.h>  // Required for: BITMAP

#include <cstdint>  // Required for: int32_t

#include "import.h"              // Required for: ImportOptions, ImportPlacing, the import's sizes
#include "model/model.h"         // Required for: Model
#include "scene/vector_maths.h"  // Required for: Matrix3

constexpr int COMPANION_DONE = 0;             // exit status: success
constexpr int COMPANION_FAILED = 1;           // exit status: no model, or check found an error
constexpr int COMPANION_USAGE = 2;            // exit status: the command line is wrong
constexpr int COMPANION_FILE_POINTS = 299;    // points of a model file the reader takes back
                                              // with its polygons, the origin included
constexpr int COMPANION_MAX_TURN = 126;       // turn steps; 127 would turn for ever
constexpr double COMPANION_IMPORT_FIT = 200;  // units across an imported model, by default

// ----------------------------------------------------------------------------------------
// Globals (companion.cpp)
// ----------------------------------------------------------------------------------------
extern const char* companion_program_path;  // argv[0], to find korvane.dat beside the program

// ----------------------------------------------------------------------------------------
// Command line (companion.cpp)
// ----------------------------------------------------------------------------------------
// "korvane_model: " and the formatted message on standard error, with a line end.
void companion_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports a usage error of command (nullptr for the program) and returns COMPANION_USAGE.
int companion_usage_error(const char* command, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// 1 when argv[*i] is the option name; its value (the next argument, or what follows "name=")
// goes to *value and *i moves past it. A missing value sets *value to nullptr.
int companion_option(int argc, char** argv, int* i, const char* name, const char** value);

// 1 when argv[i] is "--help" or "-h".
int companion_is_help(const char* arg);

// Whole-text conversions: 0 and the value in *out, or -1 (out unchanged) when text is not a
// number within min to max.
int companion_parse_int(const char* text, long min, long max, int* out);
int companion_parse_double(const char* text, double* out);

// ----------------------------------------------------------------------------------------
// Models (companion.cpp)
// ----------------------------------------------------------------------------------------
// What companion_read found.
enum CompanionRead {
  COMPANION_READ_MODEL = 0,  // model number 1 holds the file's model
  COMPANION_READ_UNOPENED,   // the file cannot be opened (errno tells why)
  COMPANION_READ_NO_MODEL    // the file gives no model: companion_why says why
};

// What an import asks for: convert's options, or the defaults the viewer's import uses.
struct CompanionImport {
  ImportOptions options;
  ImportPlacing placing;
  int truncate;  // 1: the plain cut in file order instead of simplifying
};

// The last companion_read or companion_import: the format seen, whether the import (not the
// viewer's reader) made the model, the counts as read and why there is no model.
extern char companion_format[IMPORT_FORMAT_SIZE];
extern int companion_imported;
extern int companion_source_points, companion_source_triangles;  // distinct points, triangles
extern int companion_kept_points, companion_kept_triangles;      // what --truncate's cut kept
extern char companion_why[IMPORT_WHY_SIZE];

// The import's defaults: the format's own up axis, shaded, centred and fitted to 200 units.
CompanionImport companion_import_defaults();

// Imports the file at path (a 3D Studio ASCII export or a format of the import library) into
// model number 1: read, weld, fit (or cut), place, hand over. Returns COMPANION_READ_MODEL, or
// COMPANION_READ_NO_MODEL with companion_why set; model number 1 changes only on a model.
int companion_import(const char* path, const CompanionImport* request);

// The stages of companion_import after the fitting (import_shape), for a mesh the caller
// fitted with its tally: place, hand over. Returns as companion_import does.
int companion_import_fitted(ImportMesh* mesh, const ImportTally* tally,
                            const CompanionImport* request);

// Reads path into model number 1 as the viewer opens it: the viewer's own reader first, and
// when that gives no model, the import with its defaults. Silent; model number 1 changes only
// when the result is COMPANION_READ_MODEL.
int companion_read(const char* path);

// Says on standard error why companion_read gave no model (nothing for a model); errno as
// companion_read left it.
void companion_say_why(const char* path, int read);

// companion_read, saying on standard error why there is no model. Returns 0 when there is one,
// else COMPANION_FAILED.
int companion_load(const char* path);

// The model's name as text: at most 32 characters, always terminated. out holds 33 bytes.
void companion_model_name(const Model* model, char* out);

// Copies the points and polygons of model number source into model number 1's tables (name
// and counts too; attributes stay). Model 1 as the source changes nothing.
void companion_copy_to_model_1(const Model* source);

// ----------------------------------------------------------------------------------------
// Headless drawing (render.cpp)
// ----------------------------------------------------------------------------------------
struct CompanionView {
  int model;             // model number, 1 to 32
  int depth;             // z of the model's origin
  int pitch, yaw, roll;  // turn counters: that many steps, -126 to 126
  int wireframe;         // 1: wireframe drawing
  int axes;              // 1: the model's axes
  int stars;             // 1: the star field, seeded with seed
  int32_t seed;
  int polygon_cursor;          // the selected polygon: 0, as the viewer starts
  const Matrix3* orientation;  // the model's start orientation; nullptr: the viewer's own
};

// Starts Allegro without a display, loads korvane.dat as the viewer finds it and creates the
// bordered 512x512 back_buffer. Returns 0, or COMPANION_FAILED after saying why.
int companion_start_drawing();

// Releases back_buffer and data_file.
void companion_stop_drawing();

// Draws into back_buffer what the viewer shows of the view: the model in slot 0 at its depth
// in the start orientation, the turn counters run down frame by frame, through the viewer's
// own viewer_frame. Needs back_buffer and data_file; changes the viewer state and the scene.
void companion_draw_view(const CompanionView* view);

// Writes bitmap as a PNG in korvane.dat's palette. Returns 0, or COMPANION_FAILED after
// saying why.
int companion_save_png(const char* path, BITMAP* bitmap);

// ----------------------------------------------------------------------------------------
// Fitted drawing (fitted.cpp): the sheet's cells, thumbnails, turntable frames
// ----------------------------------------------------------------------------------------
constexpr int COMPANION_THUMBNAIL_CELL = 416;  // pixels: the square of the view a thumbnail
                                               // shows, clear of the read-outs and captions

// The depth at which the model, turned any way, fits a square of cell pixels with a margin.
int companion_fit_depth(const Model* model, int cell);

// Draws source (copied into model number 1 unless it is model 1) fitted into the centre
// cell x cell square of back_buffer, with no polygon selected, a little turned as the sheet
// shows models or in *orientation when given; then copies that square, scaled to size x size,
// into out at (x, y). Needs back_buffer and data_file.
void companion_draw_fitted(const Model* source, const Matrix3* orientation, int cell, BITMAP* out,
                           int x, int y, int size);

// Writes an animated GIF of source turning once round about the upright in frames pictures
// of size x size pixels, in korvane.dat's palette, looping for ever; drawn as
// companion_draw_fitted draws. Needs back_buffer and data_file. Returns 0, or
// COMPANION_FAILED after saying why (no file left then).
int companion_write_turntable(const char* path, const Model* source, int frames, int size);

// ----------------------------------------------------------------------------------------
// Subcommands: each takes its own arguments (argv[0] is the subcommand's name) and returns
// the exit status.
// ----------------------------------------------------------------------------------------
int companion_info(int argc, char** argv);     // info.cpp
int companion_check(int argc, char** argv);    // check.cpp
int companion_convert(int argc, char** argv);  // convert.cpp
int companion_render(int argc, char** argv);   // render.cpp
int companion_sheet(int argc, char** argv);    // sheet.cpp
