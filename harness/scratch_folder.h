#pragma once
// A self-test's own folder under the system's temporary folder: unique to the run, so two runs
// at the same moment (CI builds side by side, a user's second console) never share files, and
// removed with everything in it when the test ends.

#include <string>

#include "io/file_moves.h"

namespace velmo::harness {

class ScratchFolder {
 public:
  // Creates "<temp>/<name>-<unique>" empty (a PrivateFolder); Path() is empty when it could not be created.
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Path() joined with a file or folder name.
  std::string File(const std::string& name) const;

 private:
  PrivateFolder folder_;
  std::string path_;
};

}  // namespace velmo::harness
