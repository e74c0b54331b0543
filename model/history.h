#pragma once
// The undo history: commands oldest first, a cursor between done and redoable, and a byte
// budget past which the oldest applied commands are forgotten.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "model/command.h"

namespace velmo {

class Document;

inline constexpr std::uint64_t kDefaultUndoBudget = std::uint64_t{256} * 1024 * 1024;

class History {
 public:
  History() = default;
  History(const History&) = delete;
  History& operator=(const History&) = delete;
  ~History();

  // Drops the redo tail, appends without applying, then trims. Null is ignored.
  void Push(std::unique_ptr<Command> command);
  // While held > budget and at least two commands are applied, forgets the oldest.
  void Trim();
  // kStatusNotFound when there is nothing to undo; else the command's status (cursor moves only on kOk).
  Status Undo(Document& doc);
  Status Redo(Document& doc);
  // Forgets every command; the push count and budget stay.
  void Clear();

  std::int32_t Count() const { return std::int32_t(entries_.size()); }
  std::int32_t Cursor() const { return cursor_; }
  bool CanUndo() const { return cursor_ > 0; }
  bool CanRedo() const { return cursor_ < Count(); }
  // Labels for "Undo %s" / "Redo %s"; null when there is nothing to undo or redo.
  const char* UndoLabel() const;
  const char* RedoLabel() const;
  std::uint32_t PushCount() const { return pushCount_; }
  std::uint64_t Held() const { return held_; }
  std::uint64_t Budget() const { return budget_; }
  void SetBudget(std::uint64_t bytes) { budget_ = bytes; }
  const Command* At(std::int32_t index) const;
  // Every cel id any held command may bring back (for a purge to keep).
  std::vector<std::uint32_t> HeldCelIds() const;

 private:
  struct Entry {
    std::unique_ptr<Command> command;
    std::uint64_t bytes = 0;  // as counted at push, subtracted unchanged at removal
  };
  void DropBack();
  void DropFront();

  std::deque<Entry> entries_;
  std::uint32_t pushCount_ = 0;
  std::int32_t cursor_ = 0;
  std::uint64_t budget_ = kDefaultUndoBudget;
  std::uint64_t held_ = 0;
};

}  // namespace velmo
