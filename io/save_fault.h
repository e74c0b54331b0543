#pragma once
// SaveFault: why a file the program writes (a project, a snapshot, an export) could not be
// written, in terms the user can act on, told from the system's error number and the path.

#include <string>

namespace velmo {

// Why a write did not go through (a status says less: a write that failed may be a full disk or
// a pulled drive).
enum class SaveFault {
  kNone,
  kDiskFull,        // no space left (or the user's quota is used up)
  kNoPermission,    // the folder or the file may not be written, or the disk is read-only
  kProtectedFile,   // the file itself refuses to be replaced (marked unchangeable or append-only)
  kReadOnlyFile,    // the file is read-only: no one may write it (Linux: no write bit; Windows: the attribute)
  kFolderInTheWay,  // a folder that is not a project stands at the path
  kNoFolder,        // the folder to save into is not there
  kNotAFolder,      // a file stands where a folder is needed on the way to the path
  kTooLarge,        // the film needs more than one archive holds
  kMisfitCel,       // a cel's picture is not the canvas's size: the film would not open again
  kLinkCircle,      // the path is a link, and its links lead round in a circle (or on without end)
  kChangedOnDisk,   // another writer replaced the file since the save's check last looked
  kOpenProject,     // the path is the project open in Velmo, which only its own save replaces
  kNotAllOnDisk,    // the system took the bytes but the file on the disk came out shorter
  kNotAFile,        // a device, pipe or socket stands at the path: it is never replaced
  kFolderName,      // the path ends in a separator: it names a folder, and a file is to be written
  kNotReadBack,     // the archive written was read back otherwise than written (or refused): it was not put in place
  kOther,
};

// The fault behind a C library error number (errno) of a failed open, write or rename.
SaveFault SaveFaultOfSystemError(int error);
// The same for a failure at `path`, looking at the path where the number alone says too little:
// ENOENT for a file in a folder that is there means the folder refuses new files (kNoPermission,
// as under /proc); a file on the way to it is kNotAFolder. EPERM or EACCES where a file stands
// that refuses to be replaced (FileReplaceRefusal) is that file's own: kReadOnlyFile for a read-only
// file, kProtectedFile for one marked unchangeable, not the folder's.
SaveFault SaveFaultOfSystemError(int error, const std::string& path);

}  // namespace velmo
