#include "io/zip_reader.h"

#include <cstring>

#include "io/crc32.h"
#include "io/read_file.h"
#include "io/zip_format.h"

namespace velmo {

using namespace zip;

void ZipReader::Clear() {
  file_bytes_.Release();
  given_bytes_.clear();
  given_bytes_.shrink_to_fit();
  data_ = nullptr;
  size_ = 0;
  entries_.clear();
  first_.clear();
  directory_offset_ = 0;
}

Status ZipReader::Open(const std::string& path) {
  Clear();
  const ReadFileResult read = ReadWholeFileInto(
      path, kZipMaxArchiveBytes - 1,
      [](void* context, std::size_t size) -> std::uint8_t* {
        auto* buffer = static_cast<LargeBuffer*>(context);
        return size >= kEndRecordBytes && buffer->Allocate(size) ? buffer->Data() : nullptr;
      },
      &file_bytes_);
  if (read == ReadFileResult::kCannotOpen) return kStatusNotFound;
  if (read != ReadFileResult::kOk || file_bytes_.Size() < kEndRecordBytes) {
    Clear();
    return kStatusBadFormat;
  }
  data_ = file_bytes_.Data();
  size_ = file_bytes_.Size();
  return Index();
}

Status ZipReader::OpenMemory(std::vector<std::uint8_t> bytes) {
  Clear();
  if (bytes.size() < kEndRecordBytes || bytes.size() >= kZipMaxArchiveBytes) return kStatusBadFormat;
  given_bytes_ = std::move(bytes);
  data_ = given_bytes_.data();
  size_ = given_bytes_.size();
  return Index();
}

Status ZipReader::Index() {
  const std::uint8_t* d = data_;
  const std::uint64_t size = size_;

  // The end record nearest the end of the file; a comment may follow it.
  std::uint64_t end_at = size - kEndRecordBytes + 1;
  bool found = false;
  while (end_at-- > 0) {
    if (d[end_at] == 0x50 && Get32(d + end_at) == kEndSignature) {
      found = true;
      break;
    }
  }
  if (!found) {
    Clear();
    return kStatusBadFormat;
  }
  const std::uint32_t count = Get16(d + end_at + 10);
  directory_offset_ = Get32(d + end_at + 16);
  if (count == 0) return kOk;

  // Offsets are 32-bit fields from the file: all sums in 64 bits, and every record must lie
  // between the directory's start and the end record.
  std::uint64_t pos = directory_offset_;
  entries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (pos + kCentralHeaderBytes > end_at) {
      Clear();
      return kStatusBadFormat;
    }
    const std::uint8_t* r = d + pos;
    const bool ok = Get32(r) == kCentralSignature &&
                    (Get16(r + 8) & 1) == 0 &&  // encrypted
                    Get16(r + 10) == 0 &&       // stored
                    Get32(r + 20) == Get32(r + 24);
    if (!ok) {
      Clear();
      return kStatusBadFormat;
    }
    const std::uint32_t name_len = Get16(r + 28);
    const std::uint64_t next = pos + kCentralHeaderBytes + name_len + Get16(r + 30) + Get16(r + 32);
    if (pos + kCentralHeaderBytes + name_len > end_at) {
      Clear();
      return kStatusBadFormat;
    }
    Entry e;
    e.name.assign(reinterpret_cast<const char*>(r + kCentralHeaderBytes), name_len);
    e.crc = Get32(r + 16);
    e.size = Get32(r + 24);
    e.offset = Get32(r + 42);
    first_.emplace(e.name, entries_.size());
    entries_.push_back(std::move(e));
    pos = next;
  }
  return kOk;
}

bool ZipReader::Has(std::string_view name) const { return first_.find(name) != first_.end(); }

std::vector<std::string> ZipReader::EntryNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& e : entries_) names.push_back(e.name);
  return names;
}

ZipEntryFault ZipReader::ReadEntry(std::string_view name, std::vector<std::uint8_t>& out) const {
  out.clear();
  const auto it = first_.find(name);
  if (it == first_.end()) return ZipEntryFault::kMissing;
  const Entry& e = entries_[it->second];
  // Entry data lies before the central directory; anything reaching into it is damaged or forged.
  const std::uint64_t limit = directory_offset_ < size_ ? directory_offset_ : size_;
  const std::uint64_t h = e.offset;
  if (h + kLocalHeaderBytes > limit) return ZipEntryFault::kMisplaced;
  const std::uint8_t* local = data_ + h;
  if (Get32(local) != kLocalSignature) return ZipEntryFault::kMisplaced;
  const std::uint64_t start = h + kLocalHeaderBytes + Get16(local + 26) + Get16(local + 28);
  if (start + e.size > limit) return ZipEntryFault::kMisplaced;
  const std::uint8_t* body = data_ + start;
  // Checked on the copy, which is still in cache, rather than in a pass of its own.
  out.assign(body, body + e.size);
  if (Crc32(out.data(), out.size()) != e.crc) {
    out.clear();
    return ZipEntryFault::kChecksum;
  }
  return ZipEntryFault::kNone;
}

}  // namespace velmo
