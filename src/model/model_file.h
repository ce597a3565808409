// Model text files: the reader (the own syntax and the 3D Studio ASCII export) into model
// number 1, and the writer of a model in the own syntax.
#pragma once

constexpr int MODEL_FILE_LINE_READ = 249;    // characters taken by one read of a line
constexpr int MODEL_FILE_COLOUR_TOKEN = 11;  // characters of a colour token kept
constexpr int MODEL_SAVE_NAME_SIZE = 13;     // bytes of a written file's name, the zero included

// Reads path into model number 1. Silent; returns 0 when model number 1 now holds the file's
// model, -1 when the file cannot be opened, is not a regular file (a directory, a FIFO, a
// device) or gives no model, and then model number 1 is exactly as it was, tables included.
// No polygon that names a point the model lacks is accepted, and every colour is made a
// palette index (255 when outside 0 to 255).
int load_model_file(const char* path);

// Writes model number model_number to a file named from its name in the working directory,
// as save_model_file_to does. Returns 0 when the file was written and -1 when not; the name
// written to goes into file_name (13 bytes at least) when not null.
int save_model_file_as(int model_number, char* file_name);

// The same writer to path, whatever the model's name. Where path is a symbolic link (a chain,
// a dangling one), the file it leads to is written and the links stay. The model goes into a
// new file of an unguessable name beside that file, takes the replaced file's permission bits
// (a new file: 0666 less the umask), is synced, renamed over it, and the directory synced.
// Returns 0 when the file was written; -1, errno set, when not: then the earlier file is as
// it was and nothing is left beside it. A directory, device or FIFO at the end of path is
// never replaced (-1); nor is a path or link of 4096 bytes or more followed.
int save_model_file_to(int model_number, const char* path);

// Makes the file name of a model name (at most 32 characters read): "_", up to 7 kept
// characters, then "." and up to 3 more. out holds 13 bytes at least.
void model_file_name_of(const char* model_name, char* out);

// Diagnostics: when set, the reader calls it for every line it ignores or changes, with the
// line number (from 1) and a reason in words. The viewer leaves it unset and stays silent.
// Line numbers count the physical lines of the file: every piece of a line cut at 249
// characters carries the number of the line it came from. Empty and comment lines are not
// reported.
typedef void (*ModelFileDiagnostic)(void* context, int line_number, const char* why);
extern ModelFileDiagnostic model_file_diagnostic;
extern void* model_file_diagnostic_context;
