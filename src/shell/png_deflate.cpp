// Deflate (RFC 1951) in a zlib wrapper (RFC 1950) for the PNG writer: matches found one byte
// back and one row back only, gathered as tokens into blocks, each block sent with Huffman
// codes made from its own counts.

#include "shell/png_deflate.h"

#ifdef __SSE2__
#include <emmintrin.h>  // Required for: the checksum 16 bytes at a time
#endif

#include <cerrno>
#include <cstring>  // Required for: std::memcpy, std::memset

constexpr int DEFLATE_MATCH_MIN = 3;  // deflate's shortest and longest match
constexpr int DEFLATE_MATCH_MAX = 258;
constexpr int DEFLATE_OUT_SIZE = 16384;       // bytes handed to out at a time
constexpr int DEFLATE_BLOCK_TOKENS = 16384;   // tokens of one block and its codes
constexpr int DEFLATE_LITERALS = 286;         // literal/length symbols: 256 bytes, end, 29 lengths
constexpr int DEFLATE_END = 256;              // the end-of-block symbol
constexpr int DEFLATE_DISTANCES = 30;         // distance symbols
constexpr int DEFLATE_LENGTH_CODES = 19;      // code-length symbols
constexpr int DEFLATE_CODE_LIMIT = 15;        // longest code of a literal, length or distance
constexpr int DEFLATE_LENGTH_CODE_LIMIT = 7;  // longest code of a code-length symbol
constexpr uint32_t DEFLATE_ADLER_BASE = 65521;  // the largest prime below 2^16
constexpr int DEFLATE_ADLER_RUN = 5552;         // bytes summed before b could pass 2^32

// A token: a literal byte (bits 0-7), or a match of a length (bits 0-8) one byte back
// (DEFLATE_RUN) or one row back (DEFLATE_UP).
constexpr uint32_t DEFLATE_RUN = 1u << 9;
constexpr uint32_t DEFLATE_UP = 2u << 9;

static const uint16_t DEFLATE_LENGTH_BASE[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                 15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                 67, 83, 99, 115, 131, 163, 195, 227, 258};
static const uint16_t DEFLATE_DISTANCE_BASE[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
static const uint8_t DEFLATE_LENGTH_ORDER[DEFLATE_LENGTH_CODES] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
struct DeflateState {
  PngDeflateOut out;
  void* context;
  int status;
  uint64_t bits;  // bits not yet in a byte, first bit lowest
  int bit_count;
  uint32_t filled;
  uint8_t bytes[DEFLATE_OUT_SIZE];
  uint32_t tokens[DEFLATE_BLOCK_TOKENS];
  int token_count;
  int up_code;  // the distance symbol of one row back, and its extra bits
  int up_extra_count;
  uint32_t up_extra;
  uint32_t adler_a, adler_b;
  int adler_pending;  // bytes summed since the last reduction
};
static DeflateState deflate_state;
static uint8_t deflate_rows[2][PNG_DEFLATE_WIDEST + 1];

// ----------------------------------------------------------------------------------------
// Output
// ----------------------------------------------------------------------------------------
static void deflate_flush(DeflateState* s) {
  if (s->filled && s->status == 0) s->status = s->out(s->context, s->bytes, s->filled);
  s->filled = 0;
}

// Appends count bits (at most 32), first bit lowest; whole bytes go out as they fill.
static void deflate_bits(DeflateState* s, uint32_t bits, int count) {
  s->bits |= (uint64_t)bits << s->bit_count;
  s->bit_count += count;
  while (s->bit_count >= 8) {
    if (s->filled == sizeof s->bytes) deflate_flush(s);
    s->bytes[s->filled++] = (uint8_t)s->bits;
    s->bits >>= 8;
    s->bit_count -= 8;
  }
}

// ----------------------------------------------------------------------------------------
// The checksum, summed by token: a run of one byte in closed form
// ----------------------------------------------------------------------------------------
#ifdef __SSE2__
// The sums over blocks of 16 bytes at once (every x86-64 has SSE2): for each block, a grows by
// its bytes' sum and b by 16 times a before it plus the bytes weighted 16 down to 1. count is
// a multiple of 16, at most DEFLATE_ADLER_RUN; a and b come and go reduced.
static void deflate_adler_blocks(uint32_t* a, uint32_t* b, const uint8_t* bytes, int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights_high = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weights_low = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sums = zero, sums_before = zero, weighted = zero;
  for (int k = 0; k < count; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    sums_before = _mm_add_epi32(sums_before, sums);
    sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights_high));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights_low));
  }
  uint32_t lanes[3][4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[0]), sums);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[1]), sums_before);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[2]), weighted);
  const uint64_t sum = (uint64_t)lanes[0][0] + lanes[0][2];
  const uint64_t before = (uint64_t)lanes[1][0] + lanes[1][2];
  const uint64_t weight = (uint64_t)lanes[2][0] + lanes[2][1] + lanes[2][2] + lanes[2][3];
  const uint64_t blocks = (uint64_t)count / 16;
  *b = (uint32_t)((*b + 16 * (blocks * *a + before) + weight) % DEFLATE_ADLER_BASE);
  *a = (uint32_t)((*a + sum) % DEFLATE_ADLER_BASE);
}
#endif

