// The import library's read in a process of its own. The library still crashes on some
// damaged files (a mutated ASE, a COLLADA file nested a hundred thousand deep) and leaks on
// others; in a forked child such a crash costs only this one read, which then fails with its
// reason, and every command of korvane_model (and the fuzzer) goes on. The child hands the
// mesh back through a pipe.

#include <sys/resource.h>  // Required for: setrlimit, the child's CPU time
#include <sys/wait.h>      // Required for: waitpid
#include <unistd.h>        // Required for: fork, pipe, read, write, _exit

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>  // Required for: strsignal, the reason a child ended

#include "import_read_local.h"

constexpr rlim_t APART_CPU_SECONDS = 60;  // the library's read of one file, at most
constexpr uint64_t APART_MAX_POINTS = 60000000;     // as the library read itself accepts
constexpr uint64_t APART_MAX_TRIANGLES = 20000000;

// What the child says first; the points and the triangles follow as they lie in memory
// (the same program on both ends of the pipe).
struct ApartHeader {
  int32_t status;
  int32_t coloured;
  uint64_t point_count;
  uint64_t triangle_count;
  char format[IMPORT_FORMAT_SIZE];
  char name[MODEL_NAME_SIZE + 1];
  char why[IMPORT_WHY_SIZE];
};

static int apart_write_all(int fd, const void* data, size_t size) {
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

static int apart_read_all(int fd, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

[[noreturn]] static void apart_child(int fd, const unsigned char* bytes, size_t size,
                                     const ImportSniff* sniff, const char* directory,
                                     const ImportOptions* options, ImportMesh* mesh) {
  const rlimit cpu = {APART_CPU_SECONDS, APART_CPU_SECONDS + 1};
  setrlimit(RLIMIT_CPU, &cpu);
  ApartHeader header = {};
  header.status = import_library_read(bytes, size, sniff, directory, options, mesh, header.why);
  header.coloured = mesh->coloured;
  header.point_count = mesh->points.size();
  header.triangle_count = mesh->triangles.size();
  std::memcpy(header.format, mesh->format, sizeof header.format);
  std::memcpy(header.name, mesh->name, sizeof header.name);
  const int sent =
      apart_write_all(fd, &header, sizeof header) == 0 &&
      apart_write_all(fd, mesh->points.data(), mesh->points.size() * sizeof(Vector3)) == 0 &&
      apart_write_all(fd, mesh->triangles.data(),
                      mesh->triangles.size() * sizeof(ImportTriangle)) == 0;
  // _exit: the parent's exit handlers (Allegro's among them) and buffered output are its own.
  _exit(sent ? 0 : 1);
}

static void apart_why_ended(int status, char* why) {
  if (WIFSIGNALED(status)) {
    std::snprintf(why, IMPORT_WHY_SIZE, "the import library failed on this file (%s)",
                  strsignal(WTERMSIG(status)));
  } else {
    std::snprintf(why, IMPORT_WHY_SIZE, "the import library failed on this file");
  }
}

int import_library_read_apart(const unsigned char* bytes, size_t size, const ImportSniff* sniff,
                              const char* directory, const ImportOptions* options,
                              ImportMesh* mesh, char* why) {
  int ends[2];
  if (pipe(ends) != 0) {
    std::snprintf(why, IMPORT_WHY_SIZE, "cannot start the import: %s", std::strerror(errno));
    return -1;
  }
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = fork();
  if (child < 0) {
    std::snprintf(why, IMPORT_WHY_SIZE, "cannot start the import: %s", std::strerror(errno));
    close(ends[0]);
    close(ends[1]);
    return -1;
  }
  if (child == 0) {
    close(ends[0]);
    apart_child(ends[1], bytes, size, sniff, directory, options, mesh);
  }
  close(ends[1]);
  ApartHeader header = {};
  int whole = apart_read_all(ends[0], &header, sizeof header) == 0 &&
              header.point_count <= APART_MAX_POINTS &&
              header.triangle_count <= APART_MAX_TRIANGLES;
  if (whole) {
    mesh->points.resize(header.point_count);
    mesh->triangles.resize(header.triangle_count);
    whole = apart_read_all(ends[0], mesh->points.data(), header.point_count * sizeof(Vector3)) ==
                0 &&
            apart_read_all(ends[0], mesh->triangles.data(),
                           header.triangle_count * sizeof(ImportTriangle)) == 0;
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    mesh->points.clear();
    mesh->triangles.clear();
    apart_why_ended(status, why);
    return -1;
  }
  header.format[IMPORT_FORMAT_SIZE - 1] = '\0';
  header.name[MODEL_NAME_SIZE] = '\0';
  header.why[IMPORT_WHY_SIZE - 1] = '\0';
  std::memcpy(mesh->format, header.format, sizeof header.format);
  std::memcpy(mesh->name, header.name, sizeof header.name);
  mesh->coloured = header.coloured;
  std::memcpy(why, header.why, IMPORT_WHY_SIZE);
  return header.status == 0 ? 0 : -1;
}
