// The import library's read in a process of its own, the program korvane_import. The library
// still crashes on some damaged files (a mutated ASE, a COLLADA file nested a hundred thousand
// deep) and leaks on others; in a child such a crash costs only this one read, which then
// fails with its reason, and every command of korvane_model (and the fuzzer) goes on. And only
// that program links the library: loading it took 9 ms of every korvane_model start, a
// thumbnail's whole budget, though most commands and formats never need it.

#include "import_apart.h"

#include <fcntl.h>         // Required for: O_CLOEXEC
#include <poll.h>          // Required for: poll, the wait for the child's words with a deadline
#include <signal.h>        // Required for: kill
#include <spawn.h>         // Required for: posix_spawn, the reading program
#include <sys/mman.h>      // Required for: memfd_create, the request as standard input
#include <sys/resource.h>  // Required for: rlim_t, the limits the request carries
#include <sys/wait.h>      // Required for: waitpid
#include <time.h>          // Required for: clock_gettime, the deadline
#include <unistd.h>        // Required for: fork, pipe2, execv, read, write, _exit

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // Required for: getenv
#include <cstring>  // Required for: strsignal, the reason a child ended

#include "shell/sanitized.h"  // Required for: KORVANE_SANITIZED

#ifndef KORVANE_LIBEXEC_DIR
#define KORVANE_LIBEXEC_DIR "/usr/libexec/korvane"
#endif

constexpr uint64_t APART_ADDRESS_SPACE = uint64_t{4} << 30;  // bytes the library's read may map
static const char APART_PROGRAM[] = "korvane_import";
constexpr int APART_ENVIRONMENT_MAX = 512;  // variables handed on; a larger environment as it is
constexpr size_t APART_TUNABLES_SIZE = 1024;

// A fresh 4 KiB page costs about 10 µs on a virtual machine, and korvane_import's reads and
// simplifications allocate in megabytes: the C library's malloc asks for huge pages when this
// tunable says so (where the kernel gives them on request, as Debian's does). It was brought
// in for the library's OBJ reader, whose 16 MiB buffer for every file took 4,096 faults (50 ms);
// OBJ no longer goes to the library, the large meshes of the other formats still do.
static const char APART_TUNABLE[] = "glibc.malloc.hugetlb=1";

int apart_write_all(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

static double apart_now() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + now.tv_nsec / 1e9;
}

// A child that waits on something, using no CPU time, is not let to hold korvane_model for
// ever: the deadline ends the wait.
int apart_read_all(int fd, void* data, size_t size, double deadline) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    if (deadline > 0) {
      const double left = deadline - apart_now();
      if (left <= 0) return -1;
      pollfd ready = {fd, POLLIN, 0};
      const int polled = poll(&ready, 1, (int)(left * 1000) + 1);
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return -1;
    }
    const ssize_t n = read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int import_library_seconds = 30;
const char* import_program = nullptr;

static int apart_executable(const char* path) { return access(path, X_OK) == 0; }

int import_program_find(char* path, size_t size) {
  if (import_program) {
    const int made = std::snprintf(path, size, "%s", import_program);
    return made > 0 && (size_t)made < size && apart_executable(path) ? 0 : -1;
  }
  char self[APART_DIRECTORY_SIZE];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    self[length] = '\0';
    char* slash = std::strrchr(self, '/');
    if (slash) {
      *slash = '\0';
      // Beside this program in the build tree; under its prefix's libexec once installed,
      // wherever the package put that prefix.
      static const char* const beside[] = {"%s/%s", "%s/../libexec/korvane/%s"};
      for (const char* form : beside) {
        const int made = std::snprintf(path, size, form, self, APART_PROGRAM);
        if (made > 0 && (size_t)made < size && apart_executable(path)) return 0;
      }
    }
  }
  const int made = std::snprintf(path, size, "%s/%s", KORVANE_LIBEXEC_DIR, APART_PROGRAM);
  return made > 0 && (size_t)made < size && apart_executable(path) ? 0 : -1;
}

// The environment of the reading program: this one's, with the huge-page tunable added to
// whatever tunables it already sets.
static char* const* apart_environment() {
  static char* environment[APART_ENVIRONMENT_MAX + 2];
  static char tunables[APART_TUNABLES_SIZE];
  const char* given = std::getenv("GLIBC_TUNABLES");
  const int made =
      given && given[0]
          ? std::snprintf(tunables, sizeof tunables, "GLIBC_TUNABLES=%s:%s", given, APART_TUNABLE)
          : std::snprintf(tunables, sizeof tunables, "GLIBC_TUNABLES=%s", APART_TUNABLE);
  if (made <= 0 || (size_t)made >= sizeof tunables) return environ;
  int count = 0;
  for (char** variable = environ; variable && *variable; ++variable) {
    if (std::strncmp(*variable, "GLIBC_TUNABLES=", 15) == 0) continue;
    if (count == APART_ENVIRONMENT_MAX) return environ;
    environment[count++] = *variable;
  }
  environment[count++] = tunables;
  environment[count] = nullptr;
  return environment;
}

