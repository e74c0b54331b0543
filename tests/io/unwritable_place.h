#pragma once
// Places where a writer cannot put what it writes, each for one cause the user is told: a full
// disk, a circle of links, a path through a file and a read-only place. Tests of every writer
// run over the same table, so each names its cause in the same words.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace velmo::testing {

enum class Unwritable { kFullDisk, kLinkCircle, kThroughAFile, kReadOnly };

struct UnwritableCase {
  const char* name;
  Unwritable why;
  const char* words;  // the cause, as every notice and console line says it
};

inline const std::vector<UnwritableCase>& UnwritableCases() {
  static const std::vector<UnwritableCase> cases = {
      {"full_disk", Unwritable::kFullDisk, "the disk is full"},
      {"link_circle", Unwritable::kLinkCircle, "it is a link, and the links from it lead round in a circle to no file"},
      {"through_a_file", Unwritable::kThroughAFile, "a file stands where a folder is needed on the way to it"},
      {"read_only", Unwritable::kReadOnly,
       "the folder can't be written: Velmo has no permission to write there (the folder or file is protected, or "
       "the disk or folder is read-only)"},
  };
  return cases;
}

inline std::string UnwritableName(const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; }

// Makes, in a fresh folder of its own, a place where `name` (a file, or a folder a writer is to
// make) cannot be written for `why`; Target() is the path to hand the writer, and Folder() may be
// written. Skipped() says why this system cannot make it (a small disk needs root on Linux; links
// need POSIX here). Everything goes when it does.
class UnwritablePlace {
 public:
  UnwritablePlace(Unwritable why, const std::string& name) {
    static int count = 0;
    const std::string sep(1, PathSeparator());
    folder_ = TempFolder() + sep + "velmo-unwritable-" + RunToken() + "-" + std::to_string(count++);
    static_cast<void>(RemoveTree(folder_));
    static_cast<void>(MakeFolder(folder_));
    const std::string& scratch = folder_;
    switch (why) {
      case Unwritable::kThroughAFile: {
        const std::string file = scratch + sep + "notes.txt";
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
          std::fputs("notes\n", f);
          std::fclose(f);
        }
        target_ = file + sep + name;
        return;
      }
      case Unwritable::kLinkCircle:
#if defined(_WIN32)
        skipped_ = "no symbolic links made here";
#else
        target_ = scratch + sep + name;
        if (symlink("loop-b", target_.c_str()) != 0 || symlink(name.c_str(), (scratch + sep + "loop-b").c_str()) != 0)
          skipped_ = "no symbolic links can be made here";
#endif
        return;
      case Unwritable::kFullDisk:
      case Unwritable::kReadOnly: {
        const std::string at = scratch + sep + "disk";
        static_cast<void>(MakeFolder(at));
        disk_ = std::make_unique<SmallDisk>(at, 64, why == Unwritable::kReadOnly);
        if (!disk_->ok()) skipped_ = "no small disk can be mounted here";
        if (why == Unwritable::kFullDisk && disk_->ok()) FillUp(at + sep + "filler");
        target_ = at + sep + name;
        return;
      }
    }
  }

  ~UnwritablePlace() {
    disk_.reset();  // unmounted before its folder goes
    static_cast<void>(RemoveTree(folder_));
  }
  UnwritablePlace(const UnwritablePlace&) = delete;
  UnwritablePlace& operator=(const UnwritablePlace&) = delete;

  const std::string& Folder() const { return folder_; }
  const std::string& Target() const { return target_; }
  const std::string& Skipped() const { return skipped_; }

 private:
  // Writes `file` until the disk it is on has no room left.
  static void FillUp(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    const std::vector<char> block(4096, 'x');
    for (int i = 0; i < 65536; ++i)
      if (std::fwrite(block.data(), 1, block.size(), f) != block.size() || std::fflush(f) != 0) break;
    std::fclose(f);
  }

  std::string folder_;
  std::unique_ptr<SmallDisk> disk_;
  std::string target_;
  std::string skipped_;
};

}  // namespace velmo::testing