// Trap: the sums live in locals here. Summed in the state, every byte would be stored and
// loaded again, since the bytes (unsigned char) may alias anything; that tripled the time.
static void deflate_adler_bytes(DeflateState* s, const uint8_t* bytes, int length) {
  uint32_t a = s->adler_a, b = s->adler_b;
  int pending = s->adler_pending;
#ifdef __SSE2__
  if (length >= 64) {
    a %= DEFLATE_ADLER_BASE;
    b %= DEFLATE_ADLER_BASE;
    pending = 0;
    while (length >= 16) {
      const int take = (length < DEFLATE_ADLER_RUN ? length : DEFLATE_ADLER_RUN) & ~15;
      deflate_adler_blocks(&a, &b, bytes, take);
      bytes += take;
      length -= take;
    }
  }
#endif
  while (length > 0) {
    int take = DEFLATE_ADLER_RUN - pending;
    if (take > length) take = length;
    int k = 0;
    for (; k + 4 <= take; k += 4) {
      a += bytes[k];
      b += a;
      a += bytes[k + 1];
      b += a;
      a += bytes[k + 2];
      b += a;
      a += bytes[k + 3];
      b += a;
    }
    for (; k < take; k++) {
      a += bytes[k];
      b += a;
    }
    bytes += take;
    length -= take;
    pending += take;
    if (pending == DEFLATE_ADLER_RUN) {
      a %= DEFLATE_ADLER_BASE;
      b %= DEFLATE_ADLER_BASE;
      pending = 0;
    }
  }
  s->adler_a = a;
  s->adler_b = b;
  s->adler_pending = pending;
}

static void deflate_adler_run(DeflateState* s, uint32_t byte, uint32_t length) {
  const uint32_t a = s->adler_a % DEFLATE_ADLER_BASE;
  s->adler_b = (s->adler_b % DEFLATE_ADLER_BASE + length * a + byte * (length * (length + 1) / 2)) %
               DEFLATE_ADLER_BASE;
  s->adler_a = (a + length * byte) % DEFLATE_ADLER_BASE;
  s->adler_pending = 0;
}

// ----------------------------------------------------------------------------------------
// Huffman codes
// ----------------------------------------------------------------------------------------
// Code lengths of at most limit bits for the count symbols of frequencies freq: a Huffman
// tree's depths, the frequencies halved until it is shallow enough. At least two symbols get
// a code, so that every code is complete, as the inflaters insist.
static void deflate_lengths(const uint32_t* given, int count, int limit, uint8_t* lengths) {
  uint32_t freq[DEFLATE_LITERALS];
  int used = 0;
  for (int i = 0; i < count; i++) {
    freq[i] = given[i];
    used += freq[i] != 0;
  }
  for (int i = 0; used < 2 && i < count; i++)
    if (freq[i] == 0) {
      freq[i] = 1;
      used++;
    }
  for (;;) {
    // Leaves sorted by frequency, then two queues: the leaves, and the joined nodes in the
    // order they were made, which is by frequency too.
    int leaf[DEFLATE_LITERALS];
    int leaves = 0;
    for (int i = 0; i < count; i++) {
      if (freq[i] == 0) continue;
      int at = leaves++;
      while (at > 0 && freq[leaf[at - 1]] > freq[i]) {
        leaf[at] = leaf[at - 1];
        at--;
      }
      leaf[at] = i;
    }
    uint32_t weight[2 * DEFLATE_LITERALS];
    int parent[2 * DEFLATE_LITERALS];
    for (int i = 0; i < leaves; i++) weight[i] = freq[leaf[i]];
    int next_leaf = 0, next_node = leaves, made = leaves;
    auto take = [&]() {
      if (next_leaf < leaves && (next_node == made || weight[next_leaf] <= weight[next_node]))
        return next_leaf++;
      return next_node++;
    };
    while (made < 2 * leaves - 1) {
      const int a = take(), b = take();
      weight[made] = weight[a] + weight[b];
      parent[a] = parent[b] = made;
      made++;
    }
    int depth[2 * DEFLATE_LITERALS];
    depth[made - 1] = 0;
    int deepest = 0;
    for (int node = made - 2; node >= 0; node--) {
      depth[node] = depth[parent[node]] + 1;
      if (node < leaves && depth[node] > deepest) deepest = depth[node];
    }
    if (deepest <= limit) {
      std::memset(lengths, 0, (size_t)count);
      for (int i = 0; i < leaves; i++) lengths[leaf[i]] = (uint8_t)depth[i];
      return;
    }
    for (int i = 0; i < count; i++)
      if (freq[i]) freq[i] = (freq[i] + 1) / 2;
  }
}