// The request and the file's bytes in an anonymous file, to be the program's standard input.
// Returns its descriptor (close on exec), or -1.
static int apart_input(const ApartRequest* request, const unsigned char* bytes, size_t size) {
  const int in = memfd_create("korvane_import", MFD_CLOEXEC);
  if (in < 0) return -1;
  if (apart_write_all(in, request, sizeof *request) != 0 || apart_write_all(in, bytes, size) != 0 ||
      lseek(in, 0, SEEK_SET) != 0) {
    close(in);
    return -1;
  }
  return in;
}

// Starts program with in as its standard input and out as its standard output, nothing else
// of this process's open files, and environment. posix_spawn, not fork: a fork copies this
// process's page tables and then every page either side writes, a fault each, which cost
// several milliseconds of an imported thumbnail (and far more in a sanitized build). The
// limits are the program's own to set: they come in the request. Returns 0 or an errno.
static int apart_spawn(const char* program, int in, int out, char* const* environment,
                       pid_t* child) {
  posix_spawn_file_actions_t actions;
  int status = posix_spawn_file_actions_init(&actions);
  if (status != 0) return status;
  status = posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  if (status == 0) status = posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  if (status == 0) status = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  char* const argv[] = {const_cast<char*>(program), nullptr};
  if (status == 0) status = posix_spawn(child, program, &actions, nullptr, argv, environment);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

static void apart_why_ended(int status, const char* program, char* why) {
  if (WIFSIGNALED(status)) {
    std::snprintf(why, IMPORT_WHY_SIZE, "the import library failed on this file (%s)",
                  strsignal(WTERMSIG(status)));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == APART_EXIT_REQUEST) {
    std::snprintf(why, IMPORT_WHY_SIZE, "cannot start the import: %.160s is of another build",
                  program);
  } else {
    std::snprintf(why, IMPORT_WHY_SIZE, "the import library failed on this file");
  }
}

// Every corner of the answer within its points: the program is ours, but a mesh that indexes
// out of its tables must not reach the placing, whoever sent it.
static int apart_mesh_whole(const ImportMesh* mesh) {
  const int count = static_cast<int>(mesh->points.size());
  for (const ImportTriangle& triangle : mesh->triangles)
    for (int corner : triangle.corner)
      if (corner < 0 || corner >= count) return 0;
  for (const ImportPolygon& polygon : mesh->polygons) {
    if (polygon.corner_count < 3 || polygon.corner_count > MODEL_MAX_CORNERS) return 0;
    for (int k = 0; k < polygon.corner_count; ++k)
      if (polygon.corner[k] < 0 || polygon.corner[k] >= count) return 0;
  }
  return 1;
}

// Runs korvane_import on request and the file's bytes; on 0 mesh holds its answer and header
// its counts; on -1 why says why not. The mesh's format is the program's word for it, or the
// request's when there is no answer.
static int apart_run(ApartRequest* request, const unsigned char* bytes, size_t size,
                     ImportMesh* mesh, ApartHeader* header, char* why) {
  mesh->points.clear();
  mesh->triangles.clear();
  mesh->polygons.clear();
  char program[APART_DIRECTORY_SIZE];
  if (import_program_find(program, sizeof program) != 0) {
    std::snprintf(why, IMPORT_WHY_SIZE, "cannot start the import: no %s beside korvane_model",
                  APART_PROGRAM);
    return -1;
  }
  request->magic = APART_MAGIC;
  request->request_size = sizeof *request;
  request->header_size = sizeof *header;
  request->byte_count = size;
  request->cpu_seconds = (uint64_t)(import_library_seconds > 0 ? import_library_seconds : 1);
  // In a sanitized build the CPU limit and the deadline remain.
  request->address_space = KORVANE_SANITIZED ? 0 : APART_ADDRESS_SPACE;
  int ends[2];
  const int in = apart_input(request, bytes, size);
  if (in < 0 || pipe2(ends, O_CLOEXEC) != 0) {
    std::snprintf(why, IMPORT_WHY_SIZE, "cannot start the import: %s", std::strerror(errno));
    if (in >= 0) close(in);
    return -1;
  }
  pid_t child = 0;
  const int spawned = apart_spawn(program, in, ends[1], apart_environment(), &child);
  close(in);
  close(ends[1]);
  if (spawned != 0) {
    std::snprintf(why, IMPORT_WHY_SIZE, "cannot start the import: %.160s: %s", program,
                  std::strerror(spawned));
    close(ends[0]);
    return -1;
  }
  // Twice the CPU time: the child may share the processor with others.
  const double deadline =
      apart_now() + 2.0 * (import_library_seconds > 0 ? import_library_seconds : 1);
  *header = ApartHeader{};
  int whole = apart_read_all(ends[0], header, sizeof *header, deadline) == 0 &&
              header->magic == APART_MAGIC && header->point_count <= APART_MAX_POINTS &&
              header->triangle_count <= APART_MAX_TRIANGLES &&
              header->polygon_count <= APART_MAX_POLYGONS;
  if (whole) {
    mesh->points.resize(header->point_count);
    mesh->triangles.resize(header->triangle_count);
    mesh->polygons.resize(header->polygon_count);
    whole = apart_read_all(ends[0], mesh->points.data(), header->point_count * sizeof(Vector3),
                           deadline) == 0 &&
            apart_read_all(ends[0], mesh->triangles.data(),
                           header->triangle_count * sizeof(ImportTriangle), deadline) == 0 &&
            apart_read_all(ends[0], mesh->polygons.data(),
                           header->polygon_count * sizeof(ImportPolygon), deadline) == 0 &&
            apart_mesh_whole(mesh);
  }
  close(ends[0]);
  if (!whole) kill(child, SIGKILL);  // a child past its deadline, or one that cannot be heard
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    mesh->points.clear();
    mesh->triangles.clear();
    mesh->polygons.clear();
    apart_why_ended(status, program, why);
    return -1;
  }
  header->format[IMPORT_FORMAT_SIZE - 1] = '\0';
  header->name[MODEL_NAME_SIZE] = '\0';
  header->why[IMPORT_WHY_SIZE - 1] = '\0';
  std::memcpy(mesh->format, header->format, sizeof header->format);
  std::memcpy(mesh->name, header->name, sizeof header->name);
  mesh->coloured = header->coloured;
  std::memcpy(why, header->why, IMPORT_WHY_SIZE);
  return header->status == 0 ? 0 : -1;
}

