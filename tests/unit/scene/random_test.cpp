// The minimal standard generator: the published sequence and check value, and the seeds that
// sit at the edges of its state.

#include "scene/random.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Random, FromOneGivesTheStandardSequence) {
  random_seed(1);
  EXPECT_EQ(random_next(), 16807);
  EXPECT_EQ(random_next(), 282475249);
  EXPECT_EQ(random_next(), 1622650073);
  EXPECT_EQ(random_next(), 984943658);
  EXPECT_EQ(random_get_seed(), 984943658);

  random_seed(1);
  const int bytes[] = {167, 241, 217, 42};
  for (int b : bytes) EXPECT_EQ(random_byte(), b);

  random_seed(1);
  for (int i = 0; i < 10000; ++i) random_next();
  EXPECT_EQ(random_state, 1043618065);
}

TEST(Random, SeedIsTakenUnchanged) {
  struct Case {
    int32_t seed;
    int32_t first;
  };
  const Case cases[] = {
      {0, 0},                 // zero stays zero for ever
      {-1, 2147466840},       // negative seeds are not reduced first
      {INT_MIN, 2147466840},  // no intermediate overflows
      {INT_MAX, 0},           // the modulus itself
  };
  for (const Case& c : cases) {
    random_seed(c.seed);
    EXPECT_EQ(random_get_seed(), c.seed);
    EXPECT_EQ(random_next(), c.first) << "seed " << c.seed;
  }
  random_seed(0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(random_byte(), 0);
}

TEST(Random, BellAveragesTwelveNibbles) {
  // From 1 the nibbles are 7 1 9 10 2 8 8 14 3 13 8 5: 88 / 12 = 7, less 7.
  random_seed(1);
  EXPECT_EQ(random_bell(), 0);
  random_seed(0);
  EXPECT_EQ(random_bell(), -7);
  random_seed(12345);
  for (int i = 0; i < 1000; ++i) {
    const int b = random_bell();
    ASSERT_GE(b, -7);
    ASSERT_LE(b, 8);
  }
}

}  // namespace
