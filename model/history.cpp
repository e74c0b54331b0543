/*
 * Keeps commands in one queue split by a cursor: entries before it are applied, entries from it on
 * can be redone. Push expects a command whose effect is already in the document, while Undo and
 * Redo run the command and move the cursor. Each change to the queue also updates held_, which
 * Trim compares with the budget.
 */
#include "model/history.h"

#include <utility>

#include "model/document.h"

namespace velmo {

History::~History() { Clear(); }

void History::DropBack() {
  held_ -= entries_.back().bytes;
  entries_.pop_back();
}

void History::DropFront() {
  held_ -= entries_.front().bytes;
  entries_.pop_front();
  // Removing the front shifts every index down by one.
  --cursor_;
}

void History::Push(std::unique_ptr<Command> command) {
  if (!command) return;
  while (Count() > cursor_) DropBack();
  // Some commands re-measure themselves on every Apply; the count taken now is the one that
  // comes off again, so held never drifts from the sum of what is queued.
  const std::uint64_t bytes = command->Bytes();
  held_ += bytes;
  entries_.push_back(Entry{std::move(command), bytes});
  cursor_ = Count();
  ++pushCount_;
  Trim();
}

// With budget 200 and applied sizes 100 and 300, the 100 goes and the 300 stays, though still over
// budget. Redoable entries count towards held_ too.
void History::Trim() {
  while (held_ > budget_ && cursor_ >= 2 && Count() >= 2) DropFront();
}

Status History::Undo(Document& doc) {
  if (cursor_ <= 0) return kStatusNotFound;
  const Status s = entries_[std::size_t(cursor_ - 1)].command->Revert(doc);
  // After a failure the same command stays next in line.
  if (s == kOk) --cursor_;
  return s;
}

Status History::Redo(Document& doc) {
  if (cursor_ >= Count()) return kStatusNotFound;
  const Status s = entries_[std::size_t(cursor_)].command->Apply(doc);
  if (s == kOk) ++cursor_;
  return s;
}

void History::Clear() {
  while (!entries_.empty()) entries_.pop_back();
  cursor_ = 0;
  held_ = 0;
}

const char* History::UndoLabel() const {
  return cursor_ > 0 ? entries_[std::size_t(cursor_ - 1)].command->Label() : nullptr;
}

const char* History::RedoLabel() const {
  return cursor_ < Count() ? entries_[std::size_t(cursor_)].command->Label() : nullptr;
}

const Command* History::At(std::int32_t index) const {
  return index < 0 || index >= Count() ? nullptr : entries_[std::size_t(index)].command.get();
}

std::vector<std::uint32_t> History::HeldCelIds() const {
  std::vector<std::uint32_t> out;
  for (const Entry& e : entries_) e.command->CollectCelIds(out);
  return out;
}

}  // namespace velmo
