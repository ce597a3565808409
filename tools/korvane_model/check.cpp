// korvane_model check: every line the reader ignores or changes, as FILE:LINE: and why, with
// hints for the usual export mistakes; then the faces that will look wrong; then a verdict.

#include <algorithm>  // Required for: std::stable_sort, std::sort
#include <cctype>     // Required for: isdigit
#include <cerrno>
#include <cmath>  // Required for: std::sqrt, std::fabs
#include <cstdio>
#include <cstring>

#include "companion.h"
#include "model/model_file.h"  // Required for: model_file_diagnostic

static const char CHECK_USAGE[] =
    "Usage: korvane_model check FILE\n"
    "       korvane_model check --builtin N\n"
    "\n"
    "Reads FILE as the viewer does and reports, as FILE:LINE: and why, every line the\n"
    "reader ignores or changes, with a hint where a known mistake is the cause (a decimal\n"
    "comma, a header in the wrong case). Then the faces that will look wrong: degenerate\n"
    "faces, neighbouring faces wound against each other, faces of 4 or more corners that\n"
    "are not flat. The last line is the verdict: the model the viewer would load, or none.\n"
    "The first line names the format seen in the file's content. A file of another program\n"
    "(OBJ, STL, glTF ...) is imported as the viewer imports it, and its counts are given\n"
    "before and after fitting; a file that nothing reads gets one line that says why.\n"
    "Points and polygons are numbered as the viewer's read-outs number them.\n"
    "\n"
    "  error    the viewer drops or changes what the file says, or loads no model\n"
    "  warning  the model loads but will not look as meant\n"
    "  note     a line skipped as expected (the headings of a 3D Studio export)\n"
    "\n"
    "Exit status: 0 when the viewer loads a model and nothing is an error, 1 otherwise.\n"
    "\n"
    "  --builtin N   only the face findings of built-in model N (1 to 32)\n";

constexpr int CHECK_CAPACITY = 4096;  // findings kept from one file; the rest are counted
constexpr int CHECK_WHY_SIZE = 96;    // bytes of a reason kept
constexpr int CHECK_TEXT_SIZE = 128;  // bytes of a line's text kept for the hints
constexpr int CHECK_HINT_SIZE = 160;  // bytes of a hint
constexpr int CHECK_EDGE_CAPACITY = MODEL_LOADED_CAPACITY * MODEL_MAX_CORNERS;
constexpr double CHECK_FLAT_SLACK = 1.0;   // units off the plane that integer points allow
constexpr double CHECK_FLAT_SHARE = 0.02;  // and this share of the face's size

enum CheckSeverity { CHECK_NOTE, CHECK_WARNING, CHECK_ERROR };
static const char* const check_severity_names[] = {"note", "warning", "error"};

enum CheckHint { CHECK_NO_HINT, CHECK_HINT_COMMA, CHECK_HINT_SPELLING, CHECK_HINT_ALONE };

struct CheckFinding {
  int line;
  int severity;
  int hint;
  char why[CHECK_WHY_SIZE];
  char text[CHECK_TEXT_SIZE];  // the start of the line, for the hints
  char hint_text[CHECK_HINT_SIZE];
};

static CheckFinding check_findings[CHECK_CAPACITY];
static int check_count = 0;
static int check_dropped = 0;           // findings beyond the table
static int check_tally[3] = {0, 0, 0};  // findings by severity
struct CheckEdge {
  int from, to;  // point numbers, in the polygon's order
  int polygon;   // index from 0
};
static CheckEdge check_edges[CHECK_EDGE_CAPACITY];

// The hook both readers call.
static void check_collect(void*, int line_number, const char* why) {
  if (check_count == CHECK_CAPACITY) {
    check_dropped++;
    return;
  }
  CheckFinding& finding = check_findings[check_count++];
  finding = CheckFinding{};
  finding.line = line_number;
  std::snprintf(finding.why, sizeof finding.why, "%s", why);
}

