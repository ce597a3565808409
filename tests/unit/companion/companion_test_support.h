// Shared by the companion's tests: running the built korvane_model, writing scratch files,
// describing a model, and putting model number 1 back as it was.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/model.h"

struct RunResult {
  int status;       // the exit status, or -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs korvane_model with args (shell words, quoted by the caller where needed) in directory.
RunResult run_companion(const std::string& args, const std::string& directory);

// Writes text as it stands to path.
void write_file(const std::string& path, const std::string& text);

// The whole file, or "<missing>".
std::string read_file(const std::string& path);

// A model as "name|x,y,z;...|colour:c1,c2;...", the origin and the empty corners left out.
std::string describe_model(const Model* model);

// Each test gets a scratch directory and leaves model number 1 (and the readers' hooks) as it
// found them.
class CompanionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string directory;
};
