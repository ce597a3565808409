// The model file writer: a model in the own syntax, under a short name made from its name,
// written beside the old file under an unpredictable name and put in its place only when
// every write went through.

#include <fcntl.h>       // Required for: open(), openat(), O_EXCL, O_NOFOLLOW, O_PATH
#include <signal.h>      // Required for: sigaction(), SIGXFSZ
#include <sys/random.h>  // Required for: getrandom(), the temporary file's name
#include <sys/stat.h>    // Required for: lstat(), fchmod(), umask()
#include <time.h>        // Required for: clock_gettime(), when getrandom() gives nothing
#include <unistd.h>      // Required for: readlink(), fsync(), renameat(), unlinkat()

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/model.h"
#include "model/model_file.h"

// ----------------------------------------------------------------------------------------
// Writer
// ----------------------------------------------------------------------------------------
constexpr int WRITER_NAME_LENGTH = MODEL_SAVE_NAME_SIZE - 1;  // characters of a file name
constexpr int WRITER_DOT_AT = 8;  // a file name this long gets its "." before the next character

static int writer_keeps(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Every line ends in CR LF whatever the platform, so the file is opened binary. Returns 0
// when every line was handed to the stream.
static int writer_put_model(FILE* file, const Model* model) {
  int failed = 0;
  failed |= std::fprintf(file, "Name:%.*s\r\n", MODEL_NAME_SIZE, model->name) < 0;
  for (int i = 1; i < model->point_count; i++) {
    const ModelPoint* point = &model->points[i];
    failed |= std::fprintf(file, "point %3d:%d,%d,%d\r\n", i, point->x, point->y, point->z) < 0;
  }
  failed |= std::fprintf(file, "====\r\n") < 0;
  // Polygon numbers are one-based and keep counting across the empty polygons left out.
  for (int j = 1; j <= model->polygon_count; j++) {
    const ModelPolygon* polygon = &model->polygons[j - 1];
    if (polygon->corners[0] == 0) continue;
    // A colour with no name is written as one the reader would have made of it.
    const int colour = colour_from_value(polygon->colour);
    failed |= std::fprintf(file, "polyg %3d:%s,%u", j, colour_names[colour],
                           (unsigned)polygon->corners[0]) < 0;
    for (int k = 1; k < MODEL_MAX_CORNERS && polygon->corners[k] != 0; k++) {
      failed |= std::fprintf(file, ",%u", (unsigned)polygon->corners[k]) < 0;
    }
    failed |= std::fprintf(file, "\r\n") < 0;
  }
  return failed ? -1 : 0;
}

// ----------------------------------------------------------------------------------------
// Replacing a file
// ----------------------------------------------------------------------------------------
constexpr int WRITER_PATH_SIZE = 4096;    // bytes of a path or a link's contents, the zero included
constexpr int WRITER_NAME_MAX = 255;      // bytes of one name in a directory (NAME_MAX)
constexpr int WRITER_LINK_HOPS = 40;      // links followed before giving up, as the kernel does
constexpr int WRITER_RANDOM_LENGTH = 12;  // unpredictable characters in a temporary name
constexpr int WRITER_TEMPORARY_TRIES = 100;  // names tried before a full directory gives up
static const char WRITER_TEMPORARY_SUFFIX[] = ".tmp";  // never part of a file name made here
static const char WRITER_RANDOM_CHARACTERS[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The file a save replaces: where the last of a path's links leads.
struct WriterTarget {
  char directory[WRITER_PATH_SIZE];  // "." for a bare name
  char name[WRITER_PATH_SIZE];       // the last component, never empty
  mode_t mode;                       // permission bits the new file gets
};

// Follows path through every symbolic link it ends in (a link's relative contents name a file
// beside the link) and splits the end into directory and name. The end may not exist, as when
// a link dangles: then the file is new. Fails, errno set, on a loop, an overlong name, or an end
// that is there but no regular file: a directory or a device is never replaced by a model.
static int writer_resolve(const char* path, WriterTarget* target) {
  char current[WRITER_PATH_SIZE];
  if (std::snprintf(current, sizeof current, "%s", path) >= (int)sizeof current) {
    errno = ENAMETOOLONG;
    return -1;
  }
  struct stat status;
  int exists = 0;
  for (int hops = 0;; hops++) {
    if (lstat(current, &status) != 0) {
      if (errno != ENOENT) return -1;
      break;
    }
    if (!S_ISLNK(status.st_mode)) {
      if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return -1;
      }
      exists = 1;
      break;
    }
    if (hops == WRITER_LINK_HOPS) {
      errno = ELOOP;
      return -1;
    }
    char contents[WRITER_PATH_SIZE];
    const ssize_t length = readlink(current, contents, sizeof contents - 1);
    if (length < 0) return -1;
    if (length == (ssize_t)sizeof contents - 1) {  // may have been cut: never follow half a name
      errno = ENAMETOOLONG;
      return -1;
    }
    contents[length] = '\0';
    const char* slash = std::strrchr(current, '/');
    const int kept = contents[0] == '/' || !slash ? 0 : (int)(slash - current) + 1;
    char next[WRITER_PATH_SIZE];
    if (std::snprintf(next, sizeof next, "%.*s%s", kept, current, contents) >= (int)sizeof next) {
      errno = ENAMETOOLONG;
      return -1;
    }
    std::memcpy(current, next, sizeof current);
  }
  const char* slash = std::strrchr(current, '/');
  const char* name = slash ? slash + 1 : current;
  if (name[0] == '\0') {
    errno = current[0] == '\0' ? ENOENT : EISDIR;  // "" or a path ending in "/"
    return -1;
  }
  std::snprintf(target->name, sizeof target->name, "%s", name);
  if (!slash) {
    std::strcpy(target->directory, ".");
  } else {
    const int length = slash == current ? 1 : (int)(slash - current);  // "/name" keeps its "/"
    std::snprintf(target->directory, sizeof target->directory, "%.*s", length, current);
  }
  if (exists) {
    // Set-id bits are not carried over: a model file has no business being run.
    target->mode = status.st_mode & 0777;
  } else {
    // What fopen() gives a new file. Reading the mask means setting it: put straight back,
    // before any other thread could create a file under the wrong one (none of ours does).
    const mode_t mask = umask(0);
    umask(mask);
    target->mode = 0666 & ~mask;
  }
  return 0;
}

// Fills out with WRITER_RANDOM_LENGTH characters nobody can guess in advance.
static void writer_random_characters(char* out) {
  unsigned char bytes[WRITER_RANDOM_LENGTH];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != (ssize_t)sizeof bytes) {
    // No entropy yet (early boot): the clock still differs per try, and O_EXCL keeps the
    // create safe whatever name comes out.
    static unsigned counter = 0;
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = (unsigned long long)now.tv_nsec ^
                             ((unsigned long long)now.tv_sec << 30) ^
                             ((unsigned long long)getpid() << 16) ^ ++counter;
    for (unsigned char& byte : bytes) {
      mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = (unsigned char)(mix >> 56);
    }
  }
  const int choices = (int)sizeof WRITER_RANDOM_CHARACTERS - 1;
  for (int i = 0; i < WRITER_RANDOM_LENGTH; i++)
    out[i] = WRITER_RANDOM_CHARACTERS[bytes[i] % choices];
}

