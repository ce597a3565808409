// Fuzz target: any bytes as a model of another program, through the whole import (the import
// library or the 3D Studio ASCII reader, welding, fitting, colours, placing) into model number
// 1, written by the viewer's writer and read back by the viewer's reader, which must take it as
// a model within the limits. The first byte picks the file name's ending the import is given.

#include <cstddef>
#include <cstdint>

#include "companion.h"  // Required for: companion_import_fitted, companion_import_defaults
#include "fuzz_support.h"
#include "import.h"
#include "model/model_file.h"  // Required for: save_model_file_to, load_model_file

static const char* const fuzz_endings[] = {"m.obj", "m.stl", "m.gltf", "m.glb", "m.ply", "m.off",
                                           "m.3ds", "m.dae", "m.ase",  "m.asc", "m.nff", "m.md2"};
constexpr size_t FUZZ_ENDINGS = sizeof fuzz_endings / sizeof fuzz_endings[0];

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_reset_model_1();
  // The library reads in korvane_import; one that labours on an input is ended well within
  // the fuzzer's own timeout, which would otherwise count the wait as a fault of ours.
  import_library_seconds = 2;
  import_program = KORVANE_IMPORT_EXE;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_reset_model_1();
  const char* hint = fuzz_endings[data[0] % FUZZ_ENDINGS];
  static ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  const CompanionImport request = companion_import_defaults();
  if (import_read_memory(data + 1, size - 1, hint, &request.options, &mesh, why) != 0) return 0;
  // The fitting runs here, not in korvane_import: it is this project's code, and the fuzzer
  // is to see it fail.
  ImportTally tally;
  if (import_shape(&mesh, &request.options, request.truncate, &tally, why) != 0) return 0;
  if (companion_import_fitted(&mesh, &tally, &request) != COMPANION_READ_MODEL) return 0;

  Model* model = model_get(1);
  fuzz_check_model(model, MODEL_LOADED_CAPACITY, "companion_import_fitted");
  if (model->point_count > IMPORT_MAX_POINTS + 1 || model->polygon_count > IMPORT_MAX_POLYGONS)
    fuzz_fail("companion_import_fitted", "a model beyond the limits of a model file");
  const char* out = fuzz_scratch_path("out");
  if (save_model_file_to(1, out) != 0)
    fuzz_fail("save_model_file_to", "the import's model not written");
  model->point_count = 0;
  model->polygon_count = 0;
  load_model_file(out);
  if (model->point_count == 0)
    fuzz_fail("load_model_file", "the import's model does not read back");
  fuzz_check_model(model, MODEL_LOADED_CAPACITY, "load_model_file");
  return 0;
}
