/*
 * Builds an archive front to back in a staged temporary: each entry goes out at once as a local
 * header plus raw bytes, while its name, checksum, size and offset stay in memory until Finish
 * turns them into the central directory and end records. Start resets that state, Append is the
 * path the add calls share, and Finish comes last because it drops the stream. offset_ and
 * directoryBytes_ advance in step with the writes, so Finish can size and locate the directory
 * without seeking. A short write sets failed_, after which adding and finishing are refused.
 */
#include "io/zip_writer.h"

#include <cerrno>
#include <cstring>

#include "io/archive_names.h"
#include "io/crc32.h"
#include "io/zip_format.h"
#include "platform/file_ops.h"
#include "platform/local_time.h"

namespace velmo {
namespace {

using namespace zip;

struct DosStamp {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};

// Packs the local time into the two 16-bit DOS fields. Seconds lose their lowest bit: 13:45:31
// becomes 13 << 11 | 45 << 5 | 15 = 28079, which reads back as 13:45:30. Years count from 1980,
// and an earlier clock is held at 0 rather than going negative.
DosStamp DosStampNow() {
  const LocalTime t = LocalTimeNow();
  const int year = t.year < 1980 ? 0 : t.year - 1980;
  DosStamp s;
  s.time = std::uint16_t(t.hour << 11 | t.minute << 5 | t.second / 2);
  s.date = std::uint16_t((year & 0x7F) << 9 | t.month << 5 | t.day);
  return s;
}

}  // namespace

// Leaving scope equals Close, so an early return in a caller abandons an archive still being
// written.
ZipWriter::~ZipWriter() { Close(); }

// A null file_ is what permits a new start, so one writer can be used again after Finish or Close.
// forceZip64_ is not reset here and carries over to the next archive.
Status ZipWriter::Start(const std::string& target, WriteRole role, bool commitAtFinish) {
  if (file_) return kStatusInvalid;
  StageOptions options;
  options.keepExtension = false;  // the saving form: "<name>.<token>.saving"
  options.role = role;
  // Cleared first so that a stale value from an earlier call is not taken for the cause of this
  // failure.
  errno = 0;
  const Status s = staged_.Create(target, options);
  systemError_ = s == kOk ? 0 : errno;
  if (s != kOk) return s == kStatusBadFormat ? s : kStatusNotFound;
  file_ = staged_.file();
  commitAtFinish_ = commitAtFinish;
  offset_ = 0;
  directoryBytes_ = 0;
  finished_ = false;
  failed_ = false;
  entries_.clear();
  return kOk;
}

Status ZipWriter::Open(const std::string& target, WriteRole role) { return Start(target, role, true); }

Status ZipWriter::OpenBeside(const std::string& target, WriteRole role) { return Start(target, role, false); }

// The staged file's own reason wins; the saved errno is translated only when it has none.
SaveFault ZipWriter::Fault() const {
  if (staged_.fault() != SaveFault::kNone) return staged_.fault();
  return systemError_ != 0 ? SaveFaultOfSystemError(systemError_) : SaveFault::kNone;
}

Status ZipWriter::AddEntry(const std::string& name, const void* data, std::size_t size) {
  // No checksum is worked out for an entry the archive's state refuses anyway.
  if (!file_ || finished_) return kStatusInvalid;
  if (failed_) return kStatusWriteFailed;
  // Null data with a nonzero size gets a checksum of 0 here, and Append then refuses it with
  // kStatusInvalid.
  return AddEntryWithCrc(name, data, size, size && data ? Crc32(data, size) : 0);
}

Status ZipWriter::AddEntryWithCrc(const std::string& name, const void* data, std::size_t size, std::uint32_t crc) {
  return Append(name, data, size, crc, false);
}

Status ZipWriter::AddZerosForTests(const std::string& name, std::uint64_t size) {
  return Append(name, nullptr, size, Crc32OfZeros(0, size), true);
}

// The test is >= because kNo32 itself marks a value kept in the extra field: a size of exactly
// that number cannot be written in the classic field.
bool ZipWriter::Zip64Sizes(std::uint64_t size) const { return forceZip64_ || size >= kNo32; }

bool ZipWriter::Zip64Offset(const Entry& e) const { return forceZip64_ || e.offset >= kNo32; }

bool ZipWriter::Zip64Record(const Entry& e) const { return Zip64Sizes(e.size) || Zip64Offset(e); }

// Append's running total and Finish's layout both rest on this figure, so it must match the bytes
// Finish emits. A wide offset alone adds 4 + 8 = 12 bytes; wide sizes and offset together add 4 +
// 24 = 28.
std::size_t ZipWriter::RecordBytes(const Entry& e) const {
  // The ZIP64 extra field: its tag and length, then eight bytes per field the record cannot hold.
  const std::size_t wide = (Zip64Sizes(e.size) ? 16 : 0) + (Zip64Offset(e) ? 8 : 0);
  return kCentralHeaderBytes + e.name.size() + (wide ? 4 + wide : 0);
}

Status ZipWriter::Append(const std::string& name, const void* data, std::uint64_t size, std::uint32_t crc,
                         bool hole) {
  if (!file_ || finished_) return kStatusInvalid;
  if (failed_) return kStatusWriteFailed;
  if (name.size() >= 65536 || size > kZipMaxEntryBytes) return kStatusBadFormat;
  if (!IsSafeEntryName(name)) return kStatusBadFormat;
  // Refused here, before anything is written, rather than discovered at Finish. With these limits
  // no offset comes near 2^63, the most a positioned read takes.
  if (entries_.size() >= kZipMaxEntries) return kStatusBadFormat;
  Entry entry{name, crc, size, offset_};
  const std::size_t record = RecordBytes(entry);
  // Checked before writing, so a refused entry leaves the file and the totals as they were and the
  // archive can still be finished.
  if (directoryBytes_ + record > kZipMaxDirectoryBytes) return kStatusBadFormat;
  if (size > 0 && !data && !hole) return kStatusInvalid;

  // Only the size matters here, since a local header holds no offset. An entry with a far offset
  // but a small size is wide in the directory alone.
  const bool wide = Zip64Sizes(size);
  const DosStamp stamp = DosStampNow();
  std::vector<std::uint8_t>& header = header_;
  // The 20 bytes are a two-byte tag, a two-byte length and two eight-byte sizes.
  header.resize(kLocalHeaderBytes + name.size() + (wide ? 20 : 0));
  std::uint8_t* h = header.data();
  Put32(h + 0, kLocalSignature);
  Put16(h + 4, wide ? kZip64Version : kVersion);
  // Flags and method are both zero: size and checksum are known before the header goes out, so no
  // data descriptor follows, and method 0 means stored, which is why both size fields below get
  // the same value.
  Put16(h + 6, 0);
  Put16(h + 8, 0);
  Put16(h + 10, stamp.time);
  Put16(h + 12, stamp.date);
  Put32(h + 14, crc);
  Put32(h + 18, wide ? kNo32 : std::uint32_t(size));
  Put32(h + 22, wide ? kNo32 : std::uint32_t(size));
  Put16(h + 26, std::uint32_t(name.size()));
  Put16(h + 28, wide ? 20 : 0);
  if (!name.empty()) std::memcpy(h + kLocalHeaderBytes, name.data(), name.size());
  if (wide) {
    // A local header's ZIP64 field holds both sizes, whichever passed.
    std::uint8_t* x = h + kLocalHeaderBytes + name.size();
    Put16(x, kZip64ExtraTag);
    Put16(x + 2, 16);
    Put64(x + 4, size);
    Put64(x + 12, size);
  }

  errno = 0;
  const bool written = std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
                       (size == 0 || (!hole ? std::fwrite(data, 1, std::size_t(size), file_) == size
                                           : SkipForward(file_, size)));
  if (!written) {
    failed_ = true;
    systemError_ = errno;
    return kStatusWriteFailed;
  }
  // State advances only after the header and data are written in full, so the directory lists no
  // partial entry and the next offset matches the file position.
  offset_ += header.size() + size;
  entries_.push_back(std::move(entry));
  directoryBytes_ += record;
  return kOk;
}

Status ZipWriter::Finish() {
  if (!file_ || finished_) return kStatusInvalid;
  if (failed_) return kStatusWriteFailed;
  if (entries_.size() > kZipMaxEntries) return kStatusBadFormat;

  const std::uint64_t directoryAt = offset_;
  const std::uint64_t count = entries_.size();
  const bool wideEnd = forceZip64_ || count >= kNo16 || directoryBytes_ >= kNo32 || directoryAt >= kNo32;
  // The directory and end records are built in one buffer of exactly the needed size. Each p +=
  // below must match the bytes counted here, or later records land in the wrong place.
  std::vector<std::uint8_t> tail(std::size_t(directoryBytes_) +
                                 (wideEnd ? kZip64EndRecordBytes + kZip64LocatorBytes : 0) + kEndRecordBytes);
  const DosStamp stamp = DosStampNow();
  std::uint8_t* p = tail.data();
  for (const Entry& e : entries_) {
    const bool wideSizes = Zip64Sizes(e.size);
    const bool wideOffset = Zip64Offset(e);
    // Zero when all the values fit; otherwise it includes the four bytes of tag and length, which
    // the length field itself leaves out: 28 here is written as 24.
    const std::size_t extraBytes = RecordBytes(e) - kCentralHeaderBytes - e.name.size();
    const std::uint16_t version = Zip64Record(e) ? kZip64Version : kVersion;
    Put32(p + 0, kCentralSignature);
    Put16(p + 4, version);
    Put16(p + 6, version);
    Put16(p + 8, 0);
    Put16(p + 10, 0);
    Put16(p + 12, stamp.time);
    Put16(p + 14, stamp.date);
    Put32(p + 16, e.crc);
    Put32(p + 20, wideSizes ? kNo32 : std::uint32_t(e.size));
    Put32(p + 24, wideSizes ? kNo32 : std::uint32_t(e.size));
    Put16(p + 28, std::uint32_t(e.name.size()));
    Put16(p + 30, std::uint32_t(extraBytes));
    Put16(p + 32, 0);
    Put16(p + 34, 0);
    Put16(p + 36, 0);
    Put32(p + 38, 0);
    Put32(p + 42, wideOffset ? kNo32 : std::uint32_t(e.offset));
    std::memcpy(p + kCentralHeaderBytes, e.name.data(), e.name.size());
    p += kCentralHeaderBytes + e.name.size();
    if (extraBytes) {
      // The fields that hold all ones, in the format's order: sizes, then the offset.
      Put16(p, kZip64ExtraTag);
      Put16(p + 2, std::uint32_t(extraBytes - 4));
      p += 4;
      if (wideSizes) {
        Put64(p, e.size);
        Put64(p + 8, e.size);
        p += 16;
      }
      if (wideOffset) {
        Put64(p, e.offset);
        p += 8;
      }
    }
  }
  if (wideEnd) {
    // The ZIP64 end record starts right after the directory. The locator carries this position so
    // that a reader working back from the end can find it.
    const std::uint64_t recordAt = directoryAt + directoryBytes_;
    Put32(p + 0, kZip64EndSignature);
    Put64(p + 4, kZip64EndRecordBytes - 12);  // the record's size after this field
    Put16(p + 12, kZip64Version);
    Put16(p + 14, kZip64Version);
    Put32(p + 16, 0);
    Put32(p + 20, 0);
    Put64(p + 24, count);
    Put64(p + 32, count);
    Put64(p + 40, directoryBytes_);
    Put64(p + 48, directoryAt);
    p += kZip64EndRecordBytes;
    Put32(p + 0, kZip64LocatorSignature);
    Put32(p + 4, 0);
    Put64(p + 8, recordAt);
    Put32(p + 16, 1);  // disks in all
    p += kZip64LocatorBytes;
  }
  // A classic field too narrow for its value holds all ones (every one of them when forced), and
  // the reader takes the value from the ZIP64 end record.
  const std::uint32_t count16 = forceZip64_ || count >= kNo16 ? kNo16 : std::uint32_t(count);
  Put32(p + 0, kEndSignature);
  Put16(p + 4, 0);
  Put16(p + 6, 0);
  Put16(p + 8, count16);
  Put16(p + 10, count16);
  Put32(p + 12, forceZip64_ || directoryBytes_ >= kNo32 ? kNo32 : std::uint32_t(directoryBytes_));
  Put32(p + 16, forceZip64_ || directoryAt >= kNo32 ? kNo32 : std::uint32_t(directoryAt));
  Put16(p + 20, 0);

  errno = 0;
  const bool written = std::fwrite(tail.data(), 1, tail.size(), file_) == tail.size();
  // Saved at once, because the calls that follow may change errno.
  const int writeError = errno;
  // The stream belongs to staged_, which closes it below. Dropping the pointer first makes any
  // later add or Finish answer kStatusInvalid.
  file_ = nullptr;
  finished_ = true;
  if (!written) {
    failed_ = true;
    systemError_ = writeError;
    staged_.Discard();
    return kStatusWriteFailed;
  }
  // Flushed to the disk before any move, so a rename never puts an empty file in place.
  errno = 0;
  const Status placed = commitAtFinish_ ? staged_.Commit() : (staged_.CloseFile() ? kOk : kStatusWriteFailed);
  if (placed != kOk) {
    failed_ = true;
    systemError_ = errno;  // Fault() says why in the writer's own terms
    // With the close failed there is no complete archive for the caller to place, so the temporary
    // is given up now.
    if (!commitAtFinish_) staged_.Discard();
    return placed;
  }
  return kOk;
}

// systemError_ is left alone, so the cause of a failure can still be read after closing.
void ZipWriter::Close() {
  file_ = nullptr;
  staged_.Discard();
  finished_ = true;
  entries_.clear();
}

}  // namespace velmo
