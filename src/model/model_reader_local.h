// The model file reader's private parts, shared by its two files: the state of one reading,
// and what the 3D Studio lines (model_reader_asc.cpp) take from the line rules
// (model_reader.cpp). Nothing outside the reader includes this.
#pragma once

#include <cstdio>  // Required for: FILE

#include "model/model.h"  // Required for: ModelPoint, ModelPolygon, MODEL_LOADED_CAPACITY

// ----------------------------------------------------------------------------------------
// Reader state
// ----------------------------------------------------------------------------------------
constexpr int READER_LINE_SIZE = 255;     // bytes of a line buffer; a read fills 249 of them
constexpr int READER_NAME_FROM_PATH = 7;  // characters of the path that name a 3D Studio object

// What the data lines are read as. Any number not listed is reached only by the table-full
// rule, and reads nothing.
constexpr int READER_NO_MODEL = 0;
constexpr int READER_POINTS = 1;
constexpr int READER_POLYGONS = 2;
constexpr int READER_VERTICES = 11;
constexpr int READER_FACES = 12;

// The model as it is read (model_reader.cpp). A file that breaks off half way must not leave
// the points of one model under the polygons of another in the record on view, so nothing
// reaches model number 1 before the whole file has given a model.
extern ModelPoint reader_points[MODEL_LOADED_CAPACITY];
extern ModelPolygon reader_polygons[MODEL_LOADED_CAPACITY];

struct ModelReader {
  FILE* file;
  const char* path;
  char name[MODEL_NAME_SIZE];  // may fill all 32 bytes with no terminating zero
  int point_count;             // entries of reader_points in use, the origin included
  int polygon_count;
  int state;
  int line_number;       // the physical line the last read came from, from 1
  int next_line_number;  // the physical line the next read starts in
  int line_goes_on;      // the last read stopped at 249 characters inside a line
  int object_base;       // points stored before the current 3D Studio object's first vertex
  // A line read after a face line to see whether it is the face's material line, and handed
  // back when it is not: the next read takes it, with its own line number.
  int held;
  int held_line_number;
  char held_line[READER_LINE_SIZE];
};

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
// Hands a reason to the diagnostics hook, when one is set.
void reader_note(int line_number, const char* why);

// One read of at most 249 characters (or the line held back), its line end removed, into line
// (READER_LINE_SIZE bytes). Returns 0 at the end of the file, leaving line empty.
int reader_read_line(ModelReader* reader, char* line);

// A vertex line's text after its label: stored as the next point while the table has room.
void reader_vertex_line(ModelReader* reader, const char* text);

// A face line's text after its label, with the material line that may follow it.
void reader_face_line(ModelReader* reader, const char* text);
