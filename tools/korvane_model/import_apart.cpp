// The import library's read in a process of its own. The library still crashes on some
// damaged files (a mutated ASE, a COLLADA file nested a hundred thousand deep) and leaks on
// others; in a forked child such a crash costs only this one read, which then fails with its
// reason, and every command of korvane_model (and the fuzzer) goes on. The child hands the
// mesh back through a pipe.

#include <poll.h>          // Required for: poll, the wait for the child's words with a deadline
#include <signal.h>        // Required for: kill
#include <sys/resource.h>  // Required for: setrlimit, the child's CPU time and memory
#include <sys/wait.h>      // Required for: waitpid
#include <time.h>          // Required for: clock_gettime, the deadline
#include <unistd.h>        // Required for: fork, pipe, read, write, _exit

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>  // Required for: strsignal, the reason a child ended

#include "import_read_local.h"

// A sanitizer reserves terabytes of address space at start-up: an address-space limit in its
// child would refuse every later allocation. There the CPU limit and the deadline remain.
#if defined(__SANITIZE_ADDRESS__)
#define APART_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define APART_SANITIZED 1
#endif
#endif
#ifndef APART_SANITIZED
#define APART_SANITIZED 0
#endif

constexpr rlim_t APART_ADDRESS_SPACE = rlim_t{4} << 30;  // bytes the library's read may map
constexpr uint64_t APART_MAX_POINTS = 60000000;          // as the library read itself accepts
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

static double apart_now() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + now.tv_nsec / 1e9;
}

// Reads size bytes, or fails at the end of the pipe or when the deadline has passed: a child
// that waits on something, using no CPU time, is not let to hold korvane_model for ever.
static int apart_read_all(int fd, void* data, size_t size, double deadline) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const double left = deadline - apart_now();
    if (left <= 0) return -1;
    pollfd ready = {fd, POLLIN, 0};
    const int polled = poll(&ready, 1, (int)(left * 1000) + 1);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return -1;
    const ssize_t n = read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int import_library_seconds = 30;

[[noreturn]] static void apart_child(int fd, const unsigned char* bytes, size_t size,
                                     const ImportSniff* sniff, const char* directory,
                                     const ImportOptions* options, ImportMesh* mesh) {
  const rlim_t seconds = (rlim_t)(import_library_seconds > 0 ? import_library_seconds : 1);
  const rlimit cpu = {seconds, seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
  if (!APART_SANITIZED) {
    const rlimit space = {APART_ADDRESS_SPACE, APART_ADDRESS_SPACE};
    setrlimit(RLIMIT_AS, &space);
  }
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
                              const char* directory, const ImportOptions* options, ImportMesh* mesh,
                              char* why) {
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
  // Twice the CPU time: the child may share the processor with others.
  const double deadline =
      apart_now() + 2.0 * (import_library_seconds > 0 ? import_library_seconds : 1);
  ApartHeader header = {};
  int whole = apart_read_all(ends[0], &header, sizeof header, deadline) == 0 &&
              header.point_count <= APART_MAX_POINTS &&
              header.triangle_count <= APART_MAX_TRIANGLES;
  if (whole) {
    mesh->points.resize(header.point_count);
    mesh->triangles.resize(header.triangle_count);
    whole = apart_read_all(ends[0], mesh->points.data(), header.point_count * sizeof(Vector3),
                           deadline) == 0 &&
            apart_read_all(ends[0], mesh->triangles.data(),
                           header.triangle_count * sizeof(ImportTriangle), deadline) == 0;
  }
  close(ends[0]);
  if (!whole) kill(child, SIGKILL);  // a child past its deadline, or one that cannot be heard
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