// Copies a name into a request's field; -1 with why when it does not fit.
static int apart_name(char (&field)[APART_DIRECTORY_SIZE], const char* name, const char* what,
                      char* why) {
  const size_t length = std::strlen(name);
  if (length >= sizeof field) {
    std::snprintf(why, IMPORT_WHY_SIZE, "%s has too long a name", what);
    return -1;
  }
  std::memcpy(field, name, length + 1);
  return 0;
}

int import_library_read_apart(const unsigned char* bytes, size_t size, const ImportSniff* sniff,
                              const char* directory, const ImportOptions* options, ImportMesh* mesh,
                              char* why) {
  static ApartRequest request;  // 8 KiB of names: not on the stack
  std::memset(&request, 0, sizeof request);
  request.mode = APART_READ;
  request.sniff = *sniff;
  request.options = *options;
  std::memcpy(request.format, mesh->format, sizeof request.format);
  request.format[IMPORT_FORMAT_SIZE - 1] = '\0';
  if (directory) {
    if (apart_name(request.directory, directory, "the file's directory", why) != 0) return -1;
    request.has_directory = 1;
  }
  ApartHeader header;
  const int status = apart_run(&request, bytes, size, mesh, &header, why);
  mesh->polygons.clear();  // a read gives triangles only
  return status;
}

int import_convert(const char* path, const ImportOptions* options, int truncate, ImportMesh* mesh,
                   ImportTally* tally, char* why) {
  *tally = ImportTally{};
  mesh->name[0] = '\0';
  // The sniff here refuses at once what the program would refuse (no regular file, too
  // large, no model format) and names the format for a failure that gives no answer.
  ImportSniff sniff;
  unsigned long long size;
  const int kind = import_sniff_file(path, &sniff, &size, mesh->format, why);
  if (kind == IMPORT_KIND_NONE) return -1;
  if (kind == IMPORT_KIND_OWN) {
    std::snprintf(why, IMPORT_WHY_SIZE, "%s", "the viewer's own syntax: its own reader reads it");
    return -1;
  }
  // A small file of a format read here (OBJ, the 3D Studio ASCII export) is read and fitted
  // in this process, as a thumbnail of it needs: starting korvane_import, which loads the
  // import library, costs twice a whole thumbnail. Textures to decode and a mesh that must
  // be simplified are still korvane_import's.
  if ((sniff.format == IMPORT_FORMAT_OBJ || kind == IMPORT_KIND_ASC) && size <= IMPORT_HERE_LIMIT) {
    const int read = import_read_here(path, options, mesh, why);
    if (read == 0) {
      const int shaped = import_shape_whole(mesh, options, truncate, tally, why);
      if (shaped != IMPORT_FIT_SIMPLIFY) return shaped;
    } else if (read != IMPORT_READ_APART) {
      return -1;
    }
    mesh->points.clear();
    mesh->triangles.clear();
    mesh->polygons.clear();
    *tally = ImportTally{};
  }
  static ApartRequest request;
  std::memset(&request, 0, sizeof request);
  request.mode = APART_CONVERT;
  request.options = *options;
  request.truncate = truncate ? 1 : 0;
  if (apart_name(request.name, path, "the file", why) != 0) return -1;
  request.has_name = 1;
  ApartHeader header;
  char format[IMPORT_FORMAT_SIZE];
  std::memcpy(format, mesh->format, sizeof format);
  if (apart_run(&request, nullptr, 0, mesh, &header, why) != 0) {
    if (!mesh->format[0]) std::memcpy(mesh->format, format, sizeof format);
    return -1;
  }
  *tally = header.tally;
  return 0;
}
