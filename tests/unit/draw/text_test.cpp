// Text on the real fonts of the built korvane.dat.

#include "draw/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "headless.h"
#include "shell/startup.h"

namespace {

constexpr int PREFILL = 7;  // a colour no text operation draws with here

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_to_color(back_buffer, PREFILL);
    reference = create_bitmap(SCREEN_SIZE, SCREEN_SIZE);
    clear_to_color(reference, PREFILL);
  }
  void TearDown() override {
    destroy_bitmap(reference);
    clear_back_buffer();
  }
  // Rows where back_buffer and reference differ (empty when they are the same).
  std::vector<int> differing_rows() const {
    std::vector<int> rows;
    for (int y = 0; y < SCREEN_SIZE; y++)
      if (std::memcmp(back_buffer->line[y], reference->line[y], SCREEN_SIZE) != 0)
        rows.push_back(y);
    return rows;
  }
  BITMAP* reference = nullptr;
};

// Counts of the colours in the rectangle (x, y)-(x + w - 1, y + h - 1) of back_buffer.
std::vector<int> colour_counts(int x, int y, int w, int h) {
  std::vector<int> counts(256, 0);
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) counts[pixel(i, j)]++;
  return counts;
}

TEST_F(TextTest, TextFontsAreTheDataFileItems) {
  EXPECT_EQ(text_font(), data_file[0].dat);
  EXPECT_EQ(title_font(), data_file[1].dat);
  EXPECT_EQ(text_length(text_font(), "abc"), 24);  // mono 8 pixels
  EXPECT_EQ(text_height(title_font()), 16);
}

TEST_F(TextTest, TextDrawTextPaintsItsCellsInColourOne) {
  const char* s = "Hi 42";
  draw_text(10, 25, s);
  const int w = text_length(text_font(), s), h = text_height(text_font());
  const std::vector<int> cell = colour_counts(10, 25, w, h);
  EXPECT_EQ(cell[PREFILL], 0);  // what was under the text is hidden
  EXPECT_GT(cell[TEXT_BACKGROUND], 0);
  EXPECT_GT(cell[255], 0);
  EXPECT_EQ(cell[TEXT_BACKGROUND] + cell[255], w * h);
  textout_ex(reference, text_font(), s, 10, 25, 255, 1);
  EXPECT_EQ(differing_rows(), std::vector<int>{});
}

TEST_F(TextTest, TextDrawTextColouredLeavesTheBackground) {
  const char* s = "Hi 42";
  draw_text_coloured(40, 60, s, 39);
  const int w = text_length(text_font(), s), h = text_height(text_font());
  const std::vector<int> cell = colour_counts(40, 60, w, h);
  EXPECT_GT(cell[39], 0);
  EXPECT_GT(cell[PREFILL], 0);
  EXPECT_EQ(cell[39] + cell[PREFILL], w * h);
  textout_ex(reference, text_font(), s, 40, 60, 39, -1);
  EXPECT_EQ(differing_rows(), std::vector<int>{});
}

TEST_F(TextTest, TextDrawTextCentredChoosesTheFontByExactly140) {
  const char* name = "Korvane cruiser";
  struct Case {
    int font_choice, colour;
    bool title;
  };
  const Case cases[] = {{140, 255, true}, {140, 39, true},  {139, 39, false},
                        {141, 39, false}, {120, 39, false}, {0, 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font_choice);
    clear_to_color(back_buffer, PREFILL);
    clear_to_color(reference, PREFILL);
    draw_text_centred(470, name, c.font_choice, c.colour);
    FONT* f = c.title ? title_font() : text_font();
    // Centred on column 256: the left edge at 256 - (width / 2, truncated).
    textout_ex(reference, f, name, 256 - text_length(f, name) / 2, 470, c.title ? -1 : c.colour,
               -1);
    EXPECT_EQ(differing_rows(), std::vector<int>{});
  }
  // The title font in its own colours is not the text font in any one colour.
  clear_to_color(back_buffer, PREFILL);
  draw_text_centred(470, name, 140, 255);
  const std::vector<int> title = colour_counts(0, 470, SCREEN_SIZE, 16);
  int colours = 0;
  for (int i = 0; i < 256; i++) colours += i != PREFILL && title[i] > 0;
  EXPECT_GT(colours, 1);
}

TEST_F(TextTest, TextDrawWrappedTextBreaksAfterSpaceCommaOrFullStop) {
  struct Case {
    const char* text;
    int x1, x2;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Hello world, this is. A test",
       20,
       100,  // 10 characters a line
       {"Hello ", "world, ", "this is. ", "A test"}},
      {"Fits.", 20, 100, {"Fits."}},
      {"abcdefghijklmnopqrstuvwxyz", 0, 80, {"abcdefghij", "klmnopqrst", "uvwxyz"}},  // no break
      {"one,two.three four", 0, 48, {"one,", "two.", "three ", "four"}},              // 6 a line
      {"", 0, 80, {}},
      {"nothing fits", 0, 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clear_to_color(back_buffer, PREFILL);
    clear_to_color(reference, PREFILL);
    draw_wrapped_text(c.x1, 100, c.x2, 12345, c.text);
    for (size_t i = 0; i < c.lines.size(); i++)
      textout_ex(reference, text_font(), c.lines[i].c_str(), c.x1, 100 + 16 * static_cast<int>(i),
                 255, -1);
    EXPECT_EQ(differing_rows(), std::vector<int>{});
  }
}

}  // namespace