// The text of each finding's line, in one pass over the file (findings sorted by line). The
// reader numbers lines by their line ends, and so does this.
static void check_fetch_texts(const char* path) {
  FILE* file = std::fopen(path, "r");
  if (!file) return;
  char buffer[CHECK_TEXT_SIZE];
  int line = 1;
  int at_start = 1;
  int next = 0;
  while (next < check_count && std::fgets(buffer, sizeof buffer, file)) {
    const int ended = std::strchr(buffer, '\n') != nullptr;
    if (at_start) {
      buffer[std::strcspn(buffer, "\r\n")] = '\0';
      while (next < check_count && check_findings[next].line < line) next++;
      while (next < check_count && check_findings[next].line == line) {
        std::memcpy(check_findings[next++].text, buffer, sizeof buffer);
      }
    }
    at_start = ended;
    if (ended) line++;
  }
  std::fclose(file);
}

static int check_starts(const char* text, const char* start) {
  return std::strncmp(text, start, std::strlen(start)) == 0;
}

// How much a reason weighs. The reasons are the readers' words: a reason not listed here is
// an error, so a reworded reason errs on the safe side.
static int check_severity(const CheckFinding& f, int loaded, int export_file) {
  const char* why = f.why;
  // A 3D Studio export opens with lines of its own (the ambient light); the own syntax has
  // nothing before its "Name:" line but comments.
  if (check_starts(why, "no header line yet")) {
    return loaded && export_file ? CHECK_NOTE : CHECK_ERROR;
  }
  // A 3D Studio export carries headings among its vertices and faces; only a line that holds
  // a vertex's or a face's data is a loss.
  if (check_starts(why, "vertex line does not read"))
    return std::strstr(f.text, "X:") || std::strstr(f.text, "A:") ? CHECK_ERROR : CHECK_NOTE;
  if (check_starts(why, "face line does not read"))
    return std::strstr(f.text, "A:") ? CHECK_ERROR : CHECK_NOTE;
  if (check_starts(why, "material line without a colour number")) return CHECK_WARNING;
  if (check_starts(why, "first point at the origin")) return CHECK_NOTE;
  return CHECK_ERROR;
}

// A number with a decimal comma, such as 82,289154, in the line: where it starts, or null.
static const char* check_decimal_comma(const char* text) {
  for (const char* c = text; *c != '\0'; c++) {
    if (*c == ',' && c > text && isdigit((unsigned char)c[-1]) && isdigit((unsigned char)c[1])) {
      const char* start = c - 1;
      while (start > text && isdigit((unsigned char)start[-1])) start--;
      return start;
    }
  }
  return nullptr;
}

// The header lines; the last two must stand alone on their line.
static const char* const check_headers[] = {"Name:", "Named object:", "Face list:", "===="};
constexpr int CHECK_ALONE_FROM = 2;

static void check_give_hint(CheckFinding& f) {
  const char* text = f.text;
  while (*text == ' ') text++;
  for (int h = 0; h < 4; h++) {
    const char* header = check_headers[h];
    const size_t length = std::strlen(header);
    if (strncasecmp(text, header, length) != 0) continue;
    if (std::strncmp(text, header, length) != 0) {
      f.hint = CHECK_HINT_SPELLING;
      std::snprintf(f.hint_text, sizeof f.hint_text,
                    "the viewer knows this line only as \"%s\", letter for letter (here \"%.*s\")",
                    header, (int)length, text);
      return;
    }
    if (h >= CHECK_ALONE_FROM && (text != f.text || text[length] != '\0')) {
      f.hint = CHECK_HINT_ALONE;
      std::snprintf(f.hint_text, sizeof f.hint_text,
                    "\"%s\" must stand alone on its line, with nothing before or after it", header);
      return;
    }
  }
  // Only a 3D Studio vertex line has numbers with decimals; the own syntax parts its numbers
  // with commas.
  const char* axis = std::strstr(f.text, "X:");
  const char* comma = axis ? check_decimal_comma(axis) : nullptr;
  if (comma) {
    int length = 0;
    while (isdigit((unsigned char)comma[length]) || comma[length] == ',') length++;
    f.hint = CHECK_HINT_COMMA;
    std::snprintf(f.hint_text, sizeof f.hint_text,
                  "numbers take a decimal point, not a comma: \"%.*s\" is read as %.*s", length,
                  comma, (int)(std::strchr(comma, ',') - comma), comma);
  }
}

