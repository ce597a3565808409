// The import of model files the viewer's reader does not read: korvane_model convert in a
// child process under limits, handing its model back through a file in a private directory.

#include "shell/model_import.h"

#include <dirent.h>        // Required for: opendir(), readdir(), the private directory emptied
#include <fcntl.h>         // Required for: open(), O_RDWR
#include <signal.h>        // Required for: kill(), sigaction(), sigprocmask()
#include <sys/prctl.h>     // Required for: prctl(), PR_SET_PDEATHSIG
#include <sys/resource.h>  // Required for: setrlimit()
#include <sys/stat.h>      // Required for: stat(), S_ISREG
#include <sys/wait.h>      // Required for: waitpid()
#include <time.h>          // Required for: clock_gettime(), nanosleep()
#include <unistd.h>        // Required for: fork(), execv(), readlink(), close_range()

#include <cerrno>
#include <cstdio>
#include <cstdlib>  // Required for: getenv(), mkdtemp()
#include <cstring>

#include "model/model_file.h"  // Required for: load_model_file
#include "shell/sanitized.h"   // Required for: KORVANE_SANITIZED

#ifndef KORVANE_BIN_DIR
#define KORVANE_BIN_DIR "/usr/local/bin"
#endif

constexpr long long IMPORT_MIB = 1024 * 1024;
constexpr int IMPORT_POLL_MS = 5;  // how often the viewer looks at the child while it waits
constexpr const char* IMPORT_OUT_NAME = "model.txt";

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
// A model file of 298 points and 300 polygons of 8 corners is some 30 KiB; the import library
// on a big source file needs a few hundred MiB and a few seconds.
const ModelImportLimits model_import_limits = {
    20,              // seconds of CPU
    1 * IMPORT_MIB,  // bytes of output
    // The child is built with the viewer; in a sanitized build the resident watch is its
    // only memory limit.
    KORVANE_SANITIZED ? 0 : 2048 * IMPORT_MIB,  // bytes of address space
    1024 * IMPORT_MIB,                          // bytes resident
    30000,                                      // milliseconds in all
};

// ----------------------------------------------------------------------------------------
// The program and its arguments
// ----------------------------------------------------------------------------------------
static int import_is_program(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode) && access(path, X_OK) == 0;
}

int model_import_find_program(const char* self_exe, const char* installed_dir, char* out,
                              int size) {
  out[0] = '\0';
  char candidate[MODEL_IMPORT_PATH_SIZE];
  if (self_exe) {
    const char* slash = std::strrchr(self_exe, '/');
    const int length = slash ? (int)(slash - self_exe) : 0;
    const int made = std::snprintf(candidate, sizeof candidate, "%.*s/%s", length, self_exe,
                                   MODEL_IMPORT_PROGRAM);
    if (slash && made < (int)sizeof candidate && made < size && import_is_program(candidate)) {
      std::memcpy(out, candidate, (size_t)made + 1);
      return 0;
    }
  }
  if (installed_dir && installed_dir[0] != '\0') {
    const int made =
        std::snprintf(candidate, sizeof candidate, "%s/%s", installed_dir, MODEL_IMPORT_PROGRAM);
    if (made < (int)sizeof candidate && made < size && import_is_program(candidate)) {
      std::memcpy(out, candidate, (size_t)made + 1);
      return 0;
    }
  }
  return -1;
}

int model_import_command(const char* program, const char* path, const char* out,
                         ModelImportCommand* command) {
  if (!path || path[0] == '\0') return -1;
  // Trap: convert takes "-o", "--fit" ... from its arguments; a file named "-o" must stay a file.
  const char* prefix = path[0] == '-' ? "./" : "";
  const int made = std::snprintf(command->file, sizeof command->file, "%s%s", prefix, path);
  if (made >= (int)sizeof command->file) return -1;
  command->argv[0] = program;
  command->argv[1] = "convert";
  command->argv[2] = command->file;
  command->argv[3] = "-o";
  command->argv[4] = out;
  command->argv[5] = nullptr;
  return 0;
}

// ----------------------------------------------------------------------------------------
// The child process
// ----------------------------------------------------------------------------------------
static void import_limit(int resource, long long value, long long hard) {
  if (value <= 0) return;
  struct rlimit limit;
  limit.rlim_cur = (rlim_t)value;
  limit.rlim_max = (rlim_t)hard;
  setrlimit(resource, &limit);
}

