#include "model/commands/structure_command.h"

#include <utility>

#include "model/switches.h"

namespace velmo {
namespace {

// Leaving a cut out of the timeline and folding a scene are no steps: a cut or scene in the film
// now keeps its flag whichever side of a structural step is put back, and one the step takes away
// is remembered as it was when it went.
void CarryStructureFlags(const Document& doc, StructureSnapshot& snapshot) {
  for (Cut& c : snapshot.cuts)
    if (const Cut* now = doc.CutById(c.id)) KeepSwitches(*now, c);
  for (Scene& s : snapshot.scenes) {
    if (s.id == kNoId) continue;
    for (const Scene& now : doc.scenes)
      if (now.id == s.id) KeepSwitches(now, s);
  }
}

}  // namespace

std::uint64_t SnapshotBytes(const StructureSnapshot& snapshot) {
  std::uint64_t bytes = 0;
  for (const Cut& c : snapshot.cuts) {
    bytes += 104 + c.name.size() + 28 * std::uint64_t(c.cameraKeys.size());
    for (const ExposureTrack& t : c.tracks) bytes += 4 * std::uint64_t(t.cels.size());
  }
  for (const Scene& s : snapshot.scenes) bytes += 40 + s.name.size();
  return bytes;
}

StructureCommand::StructureCommand(const char* label, StructureSnapshot before, const Document& doc)
    : label_(label), before_(std::move(before)) {
  doc.CaptureStructure(after_);
  bytes_ = 112 + SnapshotBytes(before_) + SnapshotBytes(after_);
}

Status StructureCommand::Apply(Document& doc) {
  CarryStructureFlags(doc, before_);
  CarryStructureFlags(doc, after_);
  doc.RestoreStructure(after_);
  return kOk;
}

Status StructureCommand::Revert(Document& doc) {
  CarryStructureFlags(doc, before_);
  CarryStructureFlags(doc, after_);
  doc.RestoreStructure(before_);
  return kOk;
}

void StructureCommand::CollectCelIds(std::vector<std::uint32_t>& out) const {
  for (const StructureSnapshot* s : {&before_, &after_})
    for (const Cut& c : s->cuts)
      for (const ExposureTrack& t : c.tracks)
        for (std::uint32_t id : t.cels)
          if (id != kNoCel) out.push_back(id);
}

}  // namespace velmo