// Findings of the same reason, weight and hint that follow one another are told once, with
// the number of lines and the last of them.
static void check_print_findings(const char* path) {
  for (int i = 0; i < check_count;) {
    const CheckFinding& first = check_findings[i];
    int last = i;
    while (last + 1 < check_count && check_findings[last + 1].severity == first.severity &&
           check_findings[last + 1].hint == first.hint &&
           std::strcmp(check_findings[last + 1].why, first.why) == 0) {
      last++;
    }
    std::printf("%s:%d: %s: %s", path, first.line, check_severity_names[first.severity], first.why);
    if (last > i) {
      std::printf(" (and %d more line%s like it, to line %d)", last - i, last - i == 1 ? "" : "s",
                  check_findings[last].line);
    }
    std::printf("\n");
    if (first.hint != CHECK_NO_HINT)
      std::printf("%s:%d: hint: %s\n", path, first.line, first.hint_text);
    i = last + 1;
  }
  if (check_dropped > 0) {
    std::printf("%s: %d findings more, not shown\n", path, check_dropped);
  }
}

// ----------------------------------------------------------------------------------------
// Face findings
// ----------------------------------------------------------------------------------------
static int check_corner_count(const ModelPolygon& polygon) {
  int n = 0;
  while (n < MODEL_MAX_CORNERS && polygon.corners[n] != 0) n++;
  return n;
}

static int check_repeats_point(const ModelPolygon& polygon, int n) {
  for (int a = 0; a < n; a++) {
    for (int b = a + 1; b < n; b++) {
      if (polygon.corners[a] == polygon.corners[b]) return 1;
    }
  }
  return 0;
}

static Vector3 check_point(const Model* model, int number) {
  const ModelPoint& p = model->points[number];
  return Vector3{(double)p.x, (double)p.y, (double)p.z};
}

// The face's normal by Newell's sum (any polygon, flat or not), and the mean of its corners.
static Vector3 check_normal(const Model* model, const ModelPolygon& polygon, int n,
                            Vector3* centre) {
  Vector3 normal{0, 0, 0};
  *centre = Vector3{0, 0, 0};
  for (int k = 0; k < n; k++) {
    const Vector3 a = check_point(model, polygon.corners[k]);
    const Vector3 b = check_point(model, polygon.corners[(k + 1) % n]);
    normal.x += (a.y - b.y) * (a.z + b.z);
    normal.y += (a.z - b.z) * (a.x + b.x);
    normal.z += (a.x - b.x) * (a.y + b.y);
    centre->x += a.x / n;
    centre->y += a.y / n;
    centre->z += a.z / n;
  }
  return normal;
}

static char check_warning_text[CHECK_HINT_SIZE];  // the face finding being told

static void check_warn(const char* path) {
  std::printf("%s: warning: %s\n", path, check_warning_text);
  check_tally[CHECK_WARNING]++;
}

