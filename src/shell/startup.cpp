// The life of the process: command line, Allegro and the window, the data file, the back
// buffer, the timer, the viewer loop and shutdown.

#include "shell/startup.h"

#include <unistd.h>  // Required for: access(), readlink()

#include <clocale>  // Required for: setlocale(), numbers read with a decimal point
#include <cstdint>  // Required for: uintptr_t
#include <cstdio>
#include <cstdlib>  // Required for: getenv(), setenv()
#include <cstring>
#include <ctime>  // Required for: time(), the random seed
#ifdef __linux__
#include <sys/mman.h>   // Required for: madvise(), the back buffer's pages at once
#include <sys/prctl.h>  // Required for: prctl(), the timer slack of the library's thread
#endif

#include "draw/draw.h"
#include "draw/render.h"  // Required for: RENDER_MAX_POINTS
#include "model/model_file.h"
#include "scene/random.h"
#include "shell/command_line.h"  // Required for: command_line_answer
#include "shell/model_import.h"  // Required for: model_import_open
#include "shell/present.h"
#include "shell/viewer.h"

#ifndef KORVANE_DATA_DIR
#define KORVANE_DATA_DIR "/usr/local/share/korvane"
#endif

// ----------------------------------------------------------------------------------------
// Globals
// ----------------------------------------------------------------------------------------
char model_file_name[MODEL_FILE_NAME_SIZE] = "";

// ----------------------------------------------------------------------------------------
// Messages
// ----------------------------------------------------------------------------------------
static const char USAGE_TEXT[] =
    "korvane_show - Korvane model viewer.\nUsage:  korvane_show.exe [model_filename]\n\n"
    "Without parameters show built-in models. With parameter 'model_filename'\n"
    "load model from specified file. For documentationt read 'readme.txt'.";
static const char STARTUP_FAILED[] = "Error graphics startup!";

// Windowed drivers from the most capable to the plainest.
#ifdef ALLEGRO_WINDOWS
static const int WINDOW_DRIVERS[] = {GFX_DIRECTX_OVL, GFX_DIRECTX_WIN, GFX_GDI};
#else
static const int WINDOW_DRIVERS[] = {GFX_AUTODETECT_WINDOWED, GFX_XWINDOWS};
#endif

static int allegro_running = 0;  // 0 when there was no system to start (no display)

// Messages are never shown over the graphics window. Without a system there is no mode to
// leave, and allegro_message prints to standard output.
static void text_mode_for_message() {
  if (allegro_running) set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
}

static int is_help_argument(const char* arg) {
  return std::strcmp(arg, "/?") == 0 || std::strcmp(arg, "/h") == 0 || std::strcmp(arg, "-h") == 0;
}

// ----------------------------------------------------------------------------------------
// Start-up and shutdown
// ----------------------------------------------------------------------------------------
// How late the kernel may wake the library's background thread, in nanoseconds: up to the
// 10 ms at which that thread handles the window's events.
static constexpr unsigned long BACKGROUND_TIMER_SLACK_NS = 9000000;

// The calling thread's timer slack, inherited by the threads it creates; 0 restores the default.
static void set_timer_slack(unsigned long nanoseconds) {
#ifdef __linux__
  prctl(PR_SET_TIMERSLACK, nanoseconds, 0, 0, 0);
#else
  (void)nanoseconds;
#endif
}

int start_allegro() {
  // On X, allegro_init starts a background thread that sleeps 1 ms at a time to handle the
  // window's events every 10 ms: a thousand wake-ups a second, most of an idle viewer's CPU.
  // Only that thread gets the larger slack; the timer's thread and this one keep the default.
  set_timer_slack(BACKGROUND_TIMER_SLACK_NS);
  const int init_failed = allegro_init() != 0;
  set_timer_slack(0);
  // Without a display allegro_init fails, and installing the keyboard then would crash.
  if (init_failed) {
    allegro_running = 0;
    return 1;
  }
  allegro_running = 1;
  install_keyboard_in_c_locale();
  install_timer();
  return 0;
}

