// Model records, the 32 built-in models and the names of the 256 palette colours.
#pragma once

#include <cstdint>  // Required for: int32_t, uint16_t

constexpr int MODEL_NAME_SIZE = 32;  // characters; a full name has no terminating zero
constexpr int MODEL_ATTRIBUTE_COUNT = 32;
constexpr int MODEL_MAX_CORNERS = 8;        // corners per polygon; 0 marks no corner
constexpr int MODEL_TABLE_SIZE = 35;        // entries of model_table: 32 models, 3 null
constexpr int MODEL_BUILTIN_COUNT = 32;     // model numbers 1 to 32
constexpr int MODEL_LOADED_CAPACITY = 300;  // points, and polygons, of model number 1
constexpr int MODEL_SELECTABLE = 1;         // attribute: 0 makes the viewer pass the model over
constexpr int MODEL_MAX_SPEED = 4;          // attribute: the scene motion's speed limit
constexpr int COLOUR_NAME_SIZE = 12;        // bytes per colour name, the terminating zero included

struct ModelPoint {
  int32_t x;
  int32_t y;
  int32_t z;
};

struct ModelPolygon {
  int32_t colour;                       // palette index 0 to 255
  uint16_t corners[MODEL_MAX_CORNERS];  // one-based point numbers; used corners first
};

struct Model {
  char name[MODEL_NAME_SIZE];  // read at most 32 characters: may lack its zero
  int32_t attributes[MODEL_ATTRIBUTE_COUNT];
  int32_t point_count;    // entries of points in use, origin included
  ModelPoint* points;     // entry 0 is the origin
  int32_t polygon_count;  // entries of polygons in use, empty ones included
  ModelPolygon* polygons;
};

// Model number n is entry n - 1; entries 32 to 34 are null.
extern Model* model_table[MODEL_TABLE_SIZE];

// Model number 1 kept aside (model_keep.cpp), in storage the caller owns: the record byte for
// byte, its pointers still naming model 1's own tables, and those tables to their full
// capacity, past the counts too, since a model read or drawn there may have used them.
struct ModelKept {
  Model record;
  ModelPoint points[MODEL_LOADED_CAPACITY];
  ModelPolygon polygons[MODEL_LOADED_CAPACITY];
};

// The name of each palette index: 28 named entries, the others their decimal text.
extern const char colour_names[256][COLOUR_NAME_SIZE];

// The record of model number n, or nullptr when n is not 1 to 32.
Model* model_get(int number);

// Copies model number 1, record and whole tables, into kept; changes nothing else.
void model_keep_1(ModelKept* kept);

// Makes model number 1 again what model_keep_1 copied into kept: record and whole tables.
void model_put_back_1(const ModelKept* kept);

// The palette index whose colour_names text equals name (exact, upper case), or -1.
int colour_index(const char* name);

// A palette index for a colour value from a file or a record: the value itself from 0 to 255,
// and 255 (white, the colour of an unknown name) for any other. Reader and writer share it.
int colour_from_value(int64_t value);
