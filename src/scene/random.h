// The minimal standard pseudo-random generator (multiplier 16807, modulus 2^31 - 1).
#pragma once

#include <cstdint>  // Required for: int32_t

extern int32_t random_state;

void random_seed(int32_t s);  // the seed becomes the state unchanged
int32_t random_next();        // the next value, also the new state
int random_byte();            // low 8 bits of random_next()
int32_t random_get_seed();    // the current state
int random_bell();            // -7 to 8, bell-shaped
