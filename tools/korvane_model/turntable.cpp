// korvane_model render --turntable: the model turning once round as an animated GIF, one
// frame per step of the viewer's timer, written with Debian's GIF library (libgif-dev).

#include <allegro.h>  // Required for: BITMAP, create_bitmap_ex
#include <fcntl.h>    // Required for: open()
#include <gif_lib.h>  // Required for: EGifOpenFileName and the rest of the encoder
#include <unistd.h>   // Required for: close()

#include <cerrno>
#include <cmath>  // Required for: std::cos, std::sin
#include <cstdio>
#include <cstring>  // Required for: std::strerror

#include "companion.h"
#include "shell/present.h"  // Required for: FRAME_PERIOD_MS
#include "shell/startup.h"  // Required for: data_file

constexpr double TURNTABLE_TILT = -0.35;  // radians about the view's x axis: seen from above
constexpr int TURNTABLE_DELAY = FRAME_PERIOD_MS / 10;  // hundredths of a second per frame,
                                                       // the viewer's own pace
constexpr int TURNTABLE_COLOURS = 256;
constexpr int TURNTABLE_VGA_MAX = 63;  // the palette's components are 6-bit

// The start orientation turned by angle about the view's upright, then tilted towards the
// viewer. Each row is a model axis in view coordinates, so each row turns as a vector.
static Matrix3 turntable_orientation(double angle) {
  Matrix3 m;
  set_start_orientation(m);
  const double c = std::cos(angle), s = std::sin(angle);
  const double ct = std::cos(TURNTABLE_TILT), st = std::sin(TURNTABLE_TILT);
  for (Vector3& r : m.row) {
    const Vector3 turned = {c * r.x + s * r.z, r.y, -s * r.x + c * r.z};
    r = Vector3{turned.x, ct * turned.y - st * turned.z, st * turned.y + ct * turned.z};
  }
  return m;
}

// The loop extension: the browsers' and viewers' way to say "for ever" (a count of 0).
static int turntable_put_loop(GifFileType* gif) {
  static const unsigned char LOOP_FOREVER[3] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                 EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
                 EGifPutExtensionBlock(gif, 3, LOOP_FOREVER) == GIF_OK &&
                 EGifPutExtensionTrailer(gif) == GIF_OK
             ? 0
             : -1;
}

static int turntable_put_frame(GifFileType* gif, BITMAP* frame) {
  GraphicsControlBlock control = {DISPOSE_DO_NOT, false, TURNTABLE_DELAY, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, (int)length, extension) != GIF_OK) return -1;
  if (EGifPutImageDesc(gif, 0, 0, frame->w, frame->h, false, nullptr) != GIF_OK) return -1;
  for (int y = 0; y < frame->h; y++) {
    if (EGifPutLine(gif, frame->line[y], frame->w) != GIF_OK) return -1;
  }
  return 0;
}

int companion_write_turntable(const char* path, const Model* source, int frames, int size) {
  BITMAP* frame = create_bitmap_ex(8, size, size);
  if (!frame) {
    companion_message("cannot create a %dx%d bitmap", size, size);
    return COMPANION_FAILED;
  }
  GifColorType colours[TURNTABLE_COLOURS];
  const RGB* palette = static_cast<const RGB*>(data_file[2].dat);
  for (int i = 0; i < TURNTABLE_COLOURS; i++) {
    colours[i].Red = (GifByteType)(palette[i].r * 255 / TURNTABLE_VGA_MAX);
    colours[i].Green = (GifByteType)(palette[i].g * 255 / TURNTABLE_VGA_MAX);
    colours[i].Blue = (GifByteType)(palette[i].b * 255 / TURNTABLE_VGA_MAX);
  }
  int error = 0;
  // Trap: EGifOpenFileName creates the file readable by its owner alone; a picture to
  // share gets the mode any new file gets.
  // Only a file made here is removed on a failure: the path may name a device.
  int created = 1;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = 0;
    fd = open(path, O_WRONLY | O_TRUNC);
  }
  const int open_errno = errno;
  GifFileType* gif = fd >= 0 ? EGifOpenFileHandle(fd, &error) : nullptr;
  if (fd >= 0 && !gif) close(fd);
  ColorMapObject* map = gif ? GifMakeMapObject(TURNTABLE_COLOURS, colours) : nullptr;
  int failed = !gif || !map;
  if (!failed) {
    EGifSetGifVersion(gif, true);  // the delay and the loop are GIF89 extensions
    failed =
        EGifPutScreenDesc(gif, size, size, 8, 0, map) != GIF_OK || turntable_put_loop(gif) != 0;
  }
  for (int k = 0; k < frames && !failed; k++) {
    const Matrix3 orientation = turntable_orientation(2 * M_PI * k / frames);
    companion_draw_fitted(source, &orientation, COMPANION_THUMBNAIL_CELL, frame, 0, 0, size);
    failed = turntable_put_frame(gif, frame) != 0;
  }
  if (gif && gif->Error) error = gif->Error;
  if (gif && EGifCloseFile(gif, &error) != GIF_OK) failed = 1;
  if (map) GifFreeMapObject(map);
  destroy_bitmap(frame);
  if (failed) {
    const char* why = fd < 0 ? std::strerror(open_errno) : error ? GifErrorString(error) : nullptr;
    companion_message("%s: cannot write: %s", path, why ? why : "GIF error");
    if (created && fd >= 0) std::remove(path);
    return COMPANION_FAILED;
  }
  return 0;
}