void install_keyboard_in_c_locale() {
  // The keyboard driver sets the process locale from the environment and loads that locale's
  // input tables, which cost a good part of start-up and which the viewer never uses: keys
  // are taken by scan code. Under a locale with a decimal comma the model reader's sscanf
  // would also read "1.5" as 1. So the driver is started under the C locale.
  char saved[256] = "";
  const char* lc_all = std::getenv("LC_ALL");
  const bool had_lc_all = lc_all != nullptr;
  if (had_lc_all) std::snprintf(saved, sizeof saved, "%s", lc_all);
  setenv("LC_ALL", "C", 1);
  install_keyboard();
  if (had_lc_all) {
    setenv("LC_ALL", saved, 1);
  } else {
    unsetenv("LC_ALL");
  }
  std::setlocale(LC_NUMERIC, "C");
}

int find_data_file(const char* argv0, char* out, int size) {
  std::snprintf(out, size, "%s", DATA_FILE_NAME);
  if (access(out, R_OK) == 0) return 0;

  char exe[1024];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
  } else if (argv0) {
    std::snprintf(exe, sizeof exe, "%s", argv0);
  } else {
    exe[0] = 0;
  }
  char* slash = std::strrchr(exe, '/');
  if (slash) {
    *slash = 0;
    std::snprintf(out, size, "%s/%s", exe, DATA_FILE_NAME);
    if (access(out, R_OK) == 0) return 0;
    // Installed under another prefix than the one built in (a package's /usr, say): the
    // data directory stands beside the program's bin directory.
    std::snprintf(out, size, "%s/../share/korvane/%s", exe, DATA_FILE_NAME);
    if (access(out, R_OK) == 0) return 0;
  }
  std::snprintf(out, size, "%s/%s", KORVANE_DATA_DIR, DATA_FILE_NAME);
  if (access(out, R_OK) == 0) return 0;
  std::snprintf(out, size, "%s", DATA_FILE_NAME);
  return 1;
}

int check_data_file(const DATAFILE* data) {
  static const int EXPECTED[] = {DAT_FONT, DAT_FONT, DAT_PALETTE};
  for (int i = 0; i < 3; i++) {
    if (data[i].type == DAT_END || data[i].type != EXPECTED[i] || data[i].dat == nullptr) return 1;
  }
  return 0;
}

static const char* program_path = nullptr;  // argv[0], to find the data file beside it

int start_graphics() {
  int opened = -1;
  for (int driver : WINDOW_DRIVERS) {
    opened = set_gfx_mode(driver, SCREEN_SIZE, SCREEN_SIZE, 0, 0);
    if (opened == 0) break;
  }
  if (opened != 0) {
    text_mode_for_message();
    allegro_message("Unable to set graphics mode: %s\n", allegro_error);
    return 1;
  }
  set_display_switch_mode(SWITCH_BACKGROUND);
  set_display_switch_mode(SWITCH_BACKAMNESIA);

  char path[1024];
  find_data_file(program_path, path, sizeof path);
  if (load_data_file(path) != 0) {
    text_mode_for_message();
    allegro_message("Error loading %s!\n", DATA_FILE_NAME);
    return 1;
  }
  // set_palette with no wait for a vertical retrace: a window has none to wait for, and on X
  // the library emulates one, which held the first frame back by about 28 ms.
  set_palette_range(static_cast<RGB*>(data_file[2].dat), 0, PAL_SIZE - 1, FALSE);

  if (create_back_buffer(SCREEN_W, SCREEN_H) != 0) {
    unload_datafile(data_file);
    data_file = nullptr;
    text_mode_for_message();
    return 1;
  }

  tick_count = 0;
  install_int(timer_tick, FRAME_PERIOD_MS);
  return 0;
}

int load_data_file(const char* path) {
  data_file = load_datafile(path);
  if (data_file && check_data_file(data_file) != 0) {
    unload_datafile(data_file);
    data_file = nullptr;
  }
  return data_file ? 0 : 1;
}

