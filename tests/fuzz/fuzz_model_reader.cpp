// Fuzz target: any bytes as a model file, read by load_model_file from disk as the viewer
// reads it (both syntaxes), then the model invariants and the diagnostics' line numbers.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "model/model_file.h"

static int input_lines = 0;  // physical lines of the input being read

// Every diagnostic names a physical line of the file, counted from 1.
static void check_diagnostic(void*, int line_number, const char* why) {
  if (!why || why[0] == '\0') fuzz_fail("diagnostic", "a diagnostic without a reason");
  if (line_number < 1 || line_number > input_lines) {
    char what[96];
    std::snprintf(what, sizeof what, "line %d of a file of %d lines", line_number, input_lines);
    fuzz_fail("diagnostic", what);
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_reset_model_1();
  model_file_diagnostic = check_diagnostic;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reset_model_1();
  input_lines = 0;
  for (size_t i = 0; i < size; i++) input_lines += data[i] == '\n';
  if (size > 0 && data[size - 1] != '\n') input_lines++;

  load_model_file(fuzz_write_input(data, size));
  fuzz_check_model(model_get(1), MODEL_LOADED_CAPACITY, "load_model_file");
  return 0;
}
