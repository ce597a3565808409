// Shared by the fuzz targets: headless Allegro with the built data file, model number 1 put
// back before each input, the model invariants, and the input as a file on disk.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdint>  // Required for: uint8_t

#include "model/model.h"  // Required for: Model

// Starts Allegro without a display, loads korvane.dat and creates back_buffer; once per process.
void fuzz_start_headless();

// Keeps model number 1 as the program starts with it (first call), or puts it back (later calls),
// so that every input meets the same record whatever the one before it did.
void fuzz_reset_model_1();

// Aborts with the model and the broken rule when a model breaks one of the invariants every
// reader promises: counts within the tables (capacity entries), point 0 the origin, every used
// corner naming an existing point, used corners first, colours 0 to 255.
void fuzz_check_model(const Model* model, int capacity, const char* who);

// The input written, as it stands, to a file of its own; returns its path. The path is the
// same for every input of the process and is short, so a 3D Studio object's name, made of its
// first 7 characters, stays the same.
const char* fuzz_write_input(const uint8_t* data, size_t size);

// A path in the process's scratch directory (/tmp/kf<pid>, removed at exit); the names used
// are "in" and "out". The buffer is reused by the next call.
const char* fuzz_scratch_path(const char* name);

// Aborts with a message: the fuzzer keeps the input that led here.
[[noreturn]] void fuzz_fail(const char* who, const char* what);
