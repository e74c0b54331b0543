#include "io/zip_writer.h"

#include <cerrno>
#include <cstring>

#include "io/archive_names.h"
#include "io/crc32.h"
#include "io/zip_format.h"
#include "platform/local_time.h"

namespace velmo {
namespace {

using namespace zip;

struct DosStamp {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};

DosStamp DosStampNow() {
  const LocalTime t = LocalTimeNow();
  const int year = t.year < 1980 ? 0 : t.year - 1980;
  DosStamp s;
  s.time = std::uint16_t(t.hour << 11 | t.minute << 5 | t.second / 2);
  s.date = std::uint16_t((year & 0x7F) << 9 | t.month << 5 | t.day);
  return s;
}

}  // namespace

ZipWriter::~ZipWriter() { Close(); }

Status ZipWriter::Start(const std::string& target, WriteRole role, bool commitAtFinish) {
  if (file_) return kStatusInvalid;
  StageOptions options;
  options.keepExtension = false;  // the saving form: "<name>.<token>.saving"
  options.role = role;
  errno = 0;
  const Status s = staged_.Create(target, options);
  systemError_ = s == kOk ? 0 : errno;
  if (s != kOk) return s == kStatusBadFormat ? s : kStatusNotFound;
  file_ = staged_.file();
  commitAtFinish_ = commitAtFinish;
  offset_ = 0;
  finished_ = false;
  failed_ = false;
  entries_.clear();
  return kOk;
}

Status ZipWriter::Open(const std::string& target, WriteRole role) { return Start(target, role, true); }

Status ZipWriter::OpenBeside(const std::string& target, WriteRole role) { return Start(target, role, false); }

SaveFault ZipWriter::Fault() const {
  if (staged_.fault() != SaveFault::kNone) return staged_.fault();
  return systemError_ != 0 ? SaveFaultOfSystemError(systemError_) : SaveFault::kNone;
}

Status ZipWriter::AddEntry(const std::string& name, const void* data, std::size_t size) {
  // No checksum is worked out for an entry the archive's state refuses anyway.
  if (!file_ || finished_) return kStatusInvalid;
  if (failed_) return kStatusWriteFailed;
  return AddEntryWithCrc(name, data, size, size && data ? Crc32(data, size) : 0);
}

Status ZipWriter::AddEntryWithCrc(const std::string& name, const void* data, std::size_t size, std::uint32_t crc) {
  if (!file_ || finished_) return kStatusInvalid;
  if (failed_) return kStatusWriteFailed;
  if (name.size() >= 65536 || std::uint64_t(size) > 0xFFFFFFFFu) return kStatusBadFormat;
  if (!IsSafeEntryName(name)) return kStatusBadFormat;
  // Refused here, before anything is written, rather than discovered at Finish.
  if (entries_.size() >= kZipMaxEntries) return kStatusBadFormat;
  if (std::uint64_t(offset_) + kLocalHeaderBytes + name.size() + size > 0xFFFFFFFFu) return kStatusBadFormat;
  if (size > 0 && !data) return kStatusInvalid;

  const DosStamp stamp = DosStampNow();
  std::vector<std::uint8_t> header(kLocalHeaderBytes + name.size());
  std::uint8_t* h = header.data();
  Put32(h + 0, kLocalSignature);
  Put16(h + 4, kVersion);
  Put16(h + 6, 0);
  Put16(h + 8, 0);
  Put16(h + 10, stamp.time);
  Put16(h + 12, stamp.date);
  Put32(h + 14, crc);
  Put32(h + 18, std::uint32_t(size));
  Put32(h + 22, std::uint32_t(size));
  Put16(h + 26, std::uint32_t(name.size()));
  Put16(h + 28, 0);
  if (!name.empty()) std::memcpy(h + kLocalHeaderBytes, name.data(), name.size());

  errno = 0;
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size() ||
      (size && std::fwrite(data, 1, size, file_) != size)) {
    failed_ = true;
    systemError_ = errno;
    return kStatusWriteFailed;
  }
  entries_.push_back({name, crc, std::uint32_t(size), offset_});
  offset_ += std::uint32_t(header.size() + size);
  return kOk;
}

Status ZipWriter::Finish() {
  if (!file_ || finished_) return kStatusInvalid;
  if (failed_) return kStatusWriteFailed;
  if (entries_.size() > kZipMaxEntries) return kStatusBadFormat;

  std::size_t directory_bytes = 0;
  for (const Entry& e : entries_) directory_bytes += kCentralHeaderBytes + e.name.size();
  std::vector<std::uint8_t> tail(directory_bytes + kEndRecordBytes);
  const DosStamp stamp = DosStampNow();
  std::uint8_t* p = tail.data();
  for (const Entry& e : entries_) {
    Put32(p + 0, kCentralSignature);
    Put16(p + 4, kVersion);
    Put16(p + 6, kVersion);
    Put16(p + 8, 0);
    Put16(p + 10, 0);
    Put16(p + 12, stamp.time);
    Put16(p + 14, stamp.date);
    Put32(p + 16, e.crc);
    Put32(p + 20, e.size);
    Put32(p + 24, e.size);
    Put16(p + 28, std::uint32_t(e.name.size()));
    Put16(p + 30, 0);
    Put16(p + 32, 0);
    Put16(p + 34, 0);
    Put16(p + 36, 0);
    Put32(p + 38, 0);
    Put32(p + 42, e.offset);
    std::memcpy(p + kCentralHeaderBytes, e.name.data(), e.name.size());
    p += kCentralHeaderBytes + e.name.size();
  }
  Put32(p + 0, kEndSignature);
  Put16(p + 4, 0);
  Put16(p + 6, 0);
  Put16(p + 8, std::uint32_t(entries_.size()));
  Put16(p + 10, std::uint32_t(entries_.size()));
  Put32(p + 12, std::uint32_t(directory_bytes));
  Put32(p + 16, offset_);
  Put16(p + 20, 0);

  errno = 0;
  const bool written = std::fwrite(tail.data(), 1, tail.size(), file_) == tail.size();
  const int writeError = errno;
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
    if (!commitAtFinish_) staged_.Discard();
    return placed;
  }
  return kOk;
}

void ZipWriter::Close() {
  file_ = nullptr;
  staged_.Discard();
  finished_ = true;
  entries_.clear();
}

}  // namespace velmo
