// Textures of imported models, decoded by the image library; only korvane_import decodes
// them (import_texture_mean.cpp averages one over a face).

#include <stb_image.h>  // Required for: stbi_load_from_memory, stbi_info_from_memory

#include <climits>  // Required for: INT_MAX
#include <cstring>  // Required for: memcpy

#include "import_read_local.h"

constexpr long IMPORT_TEXTURE_PIXELS = 64L << 20;  // pixels of the largest texture decoded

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
