#pragma once
// The folder a console mode writes its files into, and what a failed run leaves of it: nothing it
// made. A folder the run made goes again with what the run wrote in it; in a folder that stood
// before, what the run added goes and what stood there stays. What goes is known by identity
// (io/run_writes.h): a file someone else wrote there meanwhile stays, and is named.

#include <string>
#include <vector>

#include "io/run_writes.h"

namespace velmo::harness {

class OutputFolder {
 public:
  OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // OutputFolderWritable on `folder`, noting what stood there first. False after the cause was
  // told; what it made on the way is taken away again.
  bool Ready(const std::string& folder);
  // The run's result, passed on: a failed run (anything but 0) first takes away what it made, and
  // says so of anything that cannot be taken away.
  int Finish(int result);

 private:
  void TakeAwayWhatWasMade();

  RunWritesScope scope_;  // the run's writes are noted while the folder is in use
  std::string folder_;
  std::vector<std::string> made_;     // folders the run made, outermost first
  std::vector<std::string> before_;   // the names in the folder when it stood before the run
  bool stoodBefore_ = false;
};

}  // namespace velmo::harness