#ifdef MADV_POPULATE_WRITE
constexpr int STARTUP_POPULATE_WRITE = MADV_POPULATE_WRITE;
#else
constexpr int STARTUP_POPULATE_WRITE = 23;  // Linux 5.14's value, for older headers
#endif

// The pages of a fresh bitmap, all made at once. One at a time, as the first clear touches
// them, the 64 of the 512x512 back buffer were a fifth of the page faults of a thumbnail,
// each dear on a virtual machine. A kernel without the request (before Linux 5.14) faults
// them in as before.
static void populate_bitmap(BITMAP* bitmap) {
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  const uintptr_t first = (uintptr_t)bitmap->dat & ~(page - 1);
  const uintptr_t end = (uintptr_t)bitmap->dat + (uintptr_t)bitmap->w * (uintptr_t)bitmap->h;
  madvise((void*)first, end - first, STARTUP_POPULATE_WRITE);
}

int create_back_buffer(int width, int height) {
  back_buffer = create_bitmap(width, height);
  if (!back_buffer) return 1;
  populate_bitmap(back_buffer);
  reserve_frame_memory();
  draw_line(0, 0, 0, SCREEN_LAST);
  draw_line(0, SCREEN_LAST, SCREEN_LAST, SCREEN_LAST);
  draw_line(SCREEN_LAST, SCREEN_LAST, SCREEN_LAST, 0);
  draw_line(SCREEN_LAST, 0, 0, 0);
  return 0;
}

int start_headless(const char* data_path) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return HEADLESS_NO_ALLEGRO;
  set_color_depth(8);
  if (load_data_file(data_path) != 0) return HEADLESS_NO_DATA_FILE;
  if (create_back_buffer(SCREEN_SIZE, SCREEN_SIZE) != 0) return HEADLESS_NO_BITMAP;
  set_clip_area(0, 0, SCREEN_LAST, SCREEN_LAST);
  return 0;
}

void reserve_frame_memory() {
  // Allegro's filler grows its scratch memory the first time it meets a polygon of more
  // corners than any before; a polygon of the most the render list holds settles it here.
  static const int corners[2 * RENDER_MAX_POINTS] = {};
  polygon(back_buffer, RENDER_MAX_POINTS, corners, COLOUR_BACKGROUND);
  clear_bitmap(back_buffer);
}

void stop_graphics() {
  if (back_buffer) destroy_bitmap(back_buffer);
  back_buffer = nullptr;
  if (data_file) unload_datafile(data_file);
  data_file = nullptr;
}

int korvane_main(int argc, char** argv) {
  program_path = argc > 0 ? argv[0] : nullptr;
  int answered = 0;
  if (command_line_answer(argc, argv, stdout, &answered)) return answered;
  start_allegro();

  if (argc == 2) {
    if (is_help_argument(argv[1])) {
      text_mode_for_message();
      // On a terminal the text needs its own line break not to run into the shell's prompt;
      // a message window adds one only where the text has none, so it shows the same.
      allegro_message("%s\n", USAGE_TEXT);
      return 0;
    }
    // A shortened name could name another file: refuse it instead.
    if (std::strlen(argv[1]) >= MODEL_FILE_NAME_SIZE) {
      text_mode_for_message();
      allegro_message("Model file name too long (more than %d characters): not loaded.\n",
                      MODEL_FILE_NAME_SIZE - 1);
      return 1;
    }
    std::snprintf(model_file_name, sizeof model_file_name, "%s", argv[1]);
    model_import_open(model_file_name);
  }

  if (!allegro_running) {
    allegro_message("Unable to set graphics mode: %s\n",
                    allegro_error[0] ? allegro_error : "no display to open a window on");
    allegro_message("%s\n", STARTUP_FAILED);
    return 1;
  }
  if (start_graphics() != 0) {
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    allegro_message("%s\n", STARTUP_FAILED);
    return 1;
  }
  set_clip_area(0, 0, SCREEN_LAST, SCREEN_LAST);
  random_seed(static_cast<int32_t>(time(nullptr)));
  viewer_loop();
  stop_graphics();
  return 0;
}
