#pragma once
// What stands at a writer's target and whether the writer can put what it writes there: the one
// look that both a dialog's warning before a write and the writer itself take, so the warning
// says what the writer will do.

#include <string>

#include "io/save_fault.h"
#include "io/staged_file.h"

namespace velmo {

// What the writer makes at its target.
enum class TargetShape {
  kFile,          // one file, moved over the target once whole
  kFolderOfFiles, // a folder (made when missing) that files are written into
};

// What stands at the target, where its links lead.
enum class TargetKind {
  kNothing,        // nothing yet: the writer makes it
  kFile,
  kFolder,
  kProjectFile,    // a Velmo project archive, by what it holds (IsProjectPath)
  kProjectFolder,  // a Velmo folder project
  kOpenProject,    // the project open in this run, or a place inside its folder
  kLinkCircle,     // a link whose links lead round in a circle to nothing
  kDevice,         // a device, pipe or socket
};

struct TargetLook {
  TargetKind kind = TargetKind::kNothing;
  // kNone: the writer can write there (replacing what stands there); else why it cannot.
  SaveFault fault = SaveFault::kNone;
  bool Writable() const { return fault == SaveFault::kNone; }
};

// The look without writing anything: what stands there, and the faults that follow from it
// alone (a folder where one file goes, a file where a folder goes, a file marked unchangeable,
// the open project, a circle of links, a device). StagedFile::Create refuses on these. For the
// project's own save (`role`) the open project and a folder are no fault: it replaces the one and
// moves a folder project aside itself. A target ending in a separator names a folder: what stands
// at the name without it is looked at, a file there is kNotAFolder, and where nothing stands a
// file-shaped writer has kFolderName. A project is known by what it holds (IsProjectPath).
TargetLook LookAtTargetKind(const std::string& target, TargetShape shape, WriteRole role = WriteRole::kOther);

// LookAtTargetKind, and where that finds no fault, whether the writer's temporary can be made
// where the file (or the folder's first file) goes: a probe written and removed at once. A full
// disk may still take an empty file: that shows only when the bytes are written.
TargetLook LookAtTarget(const std::string& target, TargetShape shape);

}  // namespace velmo
