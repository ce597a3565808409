// The colour names: the 28 named entries, the decimal text of the others, and the look-ups.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "model/model.h"

namespace {

TEST(ColourNames, NameTheTwentyEightColoursAndNumberTheRest) {
  const struct {
    int index;
    const char* name;
  } named[] = {
      {0, "BLACK"},    {1, "RED_3"},      {2, "GREEN_1"},    {4, "BLUE_4"},    {11, "CYAN"},
      {17, "GREEN_2"}, {28, "DARK_RED"},  {37, "YELLOW_1"},  {39, "GOLD"},     {45, "BLUE_1"},
      {46, "BLUE_2"},  {49, "RED"},       {71, "RED_4"},     {76, "ORANGE_1"}, {77, "ORANGE_2"},
      {86, "GREEN_3"}, {89, "YELLOW_3"},  {122, "ORANGE_3"}, {133, "BLUE_3"},  {160, "YELLOW_4"},
      {183, "PINK_1"}, {234, "GREY_3"},   {235, "GREY_2"},   {237, "GREY_4"},  {242, "WHITE_2"},
      {248, "GREY_1"}, {251, "YELLOW_5"}, {255, "WHITE"},
  };
  // Every index starts as its decimal text, and the 28 named ones then overwrite theirs. An index
  // left out of named is therefore expected to print as a number.
  char expected[256][COLOUR_NAME_SIZE];
  for (int i = 0; i < 256; i++) std::snprintf(expected[i], COLOUR_NAME_SIZE, "%d", i);
  for (const auto& n : named) std::snprintf(expected[n.index], COLOUR_NAME_SIZE, "%s", n.name);
  for (int i = 0; i < 256; i++) {
    EXPECT_STREQ(colour_names[i], expected[i]) << i;
    // This is a round trip: looking up each index's name, numeric or not, must give that index
    // back.
    EXPECT_EQ(colour_index(colour_names[i]), i) << i;
  }
  EXPECT_EQ(colour_index("red"), -1);  // exact: the reader upper-cases first
  EXPECT_EQ(colour_index("NOSUCH"), -1);
}

// Values out of range give 255 instead of wrapping. For example, 4294967296 + 49 reduced modulo
// 2^32 or modulo 256 would be 49, yet 255 is expected.
TEST(ColourNames, MakeEveryValueAPaletteIndex) {
  EXPECT_EQ(colour_from_value(0), 0);
  EXPECT_EQ(colour_from_value(254), 254);
  EXPECT_EQ(colour_from_value(256), 255);
  EXPECT_EQ(colour_from_value(-1), 255);
  EXPECT_EQ(colour_from_value(4294967296LL + 49), 255);
}

// Model numbers start at 1 and table slots at 0, so model n is model_table[n - 1]. Numbers 0, 33
// and -1 give null.
TEST(ModelGet, GivesModelsOneToThirtyTwoOnly) {
  EXPECT_EQ(model_get(0), nullptr);
  EXPECT_EQ(model_get(33), nullptr);
  EXPECT_EQ(model_get(-1), nullptr);
  EXPECT_EQ(model_get(1), model_table[0]);
  EXPECT_EQ(model_get(32), model_table[31]);
}

}  // namespace
