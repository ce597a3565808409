// What the benchmarks and the instruction counter share: headless Allegro, the generated input
// files, the viewer put into a standing frame, and the random line segments.
#pragma once

#include <string>

constexpr int BENCH_LOADED_POINTS = 298;        // point lines of the largest model a file gives
constexpr int BENCH_LOADED_POLYGONS = 300;      // polygons the reader takes at most
constexpr int BENCH_LARGE_FILE_LINES = 100000;  // lines of the large 3D Studio export
constexpr int BENCH_SEGMENT_COUNT = 1000;       // random line segments drawn per round
constexpr int BENCH_STANDING_DEPTH = 500;       // where a model stands after flying in

// Allegro without a display, an 8-bit 512x512 back_buffer and korvane.dat in data_file.
// Returns 0, or 1 after a message on stderr.
int bench_start_allegro();
void bench_stop_allegro();

// The generated input files, written once into the build's scratch directory; their paths.
// The loaded model: a sphere in the own syntax, 298 point lines and 333 polygon lines of
// which the reader takes the first 300; it reads as 299 points (the origin first) and 300
// polygons, the largest model a file can give.
const std::string& bench_loaded_model_file();
// A 3D Studio export of one large mesh, 100,000 lines: vertices, "Face list:", then face
// and material lines. The reader keeps 299 vertices and goes through every line to the end.
const std::string& bench_large_3ds_file();
// The reader's hardest 100,000 lines: 298 vertices, then faces that all read and are all
// refused (their corners name vertices the mesh lacks), so every line is parsed.
const std::string& bench_parsed_3ds_file();

// The viewer's state for a standing model: model_number in slot 0 at depth 500, turning
// without end as a new model does, stars created from a fixed seed, axes shown, the given
// drawing. A model_number of 0 loads bench_loaded_model_file() into model number 1 first.
void bench_frame_setup(int model_number, int wireframe_drawing);
// Undoes the load of bench_frame_setup(0, ...): model number 1 is the built-in one again.
void bench_restore_model_1();

// The built-in model with the most points and polygons together; a model's name.
int bench_largest_builtin_model();
std::string bench_model_name(int model_number);

// BENCH_SEGMENT_COUNT segments with end points inside the view, neither horizontal nor
// vertical, the same for every caller; as x1, y1, x2, y2 quadruples. Their length in
// pixels along the major axis (one pixel per step, both ends included) is
// bench_segment_pixels().
const int* bench_segments();
long bench_segment_pixels();

// A plain line-by-line read of path with fgets, as a reader that does nothing with the lines
// would do it. Returns the number of lines, so that the work cannot be left out.
long bench_plain_read(const char* path);
