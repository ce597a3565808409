// What korvane_model and its reading program (korvane_import) say to each other through the
// program's standard input and output. Both are built from the same sources at the same time;
// the magic and the sizes refuse a pair that was not.
#pragma once

#include <cstdint>  // Required for: the fixed-width fields

#include "import_read_local.h"  // Required for: ImportSniff, ImportOptions, the name sizes

constexpr uint32_t APART_MAGIC = 0x4b564931;  // "KVI1"
constexpr uint32_t APART_DIRECTORY_SIZE = 4096;
constexpr uint64_t APART_MAX_POINTS = 60000000;  // as the library's read itself accepts
constexpr uint64_t APART_MAX_TRIANGLES = 20000000;
constexpr uint64_t APART_MAX_POLYGONS = IMPORT_MAX_POLYGONS;  // of a fitted mesh

// What the reading program is asked to do.
enum ApartMode {
  APART_READ = 1,  // the library reads the file: the triangles as it gives them (import_read)
  APART_CONVERT    // the whole import but the placing of the file named: import_read, import_shape
};

// On the reading program's standard input, followed by byte_count bytes of the model file
// (APART_READ). A conversion names the file instead, which the program reads itself: a
// viewer starts korvane_model with a limit on the size of the files it writes, which the
// bytes of a large model, written to the program's input, would pass.
struct ApartRequest {
  uint32_t magic;
  uint32_t request_size;  // sizeof(ApartRequest) of the sender
  uint32_t header_size;   // sizeof(ApartHeader) the sender expects back
  int32_t mode;           // ApartMode
  int32_t has_directory;  // 0: the file came from memory, and no file it names is opened
  int32_t has_name;       // APART_CONVERT: 1, the file named in name
  int32_t truncate;       // 1: the plain cut instead of the simplifier (APART_CONVERT)
  ImportSniff sniff;      // APART_READ: the sniff of the file
  ImportOptions options;
  uint64_t cpu_seconds;    // the program's limit of CPU time, set first thing
  uint64_t address_space;  // and of address space in bytes (0: none)
  uint64_t byte_count;
  char format[IMPORT_FORMAT_SIZE];       // APART_READ: the format's name, for the reasons
  char directory[APART_DIRECTORY_SIZE];  // terminated
  char name[APART_DIRECTORY_SIZE];       // terminated: APART_CONVERT's file
};

// On its standard output; the points (Vector3), the triangles (ImportTriangle) and the
// polygons (ImportPolygon) follow as they lie in memory.
struct ApartHeader {
  uint32_t magic;
  int32_t status;  // 0: read; -1: not read, why says so
  int32_t coloured;
  ImportTally tally;  // APART_CONVERT
  uint64_t point_count;
  uint64_t triangle_count;
  uint64_t polygon_count;
  char format[IMPORT_FORMAT_SIZE];
  char name[MODEL_NAME_SIZE + 1];
  char why[IMPORT_WHY_SIZE];
};

// The exit status of a reading program that was not given a request it understands.
constexpr int APART_EXIT_REQUEST = 2;

// Writes all size bytes to fd. Returns 0, or -1 when the other end is gone.
int apart_write_all(int fd, const void* data, size_t size);

// Reads size bytes from fd. Returns 0, or -1 at the end of the file or when the deadline
// (seconds of CLOCK_MONOTONIC; 0: none) has passed.
int apart_read_all(int fd, void* data, size_t size, double deadline);
