// Pictures to share: the turntable GIF (frames, loop, delay, palette), the thumbnail of
// --size against the fitted drawing made here, and the sheet of given files.

#include <allegro.h>
#include <gif_lib.h>  // Required for: DGifSlurp, to read the GIF back
#include <gtest/gtest.h>
#include <loadpng.h>  // Required for: load_png

#include <string>

#include "companion.h"
#include "companion_test_support.h"
#include "headless.h"
#include "model/model_file.h"
#include "shell/startup.h"

namespace {

class Share : public CompanionTest {
 protected:
  // The fitted drawing of model number 1 or a built-in, made in-process, size x size.
  static BITMAP* fitted(const Model* model, int cell, int size) {
    clear_back_buffer();
    BITMAP* picture = create_bitmap_ex(8, size, size);
    clear_bitmap(picture);
    companion_draw_fitted(model, nullptr, cell, picture, 0, 0, size);
    return picture;
  }

  // Pixels of a (w x h at ax, ay) that differ from b at (bx, by).
  static int differing(BITMAP* a, int ax, int ay, BITMAP* b, int bx, int by, int w, int h) {
    int count = 0;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++)
        count += getpixel(a, ax + x, ay + y) != getpixel(b, bx + x, by + y);
    }
    return count;
  }
};

TEST_F(Share, TurntableHasItsFramesAndLoopsForEver) {
  const RunResult result =
      run_companion("render --builtin 5 --turntable 6 --size 64 -o turn.gif", directory);
  ASSERT_EQ(result.status, 0) << result.err;
  int error = 0;
  GifFileType* gif = DGifOpenFileName((directory + "/turn.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->SWidth, 64);
  EXPECT_EQ(gif->SHeight, 64);
  ASSERT_EQ(gif->ImageCount, 6);

  // The viewer's palette, widened from 6 to 8 bits.
  ASSERT_NE(gif->SColorMap, nullptr);
  ASSERT_EQ(gif->SColorMap->ColorCount, 256);
  const RGB* palette = static_cast<const RGB*>(data_file[2].dat);
  for (int i : {0, 11, 39, 235, 242, 255}) {
    EXPECT_EQ(gif->SColorMap->Colors[i].Red, palette[i].r * 255 / 63) << i;
    EXPECT_EQ(gif->SColorMap->Colors[i].Blue, palette[i].b * 255 / 63) << i;
  }

  // Looping: the application extension with a count of 0, before the first frame.
  const SavedImage& first = gif->SavedImages[0];
  bool loops = false;
  for (int e = 0; e + 1 < first.ExtensionBlockCount; e++) {
    const ExtensionBlock& block = first.ExtensionBlocks[e];
    const ExtensionBlock& next = first.ExtensionBlocks[e + 1];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
      loops = next.ByteCount == 3 && next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
  }
  EXPECT_TRUE(loops);

  // Every frame at the viewer's pace, and the model seen from another side in each.
  for (int k = 0; k < gif->ImageCount; k++) {
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 9) << "frame " << k;
    const SavedImage& frame = gif->SavedImages[k];
    const SavedImage& other = gif->SavedImages[(k + 1) % gif->ImageCount];
    EXPECT_NE(std::string(reinterpret_cast<char*>(frame.RasterBits), 64 * 64),
              std::string(reinterpret_cast<char*>(other.RasterBits), 64 * 64))
        << "frames " << k << " and the next";
  }
  DGifCloseFile(gif, &error);
}

TEST_F(Share, ThumbnailIsTheFittedModelAtTheAskedSize) {
  const RunResult result = run_companion("render --builtin 9 --size 128 -o thumb.png", directory);
  ASSERT_EQ(result.status, 0) << result.err;
  PALETTE palette;
  BITMAP* thumbnail = load_png((directory + "/thumb.png").c_str(), palette);
  ASSERT_NE(thumbnail, nullptr);
  ASSERT_EQ(thumbnail->w, 128);
  ASSERT_EQ(thumbnail->h, 128);
  BITMAP* expected = fitted(model_get(9), COMPANION_THUMBNAIL_CELL, 128);
  EXPECT_EQ(differing(thumbnail, 0, 0, expected, 0, 0, 128, 128), 0);
  destroy_bitmap(expected);
  destroy_bitmap(thumbnail);
}

TEST_F(Share, SheetOfGivenFilesKeepsEachInItsPlace) {
  const std::string fixtures = fixture_path("companion");
  const RunResult result =
      run_companion("sheet -o sheet.png '" + fixtures + "/pyramid.txt' '" + fixtures +
                        "/no_model.txt' '" + fixtures + "/prism.obj'",
                    directory);
  // The file without a model is said and counted, and the sheet is still made.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("no_model.txt: gives no model"), std::string::npos) << result.err;
  PALETTE palette;
  BITMAP* sheet = load_png((directory + "/sheet.png").c_str(), palette);
  ASSERT_NE(sheet, nullptr);
  constexpr int kCell = 192, kCaption = 28;
  ASSERT_EQ(sheet->w, 3 * kCell);
  ASSERT_EQ(sheet->h, kCell + kCaption);

  load_model_file((fixtures + "/pyramid.txt").c_str());
  BITMAP* pyramid = fitted(model_get(1), kCell, kCell);
  EXPECT_EQ(differing(sheet, 0, 0, pyramid, 0, 0, kCell, kCell), 0);
  destroy_bitmap(pyramid);

  int empty_cell = 0, captions = 0;
  for (int y = 0; y < kCell; y++) {
    for (int x = kCell; x < 2 * kCell; x++) empty_cell += getpixel(sheet, x, y) != 0;
  }
  for (int y = kCell; y < kCell + kCaption; y++) {
    for (int x = kCell; x < 2 * kCell; x++) captions += getpixel(sheet, x, y) != 0;
  }
  EXPECT_EQ(empty_cell, 0) << "no model drawn for no_model.txt";
  EXPECT_GT(captions, 20) << "its name is there";
  int prism = 0;
  for (int y = 0; y < kCell; y++) {
    for (int x = 2 * kCell; x < 3 * kCell; x++) prism += getpixel(sheet, x, y) != 0;
  }
  EXPECT_GT(prism, 1000) << "the OBJ file's model fills its cell";
  destroy_bitmap(sheet);
}

}  // namespace