// Degenerate faces and faces that are not flat. Corners that name no point are the reader's
// business (it refuses them); a model given here has none.
static void check_faces(const char* path, const Model* model) {
  for (int j = 0; j < model->polygon_count; j++) {
    const ModelPolygon& polygon = model->polygons[j];
    const int n = check_corner_count(polygon);
    int repeated = 0;
    for (int a = 0; a < n && !repeated; a++) {
      for (int b = a + 1; b < n && !repeated; b++) {
        if (polygon.corners[a] != polygon.corners[b]) continue;
        std::snprintf(check_warning_text, sizeof check_warning_text,
                      "polygon %d: degenerate: corners %d and %d are both point %d", j + 1, a + 1,
                      b + 1, polygon.corners[a]);
        check_warn(path);
        repeated = 1;
      }
    }
    if (repeated || n < 3) continue;
    Vector3 centre;
    const Vector3 normal = check_normal(model, polygon, n, &centre);
    const double area = std::sqrt(dot_product(normal, normal));
    if (area == 0) {
      std::snprintf(check_warning_text, sizeof check_warning_text,
                    "polygon %d: degenerate: its %d corners lie on one line", j + 1, n);
      check_warn(path);
      continue;
    }
    if (n < 4) continue;
    const Vector3 unit{normal.x / area, normal.y / area, normal.z / area};
    double size = 0;
    double worst = 0;
    int worst_corner = 0;
    for (int k = 0; k < n; k++) {
      const Vector3 p = check_point(model, polygon.corners[k]);
      const Vector3 d{p.x - centre.x, p.y - centre.y, p.z - centre.z};
      const double off = std::fabs(dot_product(d, unit));
      size = std::max(size, 2 * std::sqrt(dot_product(d, d)));
      if (off > worst) {
        worst = off;
        worst_corner = k;
      }
    }
    if (worst > CHECK_FLAT_SLACK + CHECK_FLAT_SHARE * size) {
      std::snprintf(check_warning_text, sizeof check_warning_text,
                    "polygon %d: not flat: corner %d (point %d) lies %.1f units off its plane",
                    j + 1, worst_corner + 1, polygon.corners[worst_corner], worst);
      check_warn(path);
    }
  }
}

// Two faces that share an edge agree about their front when they run along it in opposite
// directions; running the same way, one of them shows its back where the other its front.
// An edge of three faces or more (a fin standing on a hull) has no such pairing: passed over.
static void check_winding(const char* path, const Model* model) {
  int count = 0;
  for (int j = 0; j < model->polygon_count; j++) {
    const ModelPolygon& polygon = model->polygons[j];
    const int n = check_corner_count(polygon);
    if (n < 3 || check_repeats_point(polygon, n)) continue;  // no front, or told already
    for (int k = 0; k < n && count < CHECK_EDGE_CAPACITY; k++) {
      check_edges[count++] = {polygon.corners[k], polygon.corners[(k + 1) % n], j};
    }
  }
  // By the edge whichever way it runs, then by polygon.
  auto low = [](const CheckEdge& e) { return std::min(e.from, e.to); };
  auto high = [](const CheckEdge& e) { return std::max(e.from, e.to); };
  std::sort(check_edges, check_edges + count, [&](const CheckEdge& a, const CheckEdge& b) {
    if (low(a) != low(b)) return low(a) < low(b);
    if (high(a) != high(b)) return high(a) < high(b);
    return a.polygon < b.polygon;
  });
  for (int e = 0; e < count;) {
    int end = e + 1;
    while (end < count && low(check_edges[end]) == low(check_edges[e]) &&
           high(check_edges[end]) == high(check_edges[e])) {
      end++;
    }
    const CheckEdge& a = check_edges[e];
    const CheckEdge& b = check_edges[e + 1];
    if (end - e == 2 && a.from == b.from && a.polygon != b.polygon) {
      std::snprintf(check_warning_text, sizeof check_warning_text,
                    "polygons %d and %d both run from point %d to point %d: one of them is wound "
                    "the wrong way round",
                    a.polygon + 1, b.polygon + 1, a.from, a.to);
      check_warn(path);
    }
    e = end;
  }
}

// ----------------------------------------------------------------------------------------
// The subcommand
// ----------------------------------------------------------------------------------------
static void check_plural(int count, const char* word, const char* separator) {
  std::printf("%s%d %s%s", separator, count, word, count == 1 ? "" : "s");
}

static void check_verdict_tail() {
  check_plural(check_tally[CHECK_ERROR], "error", "; ");
  check_plural(check_tally[CHECK_WARNING], "warning", ", ");
  check_plural(check_tally[CHECK_NOTE], "note", ", ");
  std::printf("\n");
}

static int check_builtin(int number) {
  const Model* model = model_get(number);
  char label[32];
  std::snprintf(label, sizeof label, "built-in model %d", number);
  check_faces(label, model);
  check_winding(label, model);
  char name[MODEL_NAME_SIZE + 1];
  companion_model_name(model, name);
  std::printf("%s: \"%s\": ", label, name);
  check_plural(model->point_count - 1, "point", "");
  check_plural(model->polygon_count, "polygon", ", ");
  check_verdict_tail();
  return COMPANION_DONE;
}

