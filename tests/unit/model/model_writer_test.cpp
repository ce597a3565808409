// The model file writer: file names, the exact lines, agreement with the reader, saves that
// fail without touching the file they would have replaced, and what a save does to the links,
// planted names and permission bits it finds.

#include <dirent.h>        // Required for: listing what a save left behind
#include <sys/resource.h>  // Required for: setrlimit(), the file-size limit that makes a write fail
#include <sys/stat.h>      // Required for: mkdir(), lstat(), chmod(), umask()
#include <unistd.h>        // Required for: symlink(), readlink()

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "model/model_file.h"
#include "model_test_support.h"

namespace {

class ModelWriterTest : public ModelFileTest {};

std::string file_name_of(const char* model_name) {
  char out[MODEL_SAVE_NAME_SIZE];
  model_file_name_of(model_name, out);
  return out;
}

// Everything the working directory holds, sorted, one name after another.
std::string directory_listing() {
  std::string names;
  DIR* dir = opendir(".");
  if (!dir) return "<none>";
  std::vector<std::string> all;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
      all.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(all.begin(), all.end());
  for (const std::string& n : all) names += n + " ";
  return names;
}

TEST(ModelFileName, FollowsTheNamingRules) {
  const struct {
    const char* model_name;
    const char* file_name;
  } cases[] = {
      {"Test model 2", "_Testmod.el2"},
      {"Mk-2 fighter", "_Mk-2fig.hte"},
      {"0123456789abcdef", "_0123456.789"},
      {"a.b.c", "_abc"},
      {"Abcdefg", "_Abcdefg"},
      {"Abcdefg ", "_Abcdefg."},
      {"", "_"},
      {"../../etc/passwd", "_etcpass.wd"},
      {"under_score", "_under_s.cor"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_name_of(c.model_name), c.file_name) << c.model_name;

  // A full name field has no terminating zero: the 33rd byte must never be read.
  char full[MODEL_NAME_SIZE + 8];
  std::memset(full, '.', sizeof full);
  std::memcpy(full + MODEL_NAME_SIZE - 3, "abc", 3);
  std::memcpy(full + MODEL_NAME_SIZE, "XYZ", 4);
  EXPECT_EQ(file_name_of(full), "_abc");
}

TEST_F(ModelWriterTest, WritesModel5AsItsTenLines) {
  char name[MODEL_SAVE_NAME_SIZE];
  ASSERT_EQ(save_model_file_as(5, name), 0);
  const Model* model = model_get(5);
  EXPECT_EQ(std::string(name), file_name_of(model->name));
  const std::string expected = "Name:" + std::string(model->name) + "\r\n" +
                               "point   1:-7,0,36\r\n"
                               "point   2:-7,-14,-12\r\n"
                               "point   3:-7,14,-12\r\n"
                               "point   4:21,0,0\r\n"
                               "====\r\n"
                               "polyg   1:RED,4,2,3\r\n"
                               "polyg   2:DARK_RED,1,4,3\r\n"
                               "polyg   3:RED_3,1,2,4\r\n"
                               "polyg   4:RED_4,1,3,2\r\n";
  EXPECT_EQ(read_text(name), expected);
  EXPECT_EQ(directory_listing(), std::string(name) + " ");
}

// What the reader gives back is what was written, empty polygons left out.
TEST_F(ModelWriterTest, EveryBuiltInModelReadsBackAsItWasWritten) {
  for (int number = 1; number <= MODEL_BUILTIN_COUNT; number++) {
    SCOPED_TRACE(number);
    restore_model_1();
    const Model* written = model_get(number);
    Model without_empty = *written;
    ModelPolygon polygons[MODEL_LOADED_CAPACITY];
    without_empty.polygon_count = 0;
    for (int j = 0; j < written->polygon_count; j++) {
      if (written->polygons[j].corners[0] != 0)
        polygons[without_empty.polygon_count++] = written->polygons[j];
    }
    without_empty.polygons = polygons;
    const std::string expected = describe_model(&without_empty);
    char name_field[MODEL_NAME_SIZE];
    std::memcpy(name_field, written->name, MODEL_NAME_SIZE);

    char name[MODEL_SAVE_NAME_SIZE];
    ASSERT_EQ(save_model_file_as(number, name), 0);
    load_model_file(name);
    EXPECT_EQ(describe_model(model_get(1)), expected);
    EXPECT_EQ(std::memcmp(model_get(1)->name, name_field, MODEL_NAME_SIZE), 0);
  }
}

// Every palette index is written as text the reader turns back into that index; unnamed ones
// as their number. Empty polygons give no line but keep their number.
TEST_F(ModelWriterTest, EveryColourSurvivesTheRoundTrip) {
  Model* model = model_get(1);
  std::memset(model->name, 0, MODEL_NAME_SIZE);
  std::strcpy(model->name, "colours");
  model->point_count = 4;
  model->points[1] = {1, 0, 0};
  model->points[2] = {0, 1, 0};
  model->points[3] = {0, 0, 1};
  model->polygon_count = 259;
  model->polygons[0] = ModelPolygon{0, {}};
  for (int colour = 0; colour < 256; colour++)
    model->polygons[1 + colour] = ModelPolygon{colour, {1, 2, 3}};
  model->polygons[257] = ModelPolygon{300, {3, 1}};  // no palette index: written as white
  model->polygons[258] = ModelPolygon{-1, {2, 1}};

  ASSERT_EQ(save_model_file_as(1, nullptr), 0);
  const std::string text = read_text("_colours");
  EXPECT_NE(text.find("====\r\npolyg   2:BLACK,1,2,3\r\npolyg   3:RED_3,1,2,3\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\npolyg   5:3,1,2,3\r\n"), std::string::npos);
  EXPECT_NE(
      text.find("\r\npolyg 257:WHITE,1,2,3\r\npolyg 258:WHITE,3,1\r\npolyg 259:WHITE,2,1\r\n"),
      std::string::npos);

  load_model_file("_colours");
  ASSERT_EQ(model->polygon_count, 258);
  for (int colour = 0; colour < 256; colour++) EXPECT_EQ(model->polygons[colour].colour, colour);
  EXPECT_EQ(model->polygons[256].colour, 255);
  EXPECT_EQ(model->polygons[257].colour, 255);
}

// A name of 32 characters fills the field with no zero: the next field is never written.
TEST_F(ModelWriterTest, WritesAFullNameAndNothingAfterIt) {
  Model* model = model_get(1);
  std::memset(model->name, 'N', MODEL_NAME_SIZE);
  model->attributes[0] = 0x41414141;
  ASSERT_EQ(save_model_file_as(1, nullptr), 0);
  const std::string text = read_text("_NNNNNNN.NNN");
  EXPECT_EQ(text.substr(0, 5 + 32 + 2), "Name:" + std::string(32, 'N') + "\r\n");
}

TEST_F(ModelWriterTest, SaveModelFileAsWritesTheNumberedModelAndNoneOutsideTheTable) {
  char written[MODEL_SAVE_NAME_SIZE];
  ASSERT_EQ(save_model_file_as(5, written), 0);
  EXPECT_EQ(written, file_name_of(model_get(5)->name));
  EXPECT_EQ(read_text(written).substr(0, 5 + std::strlen(model_get(5)->name)),
            std::string("Name:") + model_get(5)->name);
  EXPECT_EQ(save_model_file_as(0, nullptr), -1);
  EXPECT_EQ(save_model_file_as(33, nullptr), -1);
}

// A save replaces the old file, and one that cannot complete leaves it byte for byte.
TEST_F(ModelWriterTest, AFailedSaveLeavesTheOldFileAsItWas) {
  Model* model = model_get(1);
  std::memset(model->name, 0, MODEL_NAME_SIZE);
  std::strcpy(model->name, "keep");
  ASSERT_EQ(save_model_file_as(1, nullptr), 0);
  const std::string first = read_text("_keep");
  model->points[1].x += 1000;
  ASSERT_EQ(save_model_file_as(1, nullptr), 0);
  const std::string second = read_text("_keep");
  ASSERT_NE(second, first);
  EXPECT_EQ(directory_listing(), "_keep ");

  // A write error half way: the process may not write past 16 bytes of any file.
  model->points[1].x += 1000;
  rlimit saved_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  void (*saved_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved_limit;
  tiny.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const int status = save_model_file_as(1, nullptr);
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  std::signal(SIGXFSZ, saved_handler);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(read_text("_keep"), second);
  EXPECT_EQ(directory_listing(), "_keep ");

  // The final name taken by a directory: the rename fails, the temporary file goes.
  std::strcpy(model->name, "dir");
  ASSERT_EQ(mkdir("_dir", 0755), 0);
  EXPECT_EQ(save_model_file_as(1, nullptr), -1);
  EXPECT_EQ(directory_listing(), "_dir _keep ");
}

// ----------------------------------------------------------------------------------------
// What a save finds where it writes
// ----------------------------------------------------------------------------------------
// One thing in the scratch directory: a link (to link), else a file (text, mode), else a
// directory. A link starting "$" is absolute: "$" stands for the scratch directory.
struct Entry {
  const char* path;
  const char* link;
  const char* text;
  int mode;
};

struct ReplaceCase {
  const char* label;
  std::vector<Entry> before;
  const char* path;   // saved to
  int umask;          // of the process while saving
  int error;          // 0: the save succeeds; else the errno it fails with
  const char* after;  // the scratch tree afterwards; "<model>" is the file the model makes
};

std::ostream& operator<<(std::ostream& os, const ReplaceCase& c) { return os << c.label; }

class ModelWriterReplace : public ModelFileTest, public ::testing::WithParamInterface<ReplaceCase> {
 protected:
  // The tree below relative, sorted: "path -> link", "path/" or "path mode text", "; " apart.
  std::string tree(const std::string& relative, const std::string& model) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(relative.empty() ? "." : relative.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
          names.push_back(relative + entry->d_name);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
      struct stat status;
      lstat(name.c_str(), &status);
      if (S_ISLNK(status.st_mode)) {
        char link[4096] = {};
        readlink(name.c_str(), link, sizeof link - 1);
        std::string shown = link;
        if (shown.compare(0, directory.size(), directory) == 0)
          shown = "$" + shown.substr(directory.size());
        text += name + " -> " + shown + "; ";
      } else if (S_ISDIR(status.st_mode)) {
        text += name + "/; " + tree(name + "/", model);
      } else {
        const std::string contents = read_text(name);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", (unsigned)(status.st_mode & 07777));
        text += name + " " + mode + " " + (contents == model ? "<model>" : contents) + "; ";
      }
    }
    return text;
  }
};

const ReplaceCase REPLACE_CASES[] = {
    {"NewFileTakesTheUmask", {}, "model", 027, 0, "model 640 <model>; "},
    // Anyone who may write to the directory can plant the name the writer used to take.
    {"PlantedLinkAtTheOldTemporaryName",
     {{"elsewhere", nullptr, nullptr, 0},
      {"elsewhere/victim", nullptr, "victim", 0600},
      {"model", nullptr, "earlier", 0644},
      {"model.tmp", "$/elsewhere/victim", nullptr, 0}},
     "model",
     022,
     0,
     "elsewhere/; elsewhere/victim 600 victim; model 644 <model>; model.tmp -> "
     "$/elsewhere/victim; "},
    {"PlantedDanglingLinkAtTheOldTemporaryName",
     {{"elsewhere", nullptr, nullptr, 0}, {"model.tmp", "elsewhere/made", nullptr, 0}},
     "model",
     022,
     0,
     "elsewhere/; model 644 <model>; model.tmp -> elsewhere/made; "},
    {"PlantedDirectoryAtTheOldTemporaryName",
     {{"model", nullptr, "earlier", 0644}, {"model.tmp", nullptr, nullptr, 0}},
     "model",
     022,
     0,
     "model 644 <model>; model.tmp/; "},
    // A link to replace: the file it names takes the model, with its own bits; the link stays.
    {"LinkKeptItsFileReplaced",
     {{"elsewhere", nullptr, nullptr, 0},
      {"elsewhere/mine", nullptr, "mine", 0600},
      {"model", "$/elsewhere/mine", nullptr, 0}},
     "model",
     022,
     0,
     "elsewhere/; elsewhere/mine 600 <model>; model -> $/elsewhere/mine; "},
    {"DanglingLinkMakesItsFile",
     {{"elsewhere", nullptr, nullptr, 0}, {"model", "elsewhere/new", nullptr, 0}},
     "model",
     022,
     0,
     "elsewhere/; elsewhere/new 644 <model>; model -> elsewhere/new; "},
    // The second link's "mine" names a file beside that link, not in the working directory.
    {"ChainOfLinksEachRelativeToItsDirectory",
     {{"elsewhere", nullptr, nullptr, 0},
      {"elsewhere/hop", "mine", nullptr, 0},
      {"elsewhere/mine", nullptr, "mine", 0640},
      {"model", "elsewhere/hop", nullptr, 0}},
     "model",
     022,
     0,
     "elsewhere/; elsewhere/hop -> mine; elsewhere/mine 640 <model>; model -> elsewhere/hop; "},
    {"PathThroughALinkedDirectory",
     {{"elsewhere", nullptr, nullptr, 0},
      {"in", "elsewhere", nullptr, 0},
      {"elsewhere/model", "../elsewhere/mine", nullptr, 0}},
     "in/model",
     022,
     0,
     "elsewhere/; elsewhere/mine 644 <model>; elsewhere/model -> ../elsewhere/mine; "
     "in -> elsewhere; "},
    // The replaced file's bits win over the umask; set-id bits are never carried over.
    {"Mode600Kept", {{"model", nullptr, "earlier", 0600}}, "model", 022, 0, "model 600 <model>; "},
    {"GroupWriteKeptThoughTheUmaskDropsIt",
     {{"model", nullptr, "earlier", 0664}},
     "model",
     022,
     0,
     "model 664 <model>; "},
    {"SetUserIdDropped",
     {{"model", nullptr, "earlier", 04755}},
     "model",
     022,
     0,
     "model 755 <model>; "},
    // Saves that cannot be made: nothing changes and nothing is left.
    {"LinkLoop",
     {{"model", "other", nullptr, 0}, {"other", "model", nullptr, 0}},
     "model",
     022,
     ELOOP,
     "model -> other; other -> model; "},
    {"LinkToADevice",
     {{"model", "/dev/null", nullptr, 0}},
     "model",
     022,
     EINVAL,
     "model -> /dev/null; "},
    {"LinkToADirectory",
     {{"elsewhere", nullptr, nullptr, 0}, {"model", "elsewhere", nullptr, 0}},
     "model",
     022,
     EISDIR,
     "elsewhere/; model -> elsewhere; "},
    {"DanglingLinkIntoNoDirectory",
     {{"model", "missing/new", nullptr, 0}},
     "model",
     022,
     ENOENT,
     "model -> missing/new; "},
    {"PathEndingInASlash", {}, "model/", 022, EISDIR, ""},
};

TEST_P(ModelWriterReplace, LeavesTheTreeAsExpected) {
  const ReplaceCase& c = GetParam();
  ASSERT_EQ(save_model_file_to(5, "reference"), 0);
  const std::string model = read_text("reference");
  ASSERT_EQ(std::remove("reference"), 0);
  for (const Entry& entry : c.before) {
    if (entry.link) {
      const std::string link =
          entry.link[0] == '$' ? directory + (entry.link + 1) : std::string(entry.link);
      ASSERT_EQ(symlink(link.c_str(), entry.path), 0) << entry.path;
    } else if (entry.text) {
      write_text(entry.path, entry.text);
      ASSERT_EQ(chmod(entry.path, entry.mode), 0) << entry.path;
    } else {
      ASSERT_EQ(mkdir(entry.path, 0755), 0) << entry.path;
    }
  }
  const mode_t saved_umask = umask(c.umask);
  errno = 0;
  const int status = save_model_file_to(5, c.path);
  const int error = errno;
  umask(saved_umask);
  EXPECT_EQ(status, c.error ? -1 : 0);
  EXPECT_EQ(status == 0 ? 0 : error, c.error) << std::strerror(error);
  EXPECT_EQ(tree("", model), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelWriterReplace, ::testing::ValuesIn(REPLACE_CASES),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
