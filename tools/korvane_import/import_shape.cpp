// From a mesh as read to the fitted mesh of a model: what korvane_import does after reading.

#include "import.h"

int import_shape(ImportMesh* mesh, const ImportOptions* options, int truncate, ImportTally* tally,
                 char* why) {
  const int whole = import_shape_whole(mesh, options, truncate, tally, why);
  return whole == IMPORT_FIT_SIMPLIFY ? import_fit_simplify(mesh, options, why) : whole;
}
