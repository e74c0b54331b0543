#pragma once
// A fresh folder under the system's temporary folder for one test, removed afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo::testing {

// Tells apart two test runs at once on one machine (a sanitizer build beside a plain one, or
// two checkouts): part of every scratch path a test makes.
inline const std::string& RunToken() {
  static const std::string token = std::to_string(std::random_device{}() % 1000000u);
  return token;
}

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's name holds a slash ("Name/Case"): one folder all the same.
    std::string name = info ? std::string(info->name()) : std::string("t");
    for (char& c : name)
      if (c == '/' || c == '\\') c = '-';
    path_ = TempFolder() + PathSeparator() + "velmo-" + tag + "-" + name + "-" + RunToken() + "-" +
            std::to_string(Counter()++);
    static_cast<void>(RemoveTree(path_));  // a fresh name: nothing should be there, and MakeFolder says if it was
    if (!MakeFolder(path_)) ADD_FAILURE() << "no scratch folder at " << path_;
  }
  ~ScratchDir() { static_cast<void>(RemoveTree(path_)); }  // scratch only: the next run names its own
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + PathSeparator() + name; }

 private:
  static int& Counter() {
    static int n = 0;
    return n;
  }
  std::string path_;
};

// Whole file as bytes; empty when it cannot be read.
inline std::string ReadWhole(const std::string& path) {
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

inline bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace velmo::testing
