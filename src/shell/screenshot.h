// F12: the view as it is on the screen, saved as a PNG under a new name in the working
// directory, never over an existing file.
#pragma once

constexpr int SCREENSHOT_MAX_NUMBER = 9999;  // korvane_9999.png is the last name tried
constexpr int SCREENSHOT_NAME_SIZE = 32;     // bytes of a name, the terminating NUL included

// Writes back_buffer in the display's palette as korvane_NNN.png (001, 002, ... then 1000 and
// on), the first number after the last one this process wrote whose name is free. The file
// appears whole or not at all. Needs back_buffer. Returns 0 and the name in name_out
// (SCREENSHOT_NAME_SIZE bytes, may be nullptr), or -1 with no file made or changed.
int screenshot_save(char* name_out);