// The canonical codes of the lengths, bit-reversed as the stream sends them first bit first.
static void deflate_codes(const uint8_t* lengths, int count, uint16_t* codes) {
  int per_length[DEFLATE_CODE_LIMIT + 1] = {};
  for (int i = 0; i < count; i++) per_length[lengths[i]]++;
  per_length[0] = 0;
  int next[DEFLATE_CODE_LIMIT + 2] = {};
  int code = 0;
  for (int bits = 1; bits <= DEFLATE_CODE_LIMIT; bits++) {
    code = (code + per_length[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int i = 0; i < count; i++) {
    const int bits = lengths[i];
    if (bits == 0) continue;
    const int value = next[bits]++;
    uint16_t reversed = 0;
    for (int k = 0; k < bits; k++) reversed |= (uint16_t)(((value >> k) & 1) << (bits - 1 - k));
    codes[i] = reversed;
  }
}

// ----------------------------------------------------------------------------------------
// Blocks
// ----------------------------------------------------------------------------------------
static int deflate_length_code(int length) {
  int code = 28;
  while (DEFLATE_LENGTH_BASE[code] > length) code--;
  return code;
}

static int deflate_length_extra(int code) { return code < 8 || code == 28 ? 0 : (code - 4) / 4; }

static int deflate_distance_code(int distance) {
  int code = 29;
  while (DEFLATE_DISTANCE_BASE[code] > distance) code--;
  return code;
}

// The code lengths of both alphabets as code-length symbols: runs of zeros (17, 18) and
// repeats of the length before (16) shorten them. Each symbol keeps its extra bits in bits
// 8 and up.
static int deflate_length_symbols(const uint8_t* lengths, int count, uint16_t* symbols) {
  int made = 0;
  for (int i = 0; i < count;) {
    int same = 1;
    while (i + same < count && lengths[i + same] == lengths[i]) same++;
    if (lengths[i] == 0 && same >= 3) {
      const int take = same > 138 ? 138 : same;
      symbols[made++] =
          take >= 11 ? (uint16_t)(18 | (take - 11) << 8) : (uint16_t)(17 | (take - 3) << 8);
      i += take;
    } else if (lengths[i] != 0 && same >= 4) {
      symbols[made++] = lengths[i];
      const int take = same - 1 > 6 ? 6 : same - 1;
      symbols[made++] = (uint16_t)(16 | (take - 3) << 8);
      i += take + 1;
    } else {
      symbols[made++] = lengths[i];
      i++;
    }
  }
  return made;
}

// Sends the gathered tokens as one block with codes of their own.
static void deflate_block(DeflateState* s, int last) {
  uint32_t literal_freq[DEFLATE_LITERALS] = {};
  uint32_t distance_freq[DEFLATE_DISTANCES] = {};
  for (int t = 0; t < s->token_count; t++) {
    const uint32_t token = s->tokens[t];
    if (token < DEFLATE_RUN) {
      literal_freq[token]++;
    } else {
      literal_freq[257 + deflate_length_code((int)(token & 511))]++;
      distance_freq[(token & DEFLATE_UP) ? s->up_code : 0]++;
    }
  }
  literal_freq[DEFLATE_END] = 1;
  uint8_t lengths[DEFLATE_LITERALS + DEFLATE_DISTANCES];
  uint8_t* literal_lengths = lengths;
  uint8_t* distance_lengths = lengths + DEFLATE_LITERALS;
  deflate_lengths(literal_freq, DEFLATE_LITERALS, DEFLATE_CODE_LIMIT, literal_lengths);
  deflate_lengths(distance_freq, DEFLATE_DISTANCES, DEFLATE_CODE_LIMIT, distance_lengths);
  int literal_count = DEFLATE_LITERALS;
  while (literal_count > 257 && literal_lengths[literal_count - 1] == 0) literal_count--;
  int distance_count = DEFLATE_DISTANCES;
  while (distance_count > 1 && distance_lengths[distance_count - 1] == 0) distance_count--;
  // Both alphabets' lengths, one after the other, as the header carries them.
  uint8_t sent[DEFLATE_LITERALS + DEFLATE_DISTANCES];
  std::memcpy(sent, literal_lengths, (size_t)literal_count);
  std::memcpy(sent + literal_count, distance_lengths, (size_t)distance_count);
  uint16_t symbols[DEFLATE_LITERALS + DEFLATE_DISTANCES];
  const int symbol_count = deflate_length_symbols(sent, literal_count + distance_count, symbols);
  uint32_t length_freq[DEFLATE_LENGTH_CODES] = {};
  for (int i = 0; i < symbol_count; i++) length_freq[symbols[i] & 31]++;
  uint8_t length_lengths[DEFLATE_LENGTH_CODES];
  deflate_lengths(length_freq, DEFLATE_LENGTH_CODES, DEFLATE_LENGTH_CODE_LIMIT, length_lengths);
  uint16_t length_codes[DEFLATE_LENGTH_CODES];
  deflate_codes(length_lengths, DEFLATE_LENGTH_CODES, length_codes);
  int order_count = DEFLATE_LENGTH_CODES;
  while (order_count > 4 && length_lengths[DEFLATE_LENGTH_ORDER[order_count - 1]] == 0)
    order_count--;

  deflate_bits(s, last ? 1 : 0, 1);
  deflate_bits(s, 2, 2);  // Huffman codes of its own
  deflate_bits(s, (uint32_t)(literal_count - 257), 5);
  deflate_bits(s, (uint32_t)(distance_count - 1), 5);
  deflate_bits(s, (uint32_t)(order_count - 4), 4);
  for (int i = 0; i < order_count; i++) deflate_bits(s, length_lengths[DEFLATE_LENGTH_ORDER[i]], 3);
  static const int EXTRA[3] = {2, 3, 7};  // extra bits of the symbols 16, 17 and 18
  for (int i = 0; i < symbol_count; i++) {
    const int symbol = symbols[i] & 31;
    deflate_bits(s, length_codes[symbol], length_lengths[symbol]);
    if (symbol >= 16) deflate_bits(s, (uint32_t)(symbols[i] >> 8), EXTRA[symbol - 16]);
  }

  uint16_t literal_codes[DEFLATE_LITERALS];
  uint16_t distance_codes[DEFLATE_DISTANCES];
  deflate_codes(literal_lengths, DEFLATE_LITERALS, literal_codes);
  deflate_codes(distance_lengths, DEFLATE_DISTANCES, distance_codes);
  for (int t = 0; t < s->token_count; t++) {
    const uint32_t token = s->tokens[t];
    if (token < DEFLATE_RUN) {
      deflate_bits(s, literal_codes[token], literal_lengths[token]);
      continue;
    }
    const int length = (int)(token & 511);
    const int code = deflate_length_code(length);
    deflate_bits(s, literal_codes[257 + code], literal_lengths[257 + code]);
    deflate_bits(s, (uint32_t)(length - DEFLATE_LENGTH_BASE[code]), deflate_length_extra(code));
    if (token & DEFLATE_UP) {
      deflate_bits(s, distance_codes[s->up_code], distance_lengths[s->up_code]);
      deflate_bits(s, s->up_extra, s->up_extra_count);
    } else {
      deflate_bits(s, distance_codes[0], distance_lengths[0]);
    }
  }
  deflate_bits(s, literal_codes[DEFLATE_END], literal_lengths[DEFLATE_END]);
  s->token_count = 0;
}

static void deflate_token(DeflateState* s, uint32_t token) {
  if (s->token_count == DEFLATE_BLOCK_TOKENS) deflate_block(s, 0);
  s->tokens[s->token_count++] = token;
}

// ----------------------------------------------------------------------------------------
// Matching
// ----------------------------------------------------------------------------------------
// How many of the first limit bytes of a and b are equal, eight at a time.
static int deflate_same(const uint8_t* a, const uint8_t* b, int limit) {
  int n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + __builtin_ctzll(x ^ y) / 8;  // little-endian: the first byte lowest
    n += 8;
  }
  while (n < limit && a[n] == b[n]) n++;
  return n;
}

// How many of the first limit bytes of a are byte.
static int deflate_run(const uint8_t* a, uint8_t byte, int limit) {
  const uint64_t pattern = 0x0101010101010101ull * byte;
  int n = 0;
  while (n + 8 <= limit) {
    uint64_t x;
    std::memcpy(&x, a + n, 8);
    if (x != pattern) return n + __builtin_ctzll(x ^ pattern) / 8;
    n += 8;
  }
  while (n < limit && a[n] == byte) n++;
  return n;
}

// One row of size bytes (its filter byte first) after the row above (null for the first) and
// the stream's byte before it (-1: none). Each place takes the longer of a run of the byte
// before and a match with the row above, else goes as a literal. Matches stay in the row.
static void deflate_row(DeflateState* s, const uint8_t* row, const uint8_t* above, int size,
                        int before) {
  int i = 0;
  while (i < size) {
    const int limit = size - i < DEFLATE_MATCH_MAX ? size - i : DEFLATE_MATCH_MAX;
    const int last = i > 0 ? row[i - 1] : before;
    const int run = last >= 0 ? deflate_run(row + i, (uint8_t)last, limit) : 0;
    const int same = above && run < limit ? deflate_same(row + i, above + i, limit) : 0;
    if (run >= DEFLATE_MATCH_MIN && run >= same) {
      deflate_token(s, DEFLATE_RUN | (uint32_t)run);
      deflate_adler_run(s, (uint32_t)last, (uint32_t)run);
      i += run;
    } else if (same >= DEFLATE_MATCH_MIN) {
      deflate_token(s, DEFLATE_UP | (uint32_t)same);
      deflate_adler_bytes(s, row + i, same);
      i += same;
    } else {
      deflate_token(s, row[i]);
      deflate_adler_bytes(s, row + i, 1);
      i++;
    }
  }
}

// ----------------------------------------------------------------------------------------
// Functions
// ----------------------------------------------------------------------------------------
int png_deflate(BITMAP* bitmap, PngDeflateOut out, void* context) {
  const int size = bitmap->w + 1;
  if (bitmap->w > PNG_DEFLATE_WIDEST) {
    errno = EINVAL;
    return -1;
  }
  DeflateState* s = &deflate_state;
  s->out = out;
  s->context = context;
  s->status = 0;
  s->bits = 0;
  s->bit_count = 0;
  s->filled = 0;
  s->token_count = 0;
  s->adler_a = 1;
  s->adler_b = 0;
  s->adler_pending = 0;
  s->up_code = deflate_distance_code(size);
  s->up_extra_count = s->up_code < 4 ? 0 : s->up_code / 2 - 1;
  s->up_extra = (uint32_t)(size - DEFLATE_DISTANCE_BASE[s->up_code]);
  s->bytes[s->filled++] = 0x78;  // deflate with a 32 KiB window
  s->bytes[s->filled++] = 0x01;  // no dictionary; the two bytes a multiple of 31
  int before = -1;
  for (int y = 0; y < bitmap->h; y++) {
    uint8_t* row = deflate_rows[y & 1];
    row[0] = 0;
    std::memcpy(row + 1, bitmap->line[y], (size_t)bitmap->w);
    deflate_row(s, row, y > 0 ? deflate_rows[(y + 1) & 1] : nullptr, size, before);
    before = row[size - 1];
  }
  deflate_block(s, 1);
  deflate_bits(s, 0, (8 - s->bit_count) & 7);  // to the byte
  const uint32_t adler =
      (s->adler_b % DEFLATE_ADLER_BASE) << 16 | (s->adler_a % DEFLATE_ADLER_BASE);
  for (int shift = 24; shift >= 0; shift -= 8) deflate_bits(s, (adler >> shift) & 0xFF, 8);
  deflate_flush(s);
  return s->status;
}
