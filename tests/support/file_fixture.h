// A fresh working folder per test, with a tiles folder in it, left again at the end, and
// whole-file reading and writing for the expected bytes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "test_host.h"

class FileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host = &install_test_host();
    previous = std::filesystem::current_path();
    char pattern[] = "/tmp/tarnwick-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::current_path(folder);
    std::filesystem::create_directory("tiles");
  }
  void TearDown() override {
    install_test_host();  // closes a file left open by a stopped routine
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  TestHost* host = nullptr;
  std::filesystem::path previous;
  std::filesystem::path folder;
};
