// The star field: new positions from three random bytes, the drawing from the old position,
// the move, the renewal, and the rear and side views.

#include "scene/star_field.h"

#include <gtest/gtest.h>

#include "headless.h"
#include "scene/random.h"
#include "scene_fixtures.h"

namespace {

// Every star where it is neither drawn (row -8) nor renewed for some frames.
void park_stars() {
  for (Vector3& star : stars) star = Vector3{-100, -100, 250};
}

int lit_pixels() {
  int lit = 0;
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) lit += pixel(x, y) != 0;
  return lit;
}

class StarField : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_viewer_state();
    clear_back_buffer();
    random_seed(1);  // the next new star is (47, 117, 217): bytes 167, 241, 217
    park_stars();
  }
  void TearDown() override { reset_viewer_state(); }
};

TEST_F(StarField, NewPositionsComeFromThreeBytesWithTheirMasks) {
  star_field_create();
  EXPECT_EQ(stars[0].x, 47.0);   // (167 - 128) | 8
  EXPECT_EQ(stars[0].y, 117.0);  // (241 - 128) | 4
  EXPECT_EQ(stars[0].z, 217.0);  // 217 | 144
  EXPECT_EQ(stars[1].x, (42 - 128) | 8);

  random_seed(0);
  star_field_create();
  for (const Vector3& star : stars) {
    EXPECT_EQ(star.x, -120.0);
    EXPECT_EQ(star.y, -124.0);
    EXPECT_EQ(star.z, 144.0);
  }
}

TEST_F(StarField, StarIsDrawnWhereItWasAndThenMoves) {
  stars[0] = Vector3{10, 0, 200};
  star_field_front();
  EXPECT_EQ(pixel(276, 192), 255);
  EXPECT_EQ(pixel(277, 192), 0);
  EXPECT_EQ(pixel(276, 193), 0);
  EXPECT_EQ(stars[0].x, 10.125);
  EXPECT_EQ(stars[0].y, 0.0);
  EXPECT_EQ(stars[0].z, 197.5);
  EXPECT_EQ(lit_pixels(), 1);  // the other eleven lie at row -8: not drawn
}

TEST_F(StarField, NearerStarsAreLarger) {
  struct Case {
    double z;
    int right, below;  // (277, 192) and the two pixels of row 193
  };
  const Case cases[] = {{192, 0, 0}, {150, 255, 0}, {144, 255, 0}, {140, 255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    clear_back_buffer();
    park_stars();
    stars[0] = Vector3{10.9, 0.5, c.z};  // whole parts 10 and 0
    star_field_front();
    EXPECT_EQ(pixel(276, 192), 255);
    EXPECT_EQ(pixel(277, 192), c.right);
    EXPECT_EQ(pixel(276, 193), c.below);
    EXPECT_EQ(pixel(277, 193), c.below);
    EXPECT_EQ(lit_pixels(), 1 + (c.right ? 1 : 0) + (c.below ? 2 : 0));
  }
}

TEST_F(StarField, StarsLeavingTheWindowOrComingTooNearAreRenewed) {
  struct Case {
    Vector3 star;
    bool renewed;
  };
  const Case cases[] = {
      {{119, 0, 200}, false},  // 120.49 is still inside
      {{120, 0, 200}, true},   // 121.5
      {{-120, 0, 200}, true},  {{0, 120, 200}, true}, {{0, -119, 200}, false},
      {{127, 5, 200}, true},    // a new star at the right edge: not drawn, gone next move
      {{0, -100, 200}, false},  // row -8: not drawn, still in the field
      {{1, 1, 18.5}, false},    // depth 16 is kept...
      {{1, 1, 17}, true},       // ...14.5 is not, whatever x and y are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.star.x << "," << c.star.y << "," << c.star.z);
    clear_back_buffer();
    random_seed(1);
    park_stars();
    stars[0] = c.star;
    star_field_front();
    const bool renewed = stars[0].x == 47 && stars[0].y == 117 && stars[0].z == 217;
    EXPECT_EQ(renewed, c.renewed);
  }
  // Neither the star at column 510 nor the one at row -8 leaves a pixel.
  clear_back_buffer();
  park_stars();
  stars[0] = Vector3{127, 5, 200};
  stars[1] = Vector3{0, -100, 200};
  star_field_front();
  EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(StarField, RollTurnsAndClimbShifts) {
  flight_roll = 128;  // m = 0.5
  flight_climb = 3;   // c = 3, not scaled
  stars[0] = Vector3{10, 0, 200};
  star_field_front();
  EXPECT_EQ(stars[0].y, 8.0625);   // 10.125 * 0.5, then + 3
  EXPECT_EQ(stars[0].x, 7.59375);  // 10.125 - 5.0625 * 0.5: the new y
}

TEST_F(StarField, RearViewRecedesAndRenewsAtAnEdge) {
  stars[0] = Vector3{100, 50, 200};
  star_field_rear();
  EXPECT_EQ(stars[0].z, 202.5);
  EXPECT_EQ(stars[0].x, 98.75);
  EXPECT_EQ(stars[0].y, 49.375);

  const Vector3 leaving[] = {{10, 10, 298}, {113, 0, 200}, {0, -114, 200}};
  for (const Vector3& start : leaving) {
    stars[0] = start;
    star_field_rear();
    const Vector3& s = stars[0];
    EXPECT_TRUE(s.x == 110 || s.x == -110 || s.y == 110 || s.y == -110) << s.x << "," << s.y;
    EXPECT_GE(s.x, -110);
    EXPECT_LE(s.x, 110);
    EXPECT_GE(s.y, -110);
    EXPECT_LE(s.y, 110);
    EXPECT_GE(s.z, 51);
    EXPECT_LE(s.z, 178);
  }
}

TEST_F(StarField, SideViewStreamsNearStarsFasterAndWraps) {
  stars[0] = Vector3{0, 5, 160};
  stars[1] = Vector3{0, 5, 80};
  star_field_side();
  EXPECT_EQ(stars[0].x, 2.0);
  EXPECT_EQ(stars[1].x, 4.0);
  EXPECT_EQ(stars[0].y, 5.0);

  stars[0] = Vector3{120, 5, 100};
  star_field_side();
  EXPECT_EQ(stars[0].x, -120.0);  // back at the opposite edge
  EXPECT_EQ(stars[0].y, 117.0);   // a new cross position and depth
  EXPECT_EQ(stars[0].z, 217.0);
}

TEST_F(StarField, SwapExchangesWholeParts) {
  stars[0] = Vector3{1.7, -2.3, 150.5};
  star_field_swap_xy();
  EXPECT_EQ(stars[0].x, -2.0);
  EXPECT_EQ(stars[0].y, 1.0);
  EXPECT_EQ(stars[0].z, 150.5);
  EXPECT_EQ(stars[1].x, -100.0);
}

}  // namespace
