// Whether this build runs under AddressSanitizer. It reserves terabytes of address space for
// its shadow memory at start-up, so a process of such a build given a limit on its address
// space dies before main, or has every later allocation refused: the code that starts
// children under limits leaves that one out there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_SANITIZED 1
#endif
#endif
#ifndef KORVANE_SANITIZED
#define KORVANE_SANITIZED 0
#endif
