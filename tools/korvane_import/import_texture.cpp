// Textures of imported models: decoded by the image library, and averaged over a face so
// that the face can take one flat colour.

#include <stb_image.h>  // Required for: stbi_load_from_memory, stbi_info_from_memory

#include <climits>  // Required for: INT_MAX
#include <cmath>    // Required for: std::floor, std::isfinite
#include <cstring>  // Required for: memcpy

#include "import_read_local.h"

constexpr long IMPORT_TEXTURE_PIXELS = 64L << 20;  // pixels of the largest texture decoded
constexpr int IMPORT_TEXTURE_GRID = 4;  // a face is sampled at the centres of 4 x 4 sub-triangles

int import_texture_decode(const unsigned char* bytes, size_t size, ImportTexture* texture) {
  texture->width = texture->height = 0;
  texture->texels.clear();
  if (!bytes || size == 0 || size > static_cast<size_t>(INT_MAX)) return -1;
  const int length = static_cast<int>(size);
  int width = 0, height = 0, channels = 0;
  // The size is asked first: a forged header must not make the decoder allocate gigabytes.
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return -1;
  if (width <= 0 || height <= 0 || static_cast<long>(width) * height > IMPORT_TEXTURE_PIXELS)
    return -1;
  unsigned char* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
  if (!pixels) return -1;
  texture->width = width;
  texture->height = height;
  texture->texels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  std::memcpy(texture->texels.data(), pixels, texture->texels.size());
  stbi_image_free(pixels);
  return 0;
}

int import_texture_load(const char* path, ImportTexture* texture) {
  std::vector<unsigned char> bytes;
  char why[IMPORT_WHY_SIZE];
  texture->width = texture->height = 0;
  texture->texels.clear();
  if (import_file_load(path, &bytes, why) != 0) return -1;
  return import_texture_decode(bytes.data(), bytes.size(), texture);
}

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
