// The wall and CPU time of whole processes, started as a file manager starts a thumbnailer:
// posix_spawn from a small program, the commands taking turns in every round (in a new order
// each round) so that all of them see the same load. A Python harness added one to four
// milliseconds to every run.
//
//   spawn_time RUNS 'COMMAND ARGS...' ['COMMAND ARGS...' ...]
//
// Each command is split at spaces; its output goes to /dev/null. Prints a line a command:
// wall median, wall minimum and CPU median (user and system, of the process) in ms.

#include <fcntl.h>         // Required for: open, the /dev/null the commands write to
#include <spawn.h>         // Required for: posix_spawn
#include <sys/resource.h>  // Required for: rusage, the CPU time of one run
#include <sys/wait.h>      // Required for: wait4
#include <time.h>          // Required for: clock_gettime

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

static double spawn_now() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static double spawn_median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int main(int argc, char** argv) {
  const int runs = argc > 2 ? std::atoi(argv[1]) : 0;
  if (runs < 1) {
    std::fprintf(stderr, "usage: spawn_time RUNS 'COMMAND ARGS...' ...\n");
    return 2;
  }
  std::vector<std::vector<std::string>> commands;
  for (int i = 2; i < argc; ++i) {
    std::istringstream words(argv[i]);
    std::vector<std::string> command;
    for (std::string word; words >> word;) command.push_back(word);
    commands.push_back(command);
  }
  const int null = open("/dev/null", O_WRONLY);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, null, 1);
  posix_spawn_file_actions_adddup2(&actions, null, 2);
  std::vector<std::vector<double>> walls(commands.size()), cpus(commands.size());
  std::vector<size_t> order(commands.size());
  for (size_t c = 0; c < order.size(); ++c) order[c] = c;
  unsigned long long seed = 1;
  for (int run = 0; run < runs; ++run) {
    // Each round in another order (a fixed sequence of shuffles): a command pays for what the
    // one before it left in the caches, so no command may always follow the same other (the
    // first after /bin/true was a millisecond slower than the same program after itself).
    for (size_t k = order.size(); k > 1; --k) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      std::swap(order[k - 1], order[(seed >> 33) % k]);
    }
    for (size_t turn = 0; turn < commands.size(); ++turn) {
      const size_t c = order[turn];
      std::vector<char*> args;
      for (std::string& word : commands[c]) args.push_back(&word[0]);
      args.push_back(nullptr);
      const double start = spawn_now();
      pid_t child = 0;
      if (posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "spawn_time: cannot start %s\n", args[0]);
        return 1;
      }
      int status = 0;
      rusage usage = {};
      wait4(child, &status, 0, &usage);
      walls[c].push_back(spawn_now() - start);
      cpus[c].push_back((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "spawn_time: %s ended with status %d\n", argv[2 + c], status);
        return 1;
      }
    }
  }
  for (size_t c = 0; c < commands.size(); ++c)
    std::printf("%.3f %.3f %.3f\n", spawn_median(walls[c]),
                *std::min_element(walls[c].begin(), walls[c].end()), spawn_median(cpus[c]));
  return 0;
}
