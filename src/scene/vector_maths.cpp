// Vector and matrix maths in doubles: normalising, transforming, repairing an orientation.

#include "scene/vector_maths.h"

#include <climits>  // Required for: INT_MAX, INT_MIN
#include <cmath>    // Required for: std::sqrt

// The start orientation is left-handed on purpose: the first orthonormalise flips row 0.
static const Matrix3 start_orientation_rows = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};

Vector3 normalise(Vector3 v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0) return v;
  return Vector3{v.x / length, v.y / length, v.z / length};
}

void transform_vector(Vector3& v, const Matrix3& m) {
  const Vector3 old = v;
  v.x = m.row[0].x * old.x + m.row[0].y * old.y + m.row[0].z * old.z;
  v.y = m.row[1].x * old.x + m.row[1].y * old.y + m.row[1].z * old.z;
  v.z = m.row[2].x * old.x + m.row[2].y * old.y + m.row[2].z * old.z;
}

void orthonormalise(Matrix3& m) {
  const Vector3 r2 = normalise(m.row[2]);
  Vector3 r1 = m.row[1];
  // Which component of r1 is solved for depends on r2, and the bounds are strict: r2 lying
  // exactly on the x or y axis takes the second or third case.
  if (r2.x > -1 && r2.x < 1) {
    if (r2.y > -1 && r2.y < 1) {
      if (r2.z == 0) return;  // a zero r2, or one with no z to divide by: leave m as it was
      r1.z = -(r2.x * r1.x + r2.y * r1.y) / r2.z;
    } else {
      r1.y = -(r2.x * r1.x + r2.z * r1.z) / r2.y;
    }
  } else {
    r1.x = -(r2.y * r1.y + r2.z * r1.z) / r2.x;
  }
  r1 = normalise(r1);
  if (r1.x == 0 && r1.y == 0 && r1.z == 0) return;  // r1 was parallel to r2: no axes to build
  // Row 0's old value is never read: it is rebuilt, so the result is always right-handed.
  m.row[0] =
      Vector3{r1.y * r2.z - r1.z * r2.y, r1.z * r2.x - r1.x * r2.z, r1.x * r2.y - r1.y * r2.x};
  m.row[1] = r1;
  m.row[2] = r2;
}

void set_start_orientation(Matrix3& m) {
  for (int i = 0; i < 3; ++i) m.row[i] = start_orientation_rows.row[i];
}

double dot_product(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

static double element(const Matrix3& m, int i, int j) {
  const Vector3& r = m.row[i];
  return j == 0 ? r.x : j == 1 ? r.y : r.z;
}

void matrix_multiply(Matrix3& p, const Matrix3& q) {
  // Into a temporary first: every element of the product reads a whole column of the old p.
  double out[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[i][j] = element(q, i, 0) * element(p, 0, j) + element(q, i, 1) * element(p, 1, j) +
                  element(q, i, 2) * element(p, 2, j);
  for (int i = 0; i < 3; ++i) p.row[i] = Vector3{out[i][0], out[i][1], out[i][2]};
}

int truncate_to_int(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);  // the conversion itself cuts towards zero
}