// Creates a new empty file, mode 0600, beside name in directory under a name nobody could plant
// in advance; its name goes into temporary (WRITER_NAME_MAX + 1 bytes). A name that is taken,
// even by a link, is never opened: another name is tried. Returns the descriptor, or -1.
static int writer_create_temporary(int directory, const char* name, char* temporary) {
  const int room =
      WRITER_NAME_MAX - 1 - WRITER_RANDOM_LENGTH - (int)(sizeof WRITER_TEMPORARY_SUFFIX - 1);
  const int kept = (int)strnlen(name, room);  // a long name is cut so that its temporary fits
  for (int tries = 0; tries < WRITER_TEMPORARY_TRIES; tries++) {
    char random[WRITER_RANDOM_LENGTH + 1];
    writer_random_characters(random);
    random[WRITER_RANDOM_LENGTH] = '\0';
    std::snprintf(temporary, WRITER_NAME_MAX + 1, "%.*s.%s%s", kept, name, random,
                  WRITER_TEMPORARY_SUFFIX);
    const int descriptor =
        openat(directory, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
void model_file_name_of(const char* model_name, char* out) {
  int length = 0;
  out[length++] = '_';
  // Only letters, digits, "-" and "_" pass, so no name can leave the working directory.
  for (int i = 0; i < MODEL_NAME_SIZE && model_name[i] != '\0' && length < WRITER_NAME_LENGTH;
       i++) {
    if (length == WRITER_DOT_AT) out[length++] = '.';
    if (writer_keeps(model_name[i])) out[length++] = model_name[i];
  }
  out[length] = '\0';
}

int save_model_file_as(int model_number, char* file_name) {
  if (file_name) file_name[0] = '\0';
  const Model* model = model_get(model_number);
  if (!model) return -1;
  char name[MODEL_SAVE_NAME_SIZE];
  model_file_name_of(model->name, name);
  if (file_name) std::memcpy(file_name, name, sizeof name);
  return save_model_file_to(model_number, name);
}

int save_model_file_to(int model_number, const char* path) {
  const Model* model = model_get(model_number);
  if (!model || !path) {
    errno = EINVAL;
    return -1;
  }
  WriterTarget target;
  if (writer_resolve(path, &target) != 0) return -1;
  // The directory is opened once and every later step names files relative to it, so the
  // temporary file, the rename and the sync all happen in the same directory.
  int can_sync = 1;
  int directory = open(target.directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0 && errno == EACCES) {
    // A directory one may write but not list still takes the save, only unsynced.
    directory = open(target.directory, O_PATH | O_DIRECTORY | O_CLOEXEC);
    can_sync = 0;
  }
  if (directory < 0) return -1;
  char temporary[WRITER_NAME_MAX + 1];
  const int descriptor = writer_create_temporary(directory, target.name, temporary);
  if (descriptor < 0) {
    const int error = errno;
    close(directory);
    errno = error;
    return -1;
  }
  int error = 0;
  FILE* file = fdopen(descriptor, "wb");
  if (!file) {
    error = errno;
    close(descriptor);
  } else {
    // A write past the file size limit (ulimit -f) raises SIGXFSZ, which would end the program
    // with the temporary file half written: ignored while writing, the write fails instead.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    errno = 0;  // a stream may fail without setting it; then EIO stands for the cause
    if (writer_put_model(file, model) != 0 || std::fflush(file) != 0 || std::ferror(file))
      error = errno ? errno : EIO;
    // The bits are set before the sync, so that they reach the disk with the contents.
    if (!error && fchmod(descriptor, target.mode) != 0) error = errno;
    if (!error && fsync(descriptor) != 0) error = errno;
    if (std::fclose(file) != 0 && !error) error = errno;
    sigaction(SIGXFSZ, &previous, nullptr);
  }
  if (!error && renameat(directory, temporary, directory, target.name) != 0) error = errno;
  if (error) {
    unlinkat(directory, temporary, 0);
  } else if (can_sync) {
    // Without it a power cut may lose the rename's directory entry, and with it the file.
    // A sync that fails after the rename cannot bring the earlier file back: the save stands.
    fsync(directory);
  }
  close(directory);
  errno = error;
  return error ? -1 : 0;
}