int companion_check(int argc, char** argv) {
  const char* path = nullptr;
  const char* builtin = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* value = nullptr;
    if (companion_is_help(argv[i])) {
      std::fputs(CHECK_USAGE, stdout);
      return COMPANION_DONE;
    } else if (companion_option(argc, argv, &i, "--builtin", &value)) {
      if (!value) return companion_usage_error("check", "--builtin needs a model number");
      builtin = value;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return companion_usage_error("check", "unknown option '%s'", argv[i]);
    } else if (path) {
      return companion_usage_error("check", "one FILE only");
    } else {
      path = argv[i];
    }
  }
  if ((path != nullptr) == (builtin != nullptr)) {
    return companion_usage_error("check", "give a FILE or --builtin N");
  }
  check_count = check_dropped = 0;
  check_tally[0] = check_tally[1] = check_tally[2] = 0;
  if (builtin) {
    int number = 0;
    if (companion_parse_int(builtin, 1, MODEL_BUILTIN_COUNT, &number) != 0) {
      return companion_usage_error("check", "'%s' is not a built-in model number (1 to 32)",
                                   builtin);
    }
    return check_builtin(number);
  }

  char format[IMPORT_FORMAT_SIZE];
  char why[IMPORT_WHY_SIZE];
  FILE* probe = std::fopen(path, "r");
  if (!probe) {
    companion_say_why(path, COMPANION_READ_UNOPENED);
    return COMPANION_FAILED;
  }
  std::fclose(probe);
  // A file that nothing reads gets one line, not a finding for each of its lines.
  const int kind = import_sniff(path, format, why);
  if (kind == IMPORT_KIND_NONE) {
    std::printf("%s: %s\n", path, why);
    return COMPANION_FAILED;
  }
  std::printf("%s: %s\n", path, format);

  model_file_diagnostic = kind == IMPORT_KIND_LIBRARY ? nullptr : check_collect;
  const int read = companion_read(path);
  model_file_diagnostic = nullptr;
  const int loaded = read == COMPANION_READ_MODEL;

  std::stable_sort(check_findings, check_findings + check_count,
                   [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
  check_fetch_texts(path);
  const int export_file = kind == IMPORT_KIND_ASC;
  for (int i = 0; i < check_count; i++) {
    CheckFinding& f = check_findings[i];
    check_give_hint(f);
    // A header the reader did not know costs everything after it.
    f.severity = f.hint == CHECK_HINT_SPELLING || f.hint == CHECK_HINT_ALONE
                     ? CHECK_ERROR
                     : check_severity(f, loaded, export_file);
    check_tally[f.severity]++;
  }
  check_tally[CHECK_ERROR] += check_dropped;  // unseen, so not known to be harmless
  check_print_findings(path);

  const Model* model = model_get(1);
  if (loaded) {
    check_faces(path, model);
    check_winding(path, model);
    char name[MODEL_NAME_SIZE + 1];
    companion_model_name(model, name);
    if (companion_imported) {
      std::printf("%s: the viewer imports \"%s\" of ", path, name);
      check_plural(companion_source_points, "point", "");
      check_plural(companion_source_triangles, "triangle", " and ");
      std::printf(" as ");
    } else {
      std::printf("%s: the viewer loads \"%s\": ", path, name);
    }
    check_plural(model->point_count - 1, "point", "");
    check_plural(model->polygon_count, "polygon", ", ");
  } else if (read == COMPANION_READ_NO_MODEL && companion_imported) {
    std::printf("%s: the import gives no model: %s", path, companion_why);
  } else {
    std::printf("%s: the viewer loads no model from it and keeps its own", path);
  }
  check_verdict_tail();
  return loaded && check_tally[CHECK_ERROR] == 0 ? COMPANION_DONE : COMPANION_FAILED;
}
