// Vector and matrix maths in doubles. A Matrix3 is three rows; as an orientation its rows are
// the model's x, y and z axes in view coordinates (viewer at the origin looking along +z,
// x to the right, y upwards). Operations work in place or return by value; none allocates.
#pragma once

struct Vector3 {
  double x;
  double y;
  double z;
};

struct Matrix3 {
  Vector3 row[3];
};

// v divided by its length; a zero vector is returned unchanged.
Vector3 normalise(Vector3 v);
// v <- (row 0 . v, row 1 . v, row 2 . v).
void transform_vector(Vector3& v, const Matrix3& m);
// Repairs an orientation: row 2 keeps its direction, row 1 is bent perpendicular to it,
// row 0 is rebuilt as row 1 x row 2. Leaves m as it was where it would divide by zero (row 2
// of zero length, or with no z where z is solved for) or where row 1 lies along row 2.
void orthonormalise(Matrix3& m);
// m <- rows (1, 0, 0), (0, 1, 0), (0, 0, -1): left-handed, +z side towards the viewer.
void set_start_orientation(Matrix3& m);
double dot_product(const Vector3& a, const Vector3& b);
// p <- q x p.
void matrix_multiply(Matrix3& p, const Matrix3& q);
// v truncated towards zero, held within the int range; NaN gives 0. Never overflows.
int truncate_to_int(double v);
