#pragma once
// One undoable change. Most commands are pushed after the change was made and only Apply for
// redo; a few are applied through Apply first. Commands hold ids and plain data, never
// pointers into the film, which may be reallocated between a push and an undo.

#include <cstdint>
#include <vector>

#include "model/status.h"

namespace velmo {

class Document;

class Command {
 public:
  virtual ~Command() = default;
  // kOk on success; a failing command changes nothing.
  virtual Status Apply(Document& doc) = 0;
  virtual Status Revert(Document& doc) = 0;
  // The Edit menu's name for the change; lives as long as the command.
  virtual const char* Label() const = 0;
  // Bytes held, for the history budget. Must answer the same number every time.
  virtual std::uint64_t Bytes() const = 0;
  // Appends the cel ids this command may bring back, so a purge keeps those cels.
  virtual void CollectCelIds(std::vector<std::uint32_t>& out) const {}
};

}  // namespace velmo
