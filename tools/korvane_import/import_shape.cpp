// From a mesh as read to the fitted mesh of a model: what korvane_import does after reading.

#include "import.h"

int import_shape(ImportMesh* mesh, const ImportOptions* options, int truncate, ImportTally* tally,
                 char* why) {
  *tally = ImportTally{};
  tally->source_triangles = mesh->source_triangles;
  // Points are counted once welded: formats that list a face's corners apart (STL, and the
  // library's own output of many others) would otherwise count each point several times.
  import_weld(mesh);
  import_turn_outward(mesh);
  tally->source_points = (int)mesh->points.size();
  if (truncate) {
    import_truncate(mesh);
    tally->kept_points = (int)mesh->points.size();
    tally->kept_triangles = (int)mesh->triangles.size();
  }
  return import_fit(mesh, options, why);
}
