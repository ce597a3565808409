// Opening a model file named on the command line: the viewer's own reader first, and when it
// gives no model, the import of korvane_model convert, run as a child process under limits so
// that a crash, a hang or a memory blow-up of an import library costs the viewer nothing.
#pragma once

constexpr int MODEL_IMPORT_PATH_SIZE = 4096;  // bytes of a path, the terminating zero included
constexpr int MODEL_IMPORT_ARGUMENTS = 6;     // program, "convert", FILE, "-o", OUT, null
constexpr const char* MODEL_IMPORT_PROGRAM = "korvane_model";  // the file name looked for

// What the child may use. A limit of 0 is no limit.
struct ModelImportLimits {
  int cpu_seconds;           // CPU time (RLIMIT_CPU), then SIGXCPU, a second later SIGKILL
  long long output_bytes;    // the largest file it may write (RLIMIT_FSIZE), then SIGXFSZ
  long long address_bytes;   // address space (RLIMIT_AS): malloc fails beyond it
  long long resident_bytes;  // memory in use, watched by the viewer, which kills beyond it
  int wall_ms;               // time since the start, after which the viewer kills the child
};

// How a run ended.
enum ModelImportRun {
  MODEL_IMPORT_DONE = 0,    // exit status 0
  MODEL_IMPORT_FAILED,      // another exit status (127: the program could not be started)
  MODEL_IMPORT_CRASHED,     // ended by a signal, the CPU and file size limits' included
  MODEL_IMPORT_TIMED_OUT,   // killed after wall_ms
  MODEL_IMPORT_TOO_BIG,     // killed for its resident memory
  MODEL_IMPORT_NOT_STARTED  // no child process could be made
};

// The argument vector of one import. argv points into file and the caller's strings.
struct ModelImportCommand {
  char file[MODEL_IMPORT_PATH_SIZE];  // the model file as the child is given it
  const char* argv[MODEL_IMPORT_ARGUMENTS];
};

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
extern const ModelImportLimits model_import_limits;  // the viewer's limits on every import

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
// What start-up and F3 call: load_model_file, and when that gives no model, the import.
// Returns 0 when model number 1 now holds the file's model; otherwise model number 1 (and so
// every edit on it) is exactly as it was. Silent. Blocks while the import runs.
int model_import_open(const char* path);

// The import alone: korvane_model convert path into a private temporary directory, read back
// by load_model_file, the directory removed. Returns 0 when model number 1 holds the result,
// -1 (model number 1 untouched) when there is no program, no directory, or no model.
int model_import_load(const char* path);

// Finds the program: beside self_exe (the running viewer), else in installed_dir; either may
// be null. Only a regular, executable file counts. Returns 0 with its path in out (size
// bytes), or -1 with out empty.
int model_import_find_program(const char* self_exe, const char* installed_dir, char* out, int size);

// Fills command with: program convert FILE -o out. A file name that begins with "-" becomes
// "./-..." so that it cannot be taken for an option. Returns 0, or -1 for an empty or too
// long file name.
int model_import_command(const char* program, const char* path, const char* out,
                         ModelImportCommand* command);

// Runs argv[0] with argv, without a shell, in a process group of its own: stdin, stdout and
// stderr on /dev/null, no other descriptor of the viewer, no core file, under limits. Waits
// for it, killing it and its group past a limit. Returns a ModelImportRun.
int model_import_run(const char* const* argv, const ModelImportLimits* limits);
