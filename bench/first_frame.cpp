// Times the viewer's start: runs it (with the arguments given) on $DISPLAY and watches the
// screen until its window shows the first frame, which is the first that carries the white
// border. Prints the milliseconds from the start to the window being mapped and to the first
// frame, then stops the viewer it started.
//   first_frame <viewer> [model_file]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

constexpr int POLL_MICROSECONDS = 500;  // between looks at the screen
constexpr double GIVE_UP_SECONDS = 10;  // a viewer that shows nothing by then has failed
constexpr unsigned long BRIGHT = 0xC0;  // each component of the border's white is above this

static double seconds_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// A window that is unmapped between two requests makes them fail; that is no reason to stop.
static int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The viewer's top-level window once it is viewable, else 0.
static Window viewer_window(Display* display) {
  Window root_return, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count))
    return 0;
  for (unsigned i = 0; i < count && !found; i++) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::strncmp(name, "korvane_show", 12) == 0) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
          found = children[i];
      }
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

// The pixel at the window's top-left corner is white: the border has been presented.
static bool border_shown(Display* display, Window window) {
  XImage* image = XGetImage(display, window, 0, 0, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long p = XGetPixel(image, 0, 0);
  const bool white =
      ((p >> 16) & 0xFF) > BRIGHT && ((p >> 8) & 0xFF) > BRIGHT && (p & 0xFF) > BRIGHT;
  XDestroyImage(image);
  return white;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_frame <viewer> [model_file]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_frame: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_x_error);

  const double start = seconds_now();
  const pid_t viewer = fork();
  if (viewer == 0) {
    setsid();
    execv(argv[1], argv + 1);
    _exit(127);
  }
  if (viewer < 0) return 1;

  double mapped = -1, shown = -1;
  Window window = 0;
  while (seconds_now() - start < GIVE_UP_SECONDS) {
    if (!window) {
      window = viewer_window(display);
      if (window) mapped = seconds_now() - start;
    }
    if (window && border_shown(display, window)) {
      shown = seconds_now() - start;
      break;
    }
    if (waitpid(viewer, nullptr, WNOHANG) == viewer) break;
    usleep(POLL_MICROSECONDS);
  }

  kill(viewer, SIGKILL);
  waitpid(viewer, nullptr, 0);
  XCloseDisplay(display);
  if (shown < 0) {
    std::fprintf(stderr, "first_frame: no frame seen\n");
    return 1;
  }
  std::printf("window_ms %.1f first_frame_ms %.1f\n", 1e3 * mapped, 1e3 * shown);
  return 0;
}
