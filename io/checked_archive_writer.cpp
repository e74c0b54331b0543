/*
 * Writes an archive to a temporary, records each entry's name, size and CRC, and lets the
 * temporary replace the target only once it reads back as recorded. Start opens it and resets the
 * record, the AddEntry calls fill both, and Finish flushes, compares and, after Open, moves the
 * file into place. A cancel or a mismatch closes the zip instead.
 */
#include "io/checked_archive_writer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "io/crc32.h"

namespace velmo {
namespace {

// Atomic, so it may be set while another thread is in Finish, which loads it once and calls that
// copy.
std::atomic<ReadBackDamage> g_damage{nullptr};

}  // namespace

void SetReadBackDamageForTests(ReadBackDamage damage) { g_damage.store(damage); }

Status CheckedArchiveWriter::Start(const std::string& target, WriteRole role, bool placeAtFinish) {
  const Status s = zip_.OpenBeside(target, role);
  if (s != kOk) return s;
  // Close leaves the record as it is, so without this a reused writer would expect an abandoned
  // archive's entries at the next read-back.
  written_.clear();
  target_ = target;
  readBackCause_.clear();
  placeAtFinish_ = placeAtFinish;
  return kOk;
}

Status CheckedArchiveWriter::Cancel() {
  std::fprintf(stderr, "[checked_archive_writer] not saving %s: the write was cancelled before it was read back whole; the earlier file is kept\n",
               target_.c_str());
  written_.clear();
  zip_.Close();  // its temporary goes; the target is untouched
  return kStatusCancelled;
}

Status CheckedArchiveWriter::Open(const std::string& target, WriteRole role) { return Start(target, role, true); }

Status CheckedArchiveWriter::OpenBeside(const std::string& target, WriteRole role) {
  return Start(target, role, false);
}

Status CheckedArchiveWriter::AddEntry(const std::string& name, const void* data, std::size_t size) {
  return AddEntryWithCrc(name, data, size, Crc32(data, size));
}

Status CheckedArchiveWriter::AddEntryWithCrc(const std::string& name, const void* data, std::size_t size,
                                             std::uint32_t crc) {
  const Status s = zip_.AddEntryWithCrc(name, data, size, crc);
  // Only entries the zip accepted are recorded; a refused one would be expected at the read-back.
  if (s == kOk) written_.push_back({name, size, crc});
  if (s == kOk) AddBytesMoved(progress_, size);
  return s;
}

Status CheckedArchiveWriter::Finish() {
  // Before the flush and after it: a cancel raised while either ran is obeyed before the read-back.
  if (CancelRequested(progress_)) return Cancel();
  if (progress_) progress_->flushing.store(1);
  const Status finished = zip_.Finish();
  // Lowered before the status is looked at, so a failed flush does not leave the job marked as
  // flushing.
  if (progress_) progress_->flushing.store(0);
  if (finished != kOk) return finished;
  if (CancelRequested(progress_)) return Cancel();
  if (const ReadBackDamage damage = g_damage.load()) damage(zip_.TemporaryPath());
  ReadBackResult back = ReadBackArchive(zip_.TemporaryPath(), written_, progress_);
  // The comparison was the record's last use, whatever its outcome.
  written_.clear();
  written_.shrink_to_fit();
  if (back.cancelled) return Cancel();
  if (!back.matches) {
    readBackCause_ = std::move(back.cause);
    std::fprintf(stderr, "[checked_archive_writer] not saving %s: the saved file could not be read back: %s; the earlier file is kept\n",
                 target_.c_str(), readBackCause_.c_str());
    zip_.Close();  // its temporary goes; the target is untouched
    return kStatusBadFormat;
  }
  // After OpenBeside the verified temporary stays for the caller to place or close.
  if (!placeAtFinish_) return kOk;
  errno = 0;
  if (const Status s = zip_.PutInPlace(); s != kOk) {
    zip_.Close();
    return s;
  }
  return kOk;
}

}  // namespace velmo
