#pragma once
// CheckedArchiveWriter: the ZipWriter every archive of the program is written with. It keeps what
// was written, entry by entry, and its Finish reads the finished temporary back with the reader
// that opens it (io/archive_read_back.h) before anything is replaced: an archive the reader would
// refuse, or read otherwise than it was written, is discarded and the file at the target stays as
// it was, byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/archive_read_back.h"
#include "io/job_progress.h"
#include "io/save_fault.h"
#include "io/staged_file.h"
#include "io/zip_writer.h"
#include "model/status.h"

namespace velmo {

class CheckedArchiveWriter {
 public:
  CheckedArchiveWriter() = default;
  CheckedArchiveWriter(const CheckedArchiveWriter&) = delete;
  CheckedArchiveWriter& operator=(const CheckedArchiveWriter&) = delete;

  // As ZipWriter's: Open replaces the target when Finish succeeds; OpenBeside leaves the read-back
  // temporary for the caller's last checks and PutInPlace (or Close).
  Status Open(const std::string& target, WriteRole role = WriteRole::kOther);
  Status OpenBeside(const std::string& target, WriteRole role = WriteRole::kOther);
  // The job whose progress the write reports to and whose cancel it obeys, up to the end of its
  // read-back: each entry's bytes and each block read back count in progress->bytes, and a cancel
  // makes Finish answer kStatusCancelled with the target as it was. Null (the default): none.
  void Follow(JobProgress* progress) { progress_ = progress; }
  const std::string& TemporaryPath() const { return zip_.TemporaryPath(); }
  const std::string& Destination() const { return zip_.Destination(); }
  Status PutInPlace() { return zip_.PutInPlace(); }

  // As ZipWriter's; the entry is remembered for the read-back once it is written.
  Status AddEntry(const std::string& name, const void* data, std::size_t size);
  Status AddEntryWithCrc(const std::string& name, const void* data, std::size_t size, std::uint32_t crc);

  // Writes the directory, closes, and reads the archive back. ZipWriter::Finish's statuses, and
  // kStatusBadFormat when the read-back disagrees: Fault() is then SaveFault::kNotReadBack,
  // ReadBackCause() says what disagreed, a line on stderr says it too, and the temporary is gone.
  // Opened with Open, a temporary that reads back is then moved into place (kStatusBadFormat, with
  // Fault() saying why, when it cannot be). kStatusCancelled when the followed job's cancel is
  // raised before the read-back ends: the temporary is gone and Fault() says nothing.
  Status Finish();
  // Abandons the archive: its temporary is removed and the target stays as it was.
  void Close() { zip_.Close(); }

  int SystemError() const { return zip_.SystemError(); }
  SaveFault Fault() const { return readBackCause_.empty() ? zip_.Fault() : SaveFault::kNotReadBack; }
  // Empty unless the last Finish found the archive read back otherwise than written.
  const std::string& ReadBackCause() const { return readBackCause_; }
  std::size_t EntryCount() const { return zip_.EntryCount(); }
  bool IsOpen() const { return zip_.IsOpen(); }

 private:
  Status Start(const std::string& target, WriteRole role, bool placeAtFinish);
  // Abandons the archive for a cancel: kStatusCancelled, said on stderr, the target as it was.
  Status Cancel();
  ZipWriter zip_;
  std::vector<WrittenEntry> written_;
  std::string target_;
  std::string readBackCause_;
  bool placeAtFinish_ = false;
  JobProgress* progress_ = nullptr;
};

// For tests of a read-back that disagrees: `damage` is called with the path of each finished
// temporary before it is read back, to change it on disk as a writer's fault would. Null: nothing
// is called.
using ReadBackDamage = void (*)(const std::string& temporary);
void SetReadBackDamageForTests(ReadBackDamage damage);

}  // namespace velmo
