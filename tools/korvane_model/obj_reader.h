// The Wavefront OBJ reader of korvane_model: a model as modelling programs export it, read
// into a model record within the viewer's limits. The viewer itself never reads OBJ files.
#pragma once

#include <cstddef>  // Required for: size_t

#include "model/model.h"         // Required for: Model, MODEL_LOADED_CAPACITY
#include "model/model_file.h"    // Required for: ModelFileDiagnostic
#include "scene/vector_maths.h"  // Required for: Vector3

constexpr int OBJ_LINE_SIZE = 8192;      // bytes of a line; a longer line is reported, not read
constexpr int OBJ_FACE_CORNERS = 1024;   // corners of one face line; a face of more is refused
constexpr int OBJ_DEFAULT_COLOUR = 255;  // white: faces whose material names no colour

// What a read gives. Only OBJ_OK has changed the record.
enum ObjStatus { OBJ_OK = 0, OBJ_CANNOT_OPEN = 1, OBJ_NO_MODEL = 2, OBJ_TOO_LARGE = 3 };

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
extern Vector3 obj_points[MODEL_LOADED_CAPACITY];  // the last read's points before truncation
extern int obj_vertex_total;   // v lines of the last read, those beyond the table included
extern int obj_polygon_total;  // polygons its faces make, those beyond the table included
extern ModelFileDiagnostic obj_diagnostic;  // when set, told of every line ignored or changed
extern void* obj_diagnostic_context;        // handed back to it untouched

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
// Reads the OBJ file at path into model, whose tables hold MODEL_LOADED_CAPACITY entries
// (model number 1's do). Vertex k becomes point k, every face one polygon (a face of more than
// 8 corners several), coloured by its usemtl name ("Material49" or a colour name; else white).
// The name comes from the first o line, else from the file's name. A file beyond 299 vertices
// or 300 polygons gives OBJ_TOO_LARGE, unless truncate is set: then what fits is kept and faces
// that name a vertex left out are dropped. The record, attributes apart, changes only on OBJ_OK.
int obj_read_file(const char* path, int truncate, Model* model);

// The same for length bytes of text (no terminating zero needed); name stands in for the file
// name. The entry point for a fuzzer: any bytes give a status, never a fault.
int obj_read_buffer(const char* text, size_t length, const char* name, int truncate, Model* model);
