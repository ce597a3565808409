// A texture averaged over a face, so that the face can take one flat colour. Pure arithmetic
// on texels already decoded (by import_texture.cpp, in korvane_import).

#include <cmath>  // Required for: std::floor, std::isfinite

#include "import_read_local.h"

constexpr int IMPORT_TEXTURE_GRID = 4;  // a face is sampled at the centres of 4 x 4 sub-triangles

// The texel at (u, v), repeated outside 0 to 1; v runs up the image, rows run down it.
static const unsigned char* texture_at(const ImportTexture* texture, double u, double v) {
  u -= std::floor(u);
  v -= std::floor(v);
  int x = static_cast<int>(u * texture->width);
  int y = static_cast<int>((1 - v) * texture->height);
  if (x < 0) x = 0;
  if (x >= texture->width) x = texture->width - 1;
  if (y < 0) y = 0;
  if (y >= texture->height) y = texture->height - 1;
  return &texture->texels[(static_cast<size_t>(y) * static_cast<size_t>(texture->width) +
                           static_cast<size_t>(x)) *
                          4];
}

ImportColour import_texture_mean(const ImportTexture* texture, const double* uv) {
  ImportColour mean = {1, 1, 1};
  if (texture->width <= 0 || texture->height <= 0) return mean;
  for (int k = 0; k < 6; ++k)
    if (!std::isfinite(uv[k])) return mean;
  // The centres of the N x N sub-triangles of an even split: equal areas, so the plain mean
  // of the samples is the mean over the face. Corners alone would miss a face's middle.
  double sum[3] = {0, 0, 0}, weight = 0;
  const int n = IMPORT_TEXTURE_GRID;
  for (int i = 0; i < n; ++i)
    for (int j = 0; i + j < n; ++j)
      for (int flip = 0; flip < 2; ++flip) {
        if (flip && i + j == n - 1) continue;  // the upside-down ones stop a row earlier
        const double s = (i + (flip ? 2.0 : 1.0) / 3) / n;
        const double t = (j + (flip ? 2.0 : 1.0) / 3) / n;
        const double r = 1 - s - t;
        const double u = r * uv[0] + s * uv[2] + t * uv[4];
        const double v = r * uv[1] + s * uv[3] + t * uv[5];
        const unsigned char* texel = texture_at(texture, u, v);
        // Fully transparent texels carry no colour the viewer could show.
        const double alpha = texel[3] / 255.0;
        for (int c = 0; c < 3; ++c) sum[c] += alpha * import_srgb_decode(texel[c] / 255.0);
        weight += alpha;
      }
  if (weight <= 0) return mean;
  // Averaged in linear light: a face of black and white stripes is a middle grey to the eye.
  mean.r = import_srgb_encode(sum[0] / weight);
  mean.g = import_srgb_encode(sum[1] / weight);
  mean.b = import_srgb_encode(sum[2] / weight);
  return mean;
}
