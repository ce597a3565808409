// What the sniff calls a file and why it refuses one, and files that are meant to hurt: no
// regular file, cut files, the inputs the import library hangs or aborts on.

#include <gtest/gtest.h>
#include <sys/stat.h>  // Required for: mkfifo
#include <unistd.h>    // Required for: unlink, truncate

#include <assimp/Importer.hpp>  // Required for: GetExtensionList, the library's own list
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "import.h"
#include "import_read_local.h"  // Required for: import_library_ending
#include "import_test_support.h"

namespace {

const ImportOptions kDefault = {IMPORT_UP_FORMAT, 0, 0};
const std::vector<Triangle3> kL = l_prism();

struct SniffCase {
  const char* file;
  std::string bytes;
  int kind;
  const char* text;  // the format in words, or the reason for IMPORT_KIND_NONE
};

std::ostream& operator<<(std::ostream& os, const SniffCase& c) { return os << c.file; }

class ImportSniffTable : public ::testing::TestWithParam<SniffCase> {};

// By content first: most files here carry an ending that says something else.
TEST_P(ImportSniffTable, NamesTheFormatOrSaysWhyNot) {
  const SniffCase& c = GetParam();
  const std::string dir = scratch_directory("import_sniff");
  const std::string path = dir + "/" + c.file;
  write_bytes(path, c.bytes);
  char format[IMPORT_FORMAT_SIZE], why[IMPORT_WHY_SIZE];
  const int kind = import_sniff(path.c_str(), format, why);
  EXPECT_EQ(kind, c.kind);
  EXPECT_STREQ(kind == IMPORT_KIND_NONE ? why : format, c.text);
}

const std::string kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ImportSniffTable,
    ::testing::Values(
        SniffCase{"own.obj", "// a comment\nName: cube\npoint 1:1,2,3\n", IMPORT_KIND_OWN,
                  "the viewer's own syntax"},
        SniffCase{"export.txt", "Ambient light color: Red=0.3\n\nNamed object: \"Box\"\n",
                  IMPORT_KIND_ASC, "3D Studio ASCII export"},
        SniffCase{"mesh.txt", "# exported\n" + kTriangleObj, IMPORT_KIND_LIBRARY, "Wavefront OBJ"},
        SniffCase{"part.dat", stl_binary_of(kL, same), IMPORT_KIND_LIBRARY, "STL binary"},
        SniffCase{"part.txt", "solid part\n facet normal 0 0 1\n", IMPORT_KIND_LIBRARY,
                  "STL ASCII"},
        SniffCase{"scene.bin", std::string("glTF\x02\0\0\0\x14\0\0\0", 12), IMPORT_KIND_LIBRARY,
                  "glTF 2.0 binary"},
        SniffCase{"scene.json", " {\"asset\": {\"version\": \"2.0\"}}", IMPORT_KIND_LIBRARY,
                  "glTF 2.0"},
        SniffCase{"scan.txt", "ply\nformat ascii 1.0\n", IMPORT_KIND_LIBRARY, "Stanford PLY"},
        SniffCase{"shape.txt", "OFF\n3 1 0\n", IMPORT_KIND_LIBRARY, "OFF"},
        SniffCase{"box.dat", three_ds(), IMPORT_KIND_LIBRARY, "3D Studio"},
        SniffCase{"box.xml", "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">",
                  IMPORT_KIND_LIBRARY, "COLLADA"},
        SniffCase{"box.txt", "*3DSMAX_ASCIIEXPORT\t200\n", IMPORT_KIND_LIBRARY, "ASE"},
        SniffCase{"ship.bin", std::string("IDP2\x08\0\0\0", 8), IMPORT_KIND_LIBRARY, "MD2"},
        SniffCase{"ball.nff", "sphere 0 0 0 1\n", IMPORT_KIND_LIBRARY,
                  "nff (by the name's ending)"},
        SniffCase{"empty.obj", "", IMPORT_KIND_NONE, "an empty file"},
        SniffCase{"photo.obj", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", IMPORT_KIND_NONE,
                  "a PNG image, not a model"},
        SniffCase{"photo.stl", "\xFF\xD8\xFF\xE0\0\x10JFIF", IMPORT_KIND_NONE,
                  "a JPEG image, not a model"},
        SniffCase{"models.obj", std::string("PK\x03\x04\x14\0\0\0", 8), IMPORT_KIND_NONE,
                  "a ZIP archive: unpack it and name the model inside"},
        SniffCase{"manual.obj", "%PDF-1.4\n", IMPORT_KIND_NONE, "a PDF document, not a model"},
        SniffCase{"noise.obj", std::string("\x01\x02\x03\0\xfe\xfd\x10\x11", 8), IMPORT_KIND_NONE,
                  "binary data of no known model format"},
        SniffCase{"notes.obj", "Shopping list:\neggs\nmilk\n", IMPORT_KIND_NONE,
                  "text of no known model syntax"},
        SniffCase{"page.obj", "<html><body>not here</body></html>\n", IMPORT_KIND_NONE,
                  "XML of no known model format"}),
    [](const ::testing::TestParamInfo<SniffCase>& info) {
      std::string name = info.param.file;
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

// Files that are no regular file, none at all or beyond the size cap are refused in one line
// and at once: the FIFO has no writer, so any read of it would wait for ever.
TEST(ImportGuard, NoRegularFileOrTooLargeIsRefusedWithoutWaiting) {
  const std::string dir = scratch_directory("import_guard");
  const std::string fifo = dir + "/pipe.obj";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {{fifo, "not a regular file"},
               {dir, "not a regular file"},
               {dir + "/missing.obj", "cannot be opened: No such file or directory"}};
  for (const Case& c : cases) {
    char format[IMPORT_FORMAT_SIZE], why[IMPORT_WHY_SIZE];
    EXPECT_EQ(import_sniff(c.path.c_str(), format, why), IMPORT_KIND_NONE) << c.path;
    EXPECT_STREQ(why, c.why);
    ImportMesh mesh;
    EXPECT_EQ(import_read(c.path.c_str(), &kDefault, &mesh, why), -1) << c.path;
    EXPECT_STREQ(why, c.why);
  }
  // Beyond the size cap (a sparse file: no disk is filled).
  const std::string huge = dir + "/huge.stl";
  write_bytes(huge, "solid huge\n facet normal 0 0 1\n");
  ASSERT_EQ(truncate(huge.c_str(), (off_t{512} << 20) + 1), 0);
  char format[IMPORT_FORMAT_SIZE];
  char reason[IMPORT_WHY_SIZE];
  EXPECT_EQ(import_sniff(huge.c_str(), format, reason), IMPORT_KIND_NONE);
  EXPECT_STREQ(reason, "larger than 512 MiB");
  ImportMesh big;
  EXPECT_EQ(import_read(huge.c_str(), &kDefault, &big, reason), -1);
  EXPECT_STREQ(reason, "larger than 512 MiB");
  unlink(huge.c_str());
  // A model that names the FIFO as its material library still reads, without the library.
  write_bytes(dir + "/lure.obj", "mtllib pipe.obj\nusemtl Red\n" + kTriangleObj);
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  ASSERT_EQ(import_read((dir + "/lure.obj").c_str(), &kDefault, &mesh, why), 0) << why;
  EXPECT_EQ(mesh.triangles.size(), 1u);
  unlink(fifo.c_str());
}

// Every cut of each fixture, and the same bytes with a wrong hint, read to a status: under
// the sanitisers a fault shows here, and a cut PLY trips a check inside the import library
// that would abort the test. A reason is one line.
TEST(ImportHostile, CutFilesGiveAStatus) {
  const std::string sources[][2] = {
      {textured_gltf(), "a.gltf"},    {stl_binary_of(kL, z_up), "a.stl"},
      {collada_z_up_of(kL), "a.dae"}, {three_ds(), "a.3ds"},
      {obj_of(kL), "a.obj"},          {ply_of(kL), "a.ply"}};
  const std::string asc = read_bytes(import_fixture("two_objects.asc"));
  ImportMesh mesh;
  char why[IMPORT_WHY_SIZE];
  int read = 0;
  auto attempt = [&](const std::string& bytes, size_t size, const char* hint) {
    const int status = import_read_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          size, hint, &kDefault, &mesh, why);
    ASSERT_TRUE(status == 0 || status == -1);
    if (status == 0) {
      read++;
      ASSERT_FALSE(mesh.triangles.empty());
    } else {
      ASSERT_NE(why[0], '\0') << hint << " cut at " << size;
      ASSERT_EQ(std::strchr(why, '\n'), nullptr) << why;
    }
  };
  for (const auto& source : sources) {
    const std::string& bytes = source[0];
    const size_t step = bytes.size() / 97 + 1;
    for (size_t size = 0; size <= bytes.size(); size += step) {
      attempt(bytes, size, source[1].c_str());
      attempt(bytes, size, "a.ply");
    }
    attempt(bytes, bytes.size(), source[1].c_str());
  }
  for (size_t size = 0; size <= asc.size(); size += 7) attempt(asc, size, "a.asc");
  EXPECT_GT(read, 20);  // the whole files read, and many cuts of the line-based ones
}

// Files the import library hangs on, or spends half a minute and gigabytes on, are refused
// before it sees them; a sound file of the same formats still reads.
TEST(ImportHostile, LibraryTrapsRefusedFirst) {
  const std::string header =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
      "property float y\nproperty float z\nelement face 1\n"
      "property list uchar int vertex_indices\n";
  const std::string body = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  const struct {
    std::string bytes;
    const char* hint;
    const char* why;  // nullptr: reads
  } cases[] = {
      {header + "end_header\n" + body, "a.ply", nullptr},
      {header, "a.ply", "Stanford PLY: its header has no end_header line"},
      {header + "end_headerxyz\n" + body, "a.ply",
       "Stanford PLY: its header has no end_header line"},
      {"ply\nformat ascii 1.0\nelement vertex 4000000000\nproperty float x\nend_header\n0\n",
       "a.ply", "Stanford PLY: it counts more elements than its size can hold"},
      {"OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "a.off", nullptr},
      {"OFF\n3 199999999 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "a.off",
       "OFF: it counts more elements than its size can hold"},
  };
  for (const auto& c : cases) {
    ImportMesh mesh;
    char why[IMPORT_WHY_SIZE];
    const int status = import_read_memory(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                          c.bytes.size(), c.hint, &kDefault, &mesh, why);
    if (c.why) {
      EXPECT_EQ(status, -1) << c.bytes;
      EXPECT_STREQ(why, c.why);
    } else {
      EXPECT_EQ(status, 0) << why;
      EXPECT_EQ(mesh.triangles.size(), 1u);
    }
  }
}

}  // namespace

// The sniff knows the library's endings by a table of its own, so that korvane_model need not
// load the library: a newer library with other readers must show here.
TEST(ImportSniffEndings, TheTableIsTheLibrarysList) {
  std::string list;
  Assimp::Importer().GetExtensionList(list);  // "*.3d;*.3ds;..."
  int listed = 0;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(';', at);
    if (end == std::string::npos) end = list.size();
    std::string ending = list.substr(at, end - at);
    if (ending.rfind("*.", 0) == 0) ending = ending.substr(2);
    // "mesh.xml" is picked by its last ending, as the sniff sees a name.
    const size_t dot = ending.rfind('.');
    if (dot != std::string::npos) ending = ending.substr(dot + 1);
    EXPECT_EQ(import_library_ending(ending.c_str()), 1) << ending;
    ++listed;
    at = end + 1;
  }
  EXPECT_GT(listed, 60);
  EXPECT_EQ(import_library_ending("txt"), 0);
  EXPECT_EQ(import_library_ending("png"), 0);
}
