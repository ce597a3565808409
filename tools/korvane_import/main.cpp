// korvane_import: reads one model file for korvane_model (with the import library, or an OBJ
// with its textures), and fits it when asked, simplifying as needed. The request (and the bytes of
// a file read from memory) come on standard input, under the limits the request names; the mesh
// goes back on standard output (import_apart.h says how). Not a command for people: it sits in
// libexec.

#include <sys/resource.h>  // Required for: setrlimit, the limits korvane_model asks for
#include <unistd.h>        // Required for: _exit

#include <cstring>
#include <vector>

#include "import_apart.h"

// Lowers a limit to soft and hard, never raising one above what this process was given: the
// viewer starts korvane_model under limits of its own, which hold here too.
static int import_main_limit(int resource, uint64_t soft, uint64_t hard) {
  rlimit given;
  if (getrlimit(resource, &given) != 0) return -1;
  rlimit next = {(rlim_t)soft, (rlim_t)hard};
  if (given.rlim_max != RLIM_INFINITY && next.rlim_max > given.rlim_max)
    next.rlim_max = given.rlim_max;
  if (given.rlim_cur != RLIM_INFINITY && next.rlim_cur > given.rlim_cur)
    next.rlim_cur = given.rlim_cur;
  if (next.rlim_cur > next.rlim_max) next.rlim_cur = next.rlim_max;
  return setrlimit(resource, &next);
}

int main() {
  static ApartRequest request;
  if (apart_read_all(STDIN_FILENO, &request, sizeof request, 0) != 0 ||
      request.magic != APART_MAGIC || request.request_size != sizeof request ||
      request.header_size != sizeof(ApartHeader) || request.byte_count > IMPORT_FILE_LIMIT ||
      (request.mode != APART_READ && request.mode != APART_CONVERT)) {
    _exit(APART_EXIT_REQUEST);
  }
  // The limits first: the file's bytes, the library and the fitting all come after.
  if (request.cpu_seconds == 0 ||
      import_main_limit(RLIMIT_CPU, request.cpu_seconds, request.cpu_seconds + 1) != 0 ||
      (request.address_space != 0 &&
       import_main_limit(RLIMIT_AS, request.address_space, request.address_space) != 0)) {
    _exit(APART_EXIT_REQUEST);
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(request.byte_count));
  if (apart_read_all(STDIN_FILENO, bytes.data(), bytes.size(), 0) != 0) _exit(APART_EXIT_REQUEST);
  request.format[IMPORT_FORMAT_SIZE - 1] = '\0';
  request.directory[APART_DIRECTORY_SIZE - 1] = '\0';
  request.name[APART_DIRECTORY_SIZE - 1] = '\0';
  if (request.mode == APART_CONVERT && !request.has_name) _exit(APART_EXIT_REQUEST);
  request.sniff.ending[sizeof request.sniff.ending - 1] = '\0';
  const char* directory = request.has_directory ? request.directory : nullptr;

  ImportMesh mesh{};
  static ApartHeader header;
  header.magic = APART_MAGIC;
  if (request.mode == APART_READ) {
    std::memcpy(mesh.format, request.format, sizeof mesh.format);
    header.status = import_library_read(bytes.data(), bytes.size(), &request.sniff, directory,
                                        &request.options, &mesh, header.why);
  } else {
    // Here the library is read in this process: it is the process set apart for it.
    import_library_reader = import_library_read;
    import_texture_loader = import_texture_load;
    header.status = import_read(request.name, &request.options, &mesh, header.why);
    if (header.status == 0)
      header.status =
          import_shape(&mesh, &request.options, request.truncate, &header.tally, header.why);
  }
  if (header.status != 0) {  // a failed read's leftovers are nobody's business
    mesh.points.clear();
    mesh.triangles.clear();
    mesh.polygons.clear();
  }
  header.coloured = mesh.coloured;
  header.point_count = mesh.points.size();
  header.triangle_count = mesh.triangles.size();
  header.polygon_count = mesh.polygons.size();
  std::memcpy(header.format, mesh.format, sizeof header.format);
  std::memcpy(header.name, mesh.name, sizeof header.name);
  const int sent = apart_write_all(STDOUT_FILENO, &header, sizeof header) == 0 &&
                   apart_write_all(STDOUT_FILENO, mesh.points.data(),
                                   mesh.points.size() * sizeof(Vector3)) == 0 &&
                   apart_write_all(STDOUT_FILENO, mesh.triangles.data(),
                                   mesh.triangles.size() * sizeof(ImportTriangle)) == 0 &&
                   apart_write_all(STDOUT_FILENO, mesh.polygons.data(),
                                   mesh.polygons.size() * sizeof(ImportPolygon)) == 0;
  // _exit: the library leaks on some failed reads, and a sanitized build's leak check at exit
  // would turn such a read, already answered, into a failure.
  _exit(sent ? 0 : 1);
}
