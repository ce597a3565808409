// Shared by the model tests: a fixture that puts model number 1, the working directory and
// the diagnostics hook back as they were, and helpers to write files and describe a model.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/model.h"

// Each test runs in a fresh scratch directory, free to load into and save from model 1.
class ModelFileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Model number 1 as it was before the test, tables to their full capacity.
  void restore_model_1();
  // 1 when model number 1 is byte for byte as it was before the test.
  int model_1_unchanged();
  std::string directory;
};

// Writes text as it stands (no line-end translation) to name in the working directory.
void write_text(const std::string& name, const std::string& text);

// The whole file, or "<missing>".
std::string read_text(const std::string& name);

// A model as "name|x,y,z;...|colour:c1,c2;...", the origin and the empty corners left out.
std::string describe_model(const Model* model);
