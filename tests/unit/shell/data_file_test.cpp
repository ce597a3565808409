// The built korvane.dat: item order and types, the fonts, and the colours the program relies on.

#include <gtest/gtest.h>
#include <unistd.h>  // Required for: chdir(), getcwd()

#include <cstdio>
#include <cstdlib>

#include "headless.h"
#include "shell/startup.h"

namespace {

// Reads palette entry i from the third item, cast to an array of RGB, so every use relies on item
// 2 being the palette, which the first test checks.
const RGB& entry(int i) { return static_cast<const RGB*>(data_file[2].dat)[i]; }

TEST(DataFile, HoldsTwoFontsAndAPaletteInThatOrder) {
  EXPECT_EQ(data_file[0].type, DAT_FONT);
  EXPECT_EQ(data_file[1].type, DAT_FONT);
  EXPECT_EQ(data_file[2].type, DAT_PALETTE);
  // An accepted layout gives 0; the next test shows a reordered or shortened list gives nonzero.
  EXPECT_EQ(check_data_file(data_file), 0);

  FONT* text = static_cast<FONT*>(data_file[0].dat);
  FONT* title = static_cast<FONT*>(data_file[1].dat);
  EXPECT_TRUE(is_mono_font(text));
  EXPECT_EQ(text_height(text), 8);
  EXPECT_TRUE(is_color_font(title));
  EXPECT_GT(text_height(title), text_height(text));
}

TEST(DataFile, WrongItemsAreRefused) {
  // Exchanging items 1 and 2 puts the palette where the second font is expected, while the fourth
  // item stays last.
  DATAFILE swapped[4] = {data_file[0], data_file[2], data_file[1], data_file[3]};
  EXPECT_NE(check_data_file(swapped), 0);
  DATAFILE too_few[3] = {data_file[0], data_file[1], data_file[3]};
  // The third slot is forced to DAT_END, so the list ends after the two fonts with no palette.
  too_few[2].type = DAT_END;
  EXPECT_NE(check_data_file(too_few), 0);
}

TEST(DataFile, CoverageRampRunsEvenlyFromBlackToWhite) {
  for (int k = 0; k < 8; k++) {
    // Integer division: k = 1 gives 9, k = 3 gives 27 and k = 7 gives 63, so entries 235 to 242
    // climb from 0 to full 6-bit scale in steps of 9.
    const int expected = k * 63 / 7;
    const RGB& c = entry(235 + k);
    EXPECT_EQ(c.r, expected) << "entry " << 235 + k;
    EXPECT_EQ(c.g, expected);
    EXPECT_EQ(c.b, expected);
  }
}

// What a named entry must look like, in 6-bit components.
enum Hue { BLACK, WHITE, GREY, RED, DARK_RED, GREEN, BLUE, CYAN, YELLOW, GOLD, ORANGE, PINK };

// Most hues are loose bounds rather than exact values; only black and white must match exactly,
// and an unlisted hue falls through to false.
bool looks(Hue hue, const RGB& c) {
  const int r = c.r, g = c.g, b = c.b;
  switch (hue) {
    case BLACK:
      return r == 0 && g == 0 && b == 0;
    case WHITE:
      return r == 63 && g == 63 && b == 63;
    case GREY:
      return r == g && g == b && r > 8 && r < 63;
    case RED:
      return r > 40 && g < 10 && b < 10;
    case DARK_RED:
      return r >= 20 && r <= 40 && g < 5 && b < 5;
    case GREEN:
      return g > 20 && r < g / 2 && b < g / 2;
    case BLUE:
      return b > 25 && r < b && g < b;
    case CYAN:
      return g > 50 && b > 50 && r < 10;
    case YELLOW:
      return r > 35 && g > 35 && b < r - 10 && std::abs(r - g) < 8;
    case GOLD:
      return r > 55 && g > 40 && g < r - 5 && b < 10;
    case ORANGE:
      return r > 45 && g > 10 && g < r - 10 && b < 20;
    case PINK:
      return r > 55 && g > 25 && g < r && b > 35;
  }
  return false;
}

TEST(DataFile, NamedEntriesShowTheirNamedColours) {
  const struct {
    int index;
    Hue hue;
  } named[] = {
      {0, BLACK},     {1, DARK_RED}, {2, GREEN},   {4, BLUE},   {11, CYAN},   {17, GREEN},
      {28, DARK_RED}, {37, YELLOW},  {39, GOLD},   {45, BLUE},  {46, BLUE},   {49, RED},
      {71, RED},      {76, ORANGE},  {77, ORANGE}, {86, GREEN}, {89, YELLOW}, {122, ORANGE},
      {133, BLUE},    {160, YELLOW}, {183, PINK},  {234, GREY}, {237, GREY},  {248, GREY},
      {251, YELLOW},  {242, WHITE},  {255, WHITE},
  };
  for (const auto& n : named) {
    const RGB& c = entry(n.index);
    // The int() casts make the components print as numbers whatever their field type.
    EXPECT_TRUE(looks(n.hue, c)) << "entry " << n.index << " is (" << int(c.r) << ", " << int(c.g)
                                 << ", " << int(c.b) << ")";
  }
}

TEST(DataFile, FoundInTheWorkingDirectoryFirst) {
  const std::string dir = scratch_directory("find_data_file");
  const std::string here = dir + "/korvane.dat";
  std::FILE* f = std::fopen(here.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  char path[1024];
  // The program path leads nowhere, so success here shows the copy in the working directory is
  // found, and path holds just the bare name.
  EXPECT_EQ(find_data_file("/nowhere/korvane_show", path, sizeof path), 0);
  EXPECT_STREQ(path, "korvane.dat");
  ASSERT_EQ(std::remove(here.c_str()), 0);
  // With the local copy removed, the result depends on whether an installed copy exists on this
  // machine. Either outcome is accepted: success must give a different path, and failure must
  // still leave the bare name in path.
  if (find_data_file("/nowhere/korvane_show", path, sizeof path) == 0)
    EXPECT_STRNE(path, "korvane.dat")
        << "an installed copy is found once the working directory has none";
  else
    EXPECT_STREQ(path, "korvane.dat") << "the failure names the file as the message does";
  // Restores the old directory so later tests resolve relative paths as before; a failed assertion
  // above returns early and skips this.
  ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace

namespace {

// Screen captures are read back into palette indices: only black and white may repeat.
TEST(DataFile, NoTwoEntriesLookAlikeButBlackAndWhite) {
  // Each pair is compared once (j > i), 32640 pairs in all. The two allowed pairs are black at 0
  // and the ramp's start at 235, and white at the ramp's end at 242 and at 255.
  for (int i = 0; i < 256; i++)
    for (int j = i + 1; j < 256; j++) {
      const RGB &a = entry(i), &b = entry(j);
      const bool alike = a.r == b.r && a.g == b.g && a.b == b.b;
      const bool allowed = (i == 0 && j == 235) || (i == 242 && j == 255);
      EXPECT_TRUE(!alike || allowed) << "entries " << i << " and " << j;
    }
}

}  // namespace