// Runs in the child of a process with threads (the library's timer and event threads): only
// system calls until execv, nothing that takes a lock or allocates.
[[noreturn]] static void import_child(const char* const* argv, const ModelImportLimits* limits,
                                      pid_t parent) {
  setpgid(0, 0);
  // Should the viewer be killed while it waits, the import goes with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);

  // Ignored signals and the blocked mask survive execv: a blocked SIGXCPU would let the CPU
  // limit wait for its hard second.
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; signal_number++) {
    sigaction(signal_number, &fallback, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  import_limit(RLIMIT_CPU, limits->cpu_seconds, (long long)limits->cpu_seconds + 1);
  import_limit(RLIMIT_FSIZE, limits->output_bytes, limits->output_bytes);
  import_limit(RLIMIT_AS, limits->address_bytes, limits->address_bytes);
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);

  const int null_device = open("/dev/null", O_RDWR);
  if (null_device < 0) _exit(127);
  for (int standard = 0; standard < 3; standard++) dup2(null_device, standard);
  // The viewer's own descriptors (its X connection among them) are not the import's business.
  close_range(3, ~0u, 0);

  execv(argv[0], const_cast<char* const*>(argv));
  _exit(127);
}

static long long import_now_ms() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The child's resident memory in bytes, 0 when it cannot be read.
static long long import_resident(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", (int)pid);
  FILE* file = std::fopen(path, "r");
  if (!file) return 0;
  long long size = 0, resident = 0;
  const int read = std::fscanf(file, "%lld %lld", &size, &resident);
  std::fclose(file);
  return read == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

// The child and whatever it started in its group, then the child reaped.
static void import_kill(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

static int import_watch(pid_t pid, const ModelImportLimits* limits) {
  // Also from this side: a kill of the group must not find it not yet made.
  setpgid(pid, pid);
  const long long start = import_now_ms();
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) {
      if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? MODEL_IMPORT_DONE : MODEL_IMPORT_FAILED;
      return MODEL_IMPORT_CRASHED;
    }
    if (ended < 0 && errno != EINTR) return MODEL_IMPORT_FAILED;
    if (limits->wall_ms > 0 && import_now_ms() - start > limits->wall_ms) {
      import_kill(pid);
      return MODEL_IMPORT_TIMED_OUT;
    }
    if (limits->resident_bytes > 0 && import_resident(pid) > limits->resident_bytes) {
      import_kill(pid);
      return MODEL_IMPORT_TOO_BIG;
    }
    const struct timespec pause = {0, IMPORT_POLL_MS * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

int model_import_run(const char* const* argv, const ModelImportLimits* limits) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return MODEL_IMPORT_NOT_STARTED;
  if (pid == 0) import_child(argv, limits, parent);
  return import_watch(pid, limits);
}

// ----------------------------------------------------------------------------------------
// The private directory
// ----------------------------------------------------------------------------------------
// mkdtemp gives a name no one can guess or have made before, readable by this user only.
static int import_make_directory(char* out, int size) {
  const char* bases[2] = {std::getenv("TMPDIR"), "/tmp"};
  for (const char* base : bases) {
    if (!base || base[0] != '/') continue;
    const int made = std::snprintf(out, size, "%s/korvane_import_XXXXXX", base);
    if (made < size && mkdtemp(out)) return 0;
  }
  return -1;
}

// Whatever the child left there (the model, its temporary file), then the directory.
static void import_remove_directory(const char* path) {
  DIR* directory = opendir(path);
  if (directory) {
    while (const struct dirent* entry = readdir(directory)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      unlinkat(dirfd(directory), entry->d_name, 0);
    }
    closedir(directory);
  }
  rmdir(path);
}

// ----------------------------------------------------------------------------------------
// Opening a file
// ----------------------------------------------------------------------------------------
int model_import_load(const char* path) {
  char self[MODEL_IMPORT_PATH_SIZE];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  self[length > 0 ? length : 0] = '\0';
  char program[MODEL_IMPORT_PATH_SIZE];
  if (model_import_find_program(length > 0 ? self : nullptr, KORVANE_BIN_DIR, program,
                                sizeof program) != 0) {
    return -1;
  }
  char directory[MODEL_IMPORT_PATH_SIZE];
  if (import_make_directory(directory, sizeof directory) != 0) return -1;
  char out[MODEL_IMPORT_PATH_SIZE];
  const int made = std::snprintf(out, sizeof out, "%s/%s", directory, IMPORT_OUT_NAME);
  ModelImportCommand command;
  int loaded = -1;
  if (made < (int)sizeof out && model_import_command(program, path, out, &command) == 0 &&
      model_import_run(command.argv, &model_import_limits) == MODEL_IMPORT_DONE) {
    loaded = load_model_file(out);
  }
  import_remove_directory(directory);
  return loaded;
}

int model_import_open(const char* path) {
  if (load_model_file(path) == 0) return 0;
  // Only a regular file is worth a child: a missing file gives it nothing to read, and a FIFO
  // or a device would hold it until the wall-clock limit.
  struct stat status;
  if (!path || stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return model_import_load(path);
}
