#pragma once
// Removing, renaming and making folders, behind the same door as writing (io/staged_file.h). A
// file taken away or moved is as much a change on the user's disk as one written: each of these
// hands back a WriteOutcome with the cause in the user's terms, so its failure is told as a
// write's is (editor/write_failure.h) and a caller cannot drop it without saying so on the line.
// A path ending in a separator ("X/") names a folder in each of them: a file at X is not a folder
// (kNotAFolder), and a removal or replacement of a file refuses it (kFolderInTheWay for a folder,
// kFolderName where nothing stands).
// Nothing outside the door removes, renames or makes folders by other means
// (scripts/check-writers fails the build's tests when something does).

#include <string>

#include "io/staged_file.h"

namespace velmo {

// Removes a file (never a folder; a link is removed, not what it leads to). Ok when it is gone,
// also when it was not there.
WriteOutcome RemoveFileOutcome(const std::string& path);

// Removes a folder and everything in it (links inside are removed, not followed), or a file.
// Ok when nothing is left at the path.
WriteOutcome RemoveTreeOutcome(const std::string& path);

// Renames a file or folder to `to`, which must not exist (kFolderInTheWay when a folder stands
// there, kOther for anything else): nothing is ever replaced by a rename.
WriteOutcome RenameOutcome(const std::string& from, const std::string& to);

// Moves the file `from` over `to` in one step, replacing a file there (never a folder): a backup
// or a finished file put in place. On failure `to` is as it was.
WriteOutcome ReplaceOutcome(const std::string& from, const std::string& to);

// Makes a folder and its parents; ok when a folder (or a link to one) stands there afterwards.
// A file on the way is kNotAFolder, a circle of links kLinkCircle.
WriteOutcome MakeFoldersOutcome(const std::string& path);

// A folder of this run's own for files it only needs for a while, made inside `parent`: a fresh,
// unguessable name starting with `prefix`, created exclusively (never a folder or link that was
// there before, so no other user's folder or link can take its place), that only this user may
// enter. `path` receives its path. Removed with everything in it when the object goes.
class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  WriteOutcome Make(const std::string& parent, const std::string& prefix);
  // Empty before a Make that went through.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace velmo
