// The minimal standard generator, computed by Schrage's method so that no intermediate
// leaves 32 bits.

#include "scene/random.h"

constexpr int32_t RANDOM_MULTIPLIER = 16807;
constexpr int32_t RANDOM_MODULUS = 2147483647;  // 2^31 - 1
constexpr int32_t RANDOM_QUOTIENT = 127773;     // modulus / multiplier
constexpr int32_t RANDOM_REMAINDER = 2836;      // modulus % multiplier
constexpr int RANDOM_BELL_DRAWS = 12;

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
int32_t random_state = 0;  // the generator's whole state; 0 stays 0 for ever

// Not reduced modulo 2^31 - 1: a negative seed gives a positive value on the first step.
void random_seed(int32_t s) { random_state = s; }

int32_t random_next() {
  // Division truncates towards zero, so a negative state gives hi <= 0 and lo <= 0.
  const int32_t hi = random_state / RANDOM_QUOTIENT;
  const int32_t lo = random_state - RANDOM_QUOTIENT * hi;
  int32_t t = RANDOM_MULTIPLIER * lo - RANDOM_REMAINDER * hi;
  if (t < 0) t += RANDOM_MODULUS;
  random_state = t;
  return t;
}

int random_byte() { return random_next() & 255; }

int32_t random_get_seed() { return random_state; }

int random_bell() {
  int sum = 0;
  for (int i = 0; i < RANDOM_BELL_DRAWS; ++i) sum += random_next() & 15;
  return sum / RANDOM_BELL_DRAWS - 7;
}
