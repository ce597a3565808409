// Checks on a file before the import library reads it, for the inputs that library is known
// to hang on or to spend minutes and gigabytes on (found by mutating small files).

#include <cstdio>   // Required for: snprintf
#include <cstdlib>  // Required for: strtoull
#include <cstring>  // Required for: memcmp, strlen

#include "import_read_local.h"

// Whether the head holds a line that is word and nothing more (a carriage return allowed).
static bool guard_has_line(const unsigned char* bytes, size_t end, const char* word) {
  const size_t n = std::strlen(word);
  for (size_t i = 0; i + n < end; ++i)
    if ((i == 0 || bytes[i - 1] == '\n') && std::memcmp(bytes + i, word, n) == 0 &&
        (bytes[i + n] == '\n' || bytes[i + n] == '\r'))
      return true;
  return false;
}

// The largest count in the head's header: PLY's "element <name> <count>" lines, or OFF's
// first line of numbers (vertices, faces, edges). Every element takes at least one byte.
static unsigned long long guard_largest_count(const unsigned char* bytes, size_t end, int off) {
  char line[256];
  unsigned long long largest = 0;
  size_t i = 0;
  int numbers_seen = 0;
  while (i < end) {
    size_t n = 0;
    while (i < end && bytes[i] != '\n') {
      if (n < sizeof line - 1) line[n++] = static_cast<char>(bytes[i]);
      ++i;
    }
    ++i;
    line[n] = '\0';
    const char* p = line;
    if (!off) {
      if (std::strncmp(line, "end_header", 10) == 0) break;
      if (std::strncmp(line, "element ", 8) != 0) continue;
      p = line + 8;
      while (*p && *p != ' ') ++p;  // the element's name
    } else {
      while (*p == ' ' || *p == '\t') ++p;
      if (std::strncmp(p, "OFF", 3) == 0 || std::strncmp(p, "COFF", 4) == 0 ||
          std::strncmp(p, "NOFF", 4) == 0) {
        while (*p && *p != ' ' && *p != '\t') ++p;  // counts may follow on the same line
      }
      if (*p == '#') continue;
    }
    char* after = nullptr;
    for (int k = 0; k < 3; ++k) {
      const unsigned long long count = std::strtoull(p, &after, 10);
      if (after == p) break;
      if (count > largest) largest = count;
      p = after;
      numbers_seen++;
    }
    if (off && numbers_seen > 0) break;
  }
  return largest;
}

int import_library_guard(const unsigned char* bytes, size_t size, const ImportSniff* sniff,
                         char* why) {
  const size_t end = size < IMPORT_SNIFF_SIZE ? size : IMPORT_SNIFF_SIZE;
  if (sniff->format == IMPORT_FORMAT_PLY) {
    // Trap: the library's PLY reader loops for ever on a header without a line that is
    // exactly end_header (a file cut short, or "end_headerxyz").
    if (!guard_has_line(bytes, end, "end_header")) {
      std::snprintf(why, IMPORT_WHY_SIZE, "%s", "Stanford PLY: its header has no end_header line");
      return -1;
    }
  }
  if (sniff->format == IMPORT_FORMAT_PLY || sniff->format == IMPORT_FORMAT_OFF) {
    // A count of 200 million in a 44-byte OFF file kept the library busy for half a minute.
    if (guard_largest_count(bytes, end, sniff->format == IMPORT_FORMAT_OFF) > size) {
      std::snprintf(why, IMPORT_WHY_SIZE, "%s: it counts more elements than its size can hold",
                    sniff->format == IMPORT_FORMAT_OFF ? "OFF" : "Stanford PLY");
      return -1;
    }
  }
  return 0;
}
