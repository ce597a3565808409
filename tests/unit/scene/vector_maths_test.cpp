// The vector maths: orthonormalise's three cases and its guards, the start orientation,
// transforming, multiplying, and the truncation every projection relies on.

#include "scene/vector_maths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

void expect_rows(const Matrix3& m, const Matrix3& want) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.row[i].x, want.row[i].x) << "row " << i;
    EXPECT_EQ(m.row[i].y, want.row[i].y) << "row " << i;
    EXPECT_EQ(m.row[i].z, want.row[i].z) << "row " << i;
  }
}

TEST(VectorMaths, StartOrientationIsLeftHandedAndTheFirstRepairFlipsRowZero) {
  Matrix3 m = {{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
  set_start_orientation(m);
  expect_rows(m, {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});
  orthonormalise(m);
  expect_rows(m, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});
}

TEST(VectorMaths, OrthonormaliseTakesTheCaseThatRowTwoSelects) {
  struct Case {
    const char* what;
    Matrix3 in;
    Matrix3 want;
  };
  const Case cases[] = {
      // Doubled identity: r2 normalised, r1.z solved (stays 0), r1 normalised, r0 rebuilt.
      {"doubled identity",
       {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}},
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      // r2 on the x axis: the third case recomputes r1.x, so r1's x share vanishes.
      {"r2 = (1, 0, 0)",
       {{{7, 7, 7}, {0.5, 1, 0}, {1, 0, 0}}},
       {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
      // r2 on the y axis: the second case recomputes r1.y.
      {"r2 = (0, -3, 0)",
       {{{7, 7, 7}, {1, 0.25, 0}, {0, -3, 0}}},
       {{{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}}},
      // General r2: r1.z solved from r2 . r1 = 0.
      {"r2 = (0, 3, 4)",
       {{{7, 7, 7}, {0, 4, 0}, {0, 3, 4}}},
       {{{1, 0, 0}, {0, 0.8, -0.6}, {0, 0.6, 0.8}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix3 m = c.in;
    orthonormalise(m);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(m.row[i].x, c.want.row[i].x, 1e-15);
      EXPECT_NEAR(m.row[i].y, c.want.row[i].y, 1e-15);
      EXPECT_NEAR(m.row[i].z, c.want.row[i].z, 1e-15);
    }
  }
}

TEST(VectorMaths, OrthonormaliseLeavesAMatrixItCannotRepairAsItWas) {
  const Matrix3 cases[] = {
      {{{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}},      // r2 of zero length
      {{{1, 2, 3}, {4, 5, 6}, {0.6, 0.8, 0}}},  // first case with r2.z = 0
      {{{1, 2, 3}, {0, 0, 5}, {0, 0, 2}}},      // r1 parallel to r2: nothing left of it
  };
  for (const Matrix3& in : cases) {
    Matrix3 m = in;
    orthonormalise(m);
    expect_rows(m, in);
  }
}

TEST(VectorMaths, NormaliseDividesByTheLengthAndLeavesZeroAlone) {
  const Vector3 v = normalise(Vector3{3, 0, -4});
  EXPECT_EQ(v.x, 0.6);
  EXPECT_EQ(v.y, 0.0);
  EXPECT_EQ(v.z, -0.8);
  const Vector3 zero = normalise(Vector3{0, 0, 0});
  EXPECT_EQ(zero.x, 0.0);
  EXPECT_EQ(zero.y, 0.0);
  EXPECT_EQ(zero.z, 0.0);
}

TEST(VectorMaths, TransformUsesTheOldVectorForEveryComponent) {
  // The transpose of the start orientation turns the model's +z towards the viewer.
  const Matrix3 start_transposed = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  Vector3 v{0, 0, 100};
  transform_vector(v, start_transposed);
  EXPECT_EQ(v.x, 0.0);
  EXPECT_EQ(v.y, 0.0);
  EXPECT_EQ(v.z, -100.0);

  // A quarter turn: each new component must read the vector from before the call.
  const Matrix3 quarter = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  Vector3 w{1, 2, 3};
  transform_vector(w, quarter);
  EXPECT_EQ(w.x, -2.0);
  EXPECT_EQ(w.y, 1.0);
  EXPECT_EQ(w.z, 3.0);
}

TEST(VectorMaths, MatrixMultiplyPutsTheSecondArgumentOnTheLeft) {
  Matrix3 p = {{{1, 2, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Matrix3 q = {{{1, 0, 0}, {3, 1, 0}, {0, 0, 2}}};
  matrix_multiply(p, q);  // q x p, not p x q (which would give row 0 = (7, 2, 0))
  expect_rows(p, {{{1, 2, 0}, {3, 7, 0}, {0, 0, 2}}});
  EXPECT_EQ(dot_product(Vector3{1, 2, 3}, Vector3{4, -5, 6}), 12.0);
}

TEST(VectorMaths, TruncationCutsTowardsZeroAndHoldsTheIntRange) {
  EXPECT_EQ(truncate_to_int(-5.44), -5);
  EXPECT_EQ(truncate_to_int(10.89), 10);
  EXPECT_EQ(truncate_to_int(-0.99), 0);
  EXPECT_EQ(truncate_to_int(1e300), INT_MAX);
  EXPECT_EQ(truncate_to_int(-1e300), INT_MIN);
  EXPECT_EQ(truncate_to_int(std::nan("")), 0);
}

}  // namespace
