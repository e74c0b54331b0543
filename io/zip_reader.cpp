#include "io/zip_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "io/crc32.h"
#include "io/zip_format.h"

namespace velmo {

using namespace zip;

namespace {

// Entries are read and checked a block at a time: the CRC-32 of a block is taken while it is
// still in cache, and a check holds one block, never an entry.
constexpr std::size_t kBlockBytes = std::size_t(256) << 10;

// The end record is the last 22 bytes unless a comment (at most 64 KiB) follows it.
constexpr std::uint64_t kEndSearchBytes = kEndRecordBytes + 0xFFFF;

std::atomic<CheckBlockHook> g_checkBlockHook{nullptr};

// Memory the system will not give is an entry too large for this machine, not a crash.
template <typename Vector>
bool Resize(Vector& v, std::size_t size) {
  try {
    v.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// The values a ZIP64 extra field (tag 0x0001) holds for the classic fields that are all ones, in
// the order the format gives them. `fields` point at the classic values in that order; each one
// at `wide` (all ones) is replaced. False when the field is there but too short for them; with no
// such field the classic values stand as they are.
bool ApplyZip64Extra(const std::uint8_t* extra, std::size_t extraBytes, std::uint64_t* const* fields,
                     const std::uint64_t* wide, std::size_t count) {
  std::size_t at = 0;
  while (at + 4 <= extraBytes) {
    const std::uint32_t tag = Get16(extra + at);
    const std::size_t bytes = Get16(extra + at + 2);
    if (bytes > extraBytes - at - 4) return true;  // a torn last field: another tool's, not ZIP64's
    if (tag == kZip64ExtraTag) {
      const std::uint8_t* p = extra + at + 4;
      std::size_t left = bytes;
      for (std::size_t i = 0; i < count; ++i) {
        if (*fields[i] != wide[i]) continue;
        const std::size_t width = wide[i] == kNo16 ? 4 : 8;  // the disk number is 4 bytes wide
        if (left < width) return false;
        *fields[i] = width == 4 ? Get32(p) : Get64(p);
        p += width;
        left -= width;
      }
      return true;
    }
    at += 4 + bytes;
  }
  return true;
}

}  // namespace

void ZipReader::Close() {
  file_.Close();
  given_bytes_.clear();
  given_bytes_.shrink_to_fit();
  size_ = 0;
  entries_.clear();
  entries_.shrink_to_fit();
  first_.clear();
  directory_offset_ = 0;
}

Status ZipReader::Open(const std::string& path) {
  Close();
  if (!file_.Open(path)) return kStatusNotFound;
  size_ = file_.Size();
  const Status s = Index();
  if (s != kOk) Close();
  return s;
}

Status ZipReader::OpenMemory(std::vector<std::uint8_t> bytes) {
  Close();
  given_bytes_ = std::move(bytes);
  size_ = given_bytes_.size();
  const Status s = Index();
  if (s != kOk) Close();
  return s;
}

bool ZipReader::ReadAt(std::uint64_t offset, void* to, std::size_t count) const {
  if (offset > size_ || count > size_ - offset) return false;
  if (file_.IsOpen()) return file_.ReadAt(offset, to, count);
  if (count) std::memcpy(to, given_bytes_.data() + offset, count);
  return true;
}

Status ZipReader::Index() {
  if (size_ < kEndRecordBytes) return kStatusBadFormat;

  // The end record nearest the end of the file.
  const std::uint64_t tailAt = size_ - std::min(size_, kEndSearchBytes);
  std::vector<std::uint8_t> tail(std::size_t(size_ - tailAt));
  if (!ReadAt(tailAt, tail.data(), tail.size())) return kStatusBadFormat;
  std::size_t at = tail.size() - kEndRecordBytes + 1;
  bool found = false;
  while (at-- > 0) {
    if (tail[at] == 0x50 && Get32(tail.data() + at) == kEndSignature) {
      found = true;
      break;
    }
  }
  if (!found) return kStatusBadFormat;
  const std::uint8_t* end = tail.data() + at;
  const std::uint64_t endAt = tailAt + at;
  std::uint64_t count = Get16(end + 10);
  std::uint64_t directoryBytes = Get32(end + 12);
  std::uint64_t directoryAt = Get32(end + 16);
  std::uint64_t directoryEnd = endAt;  // the directory lies before this

  // A ZIP64 locator just before the end record leads to the ZIP64 end record, whose values stand
  // for the classic fields that are all ones; a classic field that is not must agree with it.
  std::uint8_t locator[kZip64LocatorBytes];
  if (endAt >= kZip64LocatorBytes && ReadAt(endAt - kZip64LocatorBytes, locator, sizeof locator) &&
      Get32(locator) == kZip64LocatorSignature) {
    const std::uint64_t locatorAt = endAt - kZip64LocatorBytes;
    const std::uint64_t recordAt = Get64(locator + 8);
    if (Get32(locator + 4) != 0 || Get32(locator + 16) > 1) return kStatusBadFormat;  // another disk
    if (locatorAt < kZip64EndRecordBytes || recordAt > locatorAt - kZip64EndRecordBytes) return kStatusBadFormat;
    std::uint8_t record[kZip64EndRecordBytes];
    if (!ReadAt(recordAt, record, sizeof record) || Get32(record) != kZip64EndSignature) return kStatusBadFormat;
    // The record's own size counts what follows its first 12 bytes, and must end by the locator.
    const std::uint64_t recordBytes = Get64(record + 4);
    if (recordBytes < kZip64EndRecordBytes - 12 || recordBytes > locatorAt - recordAt - 12) return kStatusBadFormat;
    if (Get32(record + 16) != 0 || Get32(record + 20) != 0) return kStatusBadFormat;
    const std::uint64_t count64 = Get64(record + 32);
    const std::uint64_t bytes64 = Get64(record + 40);
    const std::uint64_t at64 = Get64(record + 48);
    if (Get64(record + 24) != count64) return kStatusBadFormat;
    if ((count != kNo16 && count != count64) || (directoryBytes != kNo32 && directoryBytes != bytes64) ||
        (directoryAt != kNo32 && directoryAt != at64))
      return kStatusBadFormat;
    count = count64;
    directoryBytes = bytes64;
    directoryAt = at64;
    directoryEnd = recordAt;
  }
  directory_offset_ = directoryAt;
  if (count == 0) return kOk;

  // Every bound in 64 bits and before anything is reserved: the directory lies wholly before its
  // end, within the limit, and holds room for the records it claims.
  if (count > kZipMaxEntries || directoryBytes > kZipMaxDirectoryBytes) return kStatusBadFormat;
  if (directoryAt > directoryEnd || directoryBytes > directoryEnd - directoryAt) return kStatusBadFormat;
  if (count > directoryBytes / kCentralHeaderBytes) return kStatusBadFormat;
  std::vector<std::uint8_t> directory;
  if (!Resize(directory, std::size_t(directoryBytes))) return kStatusBadFormat;
  if (!ReadAt(directoryAt, directory.data(), directory.size())) return kStatusBadFormat;

  std::size_t pos = 0;
  entries_.reserve(std::size_t(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    if (kCentralHeaderBytes > directory.size() - pos) return kStatusBadFormat;
    const std::uint8_t* r = directory.data() + pos;
    const bool ok = Get32(r) == kCentralSignature &&
                    (Get16(r + 8) & 1) == 0 &&  // encrypted
                    Get16(r + 10) == 0;         // stored
    if (!ok) return kStatusBadFormat;
    const std::size_t nameBytes = Get16(r + 28);
    const std::size_t extraBytes = Get16(r + 30);
    const std::size_t recordBytes = kCentralHeaderBytes + nameBytes + extraBytes + Get16(r + 32);
    if (recordBytes > directory.size() - pos) return kStatusBadFormat;
    std::uint64_t packed = Get32(r + 20);
    std::uint64_t size = Get32(r + 24);
    std::uint64_t offset = Get32(r + 42);
    std::uint64_t disk = Get16(r + 34);
    std::uint64_t* const fields[] = {&size, &packed, &offset, &disk};
    const std::uint64_t wide[] = {kNo32, kNo32, kNo32, kNo16};
    if (!ApplyZip64Extra(r + kCentralHeaderBytes + nameBytes, extraBytes, fields, wide, 4)) return kStatusBadFormat;
    if (packed != size) return kStatusBadFormat;
    Entry e;
    e.name.assign(reinterpret_cast<const char*>(r + kCentralHeaderBytes), nameBytes);
    e.crc = Get32(r + 16);
    e.size = size;
    e.offset = offset;
    first_.emplace(e.name, entries_.size());
    entries_.push_back(std::move(e));
    pos += recordBytes;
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

bool ZipReader::DirectoryRecord(std::size_t index, std::uint64_t& size, std::uint32_t& crc) const {
  if (index >= entries_.size()) return false;
  size = entries_[index].size;
  crc = entries_[index].crc;
  return true;
}

ZipEntryFault ZipReader::LocateData(const Entry& e, std::uint64_t& start) const {
  // Entry data lies before the central directory; anything reaching into it is damaged or forged.
  const std::uint64_t limit = std::min(directory_offset_, size_);
  if (e.offset > limit || limit - e.offset < kLocalHeaderBytes) return ZipEntryFault::kMisplaced;
  std::uint8_t local[kLocalHeaderBytes];
  if (!ReadAt(e.offset, local, sizeof local)) return ZipEntryFault::kUnreadable;
  if (Get32(local) != kLocalSignature) return ZipEntryFault::kMisplaced;
  const std::uint64_t nameBytes = Get16(local + 26);
  const std::uint64_t extraBytes = Get16(local + 28);
  start = e.offset + kLocalHeaderBytes + nameBytes + extraBytes;
  if (start > limit || e.size > limit - start) return ZipEntryFault::kMisplaced;
  // Without a data descriptor (flag bit 3) the local header repeats the CRC-32 and the sizes.
  if ((Get16(local + 6) & 8) == 0) {
    std::uint64_t size = Get32(local + 22);
    std::uint64_t packed = Get32(local + 18);
    if (size == kNo32 || packed == kNo32) {
      std::vector<std::uint8_t> extra(static_cast<std::size_t>(extraBytes));
      if (!ReadAt(e.offset + kLocalHeaderBytes + nameBytes, extra.data(), extra.size()))
        return ZipEntryFault::kUnreadable;
      std::uint64_t* const fields[] = {&size, &packed};
      const std::uint64_t wide[] = {kNo32, kNo32};
      if (!ApplyZip64Extra(extra.data(), extra.size(), fields, wide, 2)) return ZipEntryFault::kMisplaced;
    }
    if (Get32(local + 14) != e.crc || size != e.size || packed != e.size) return ZipEntryFault::kMisplaced;
  }
  return ZipEntryFault::kNone;
}

ZipEntryFault ZipReader::ReadEntry(std::string_view name, std::vector<std::uint8_t>& out) const {
  out.clear();
  const auto it = first_.find(name);
  if (it == first_.end()) return ZipEntryFault::kMissing;
  const Entry& e = entries_[it->second];
  std::uint64_t start = 0;
  if (const ZipEntryFault fault = LocateData(e, start); fault != ZipEntryFault::kNone) return fault;
  if (e.size > kZipMaxEntryBytes || e.size > std::uint64_t(SIZE_MAX)) return ZipEntryFault::kTooLarge;
  // The whole vector first, so blocks land in place.
  std::vector<std::uint8_t> bytes;
  if (!Resize(bytes, std::size_t(e.size))) return ZipEntryFault::kTooLarge;
  if (const ZipEntryFault fault = ReadBlocks(e, start, bytes.data(), kBlockBytes, true, nullptr);
      fault != ZipEntryFault::kNone)
    return fault;
  out = std::move(bytes);
  return ZipEntryFault::kNone;
}

ZipEntryFault ZipReader::CheckEntry(const Entry& e, std::vector<std::uint8_t>& block, JobProgress* progress) const {
  std::uint64_t start = 0;
  if (const ZipEntryFault fault = LocateData(e, start); fault != ZipEntryFault::kNone) return fault;
  if (e.size > kZipMaxEntryBytes) return ZipEntryFault::kTooLarge;
  // Grown to the largest entry met, up to a block: a directory of small entries takes little.
  const std::size_t want = std::size_t(std::min<std::uint64_t>(kBlockBytes, e.size));
  if (block.size() < want && !Resize(block, want)) return ZipEntryFault::kTooLarge;
  return ReadBlocks(e, start, block.data(), block.size(), false, progress);
}

ZipEntryFault ZipReader::ReadBlocks(const Entry& e, std::uint64_t start, std::uint8_t* to, std::size_t step,
                                    bool advance, JobProgress* progress) const {
  const CheckBlockHook hook = progress ? g_checkBlockHook.load() : nullptr;
  std::uint32_t crc = 0;
  for (std::uint64_t done = 0; done < e.size;) {
    // Between blocks, so a cancelled check ends within one block's read.
    if (CancelRequested(progress)) return ZipEntryFault::kCancelled;
    const std::size_t n = std::size_t(std::min<std::uint64_t>(step, e.size - done));
    std::uint8_t* block = advance ? to + done : to;
    if (!ReadAt(start + done, block, n)) return ZipEntryFault::kUnreadable;
    crc = Crc32(crc, block, n);
    done += n;
    AddBytesMoved(progress, n);
    if (hook) hook(progress);
  }
  return crc == e.crc ? ZipEntryFault::kNone : ZipEntryFault::kChecksum;
}

ZipEntryCheck ZipReader::CheckEntries(JobProgress* progress) const {
  std::vector<std::uint8_t> block;
  for (const Entry& e : entries_) {
    // Empty entries read no block: a directory of many still stops here.
    if (CancelRequested(progress)) return {ZipEntryFault::kCancelled, e.name};
    if (const ZipEntryFault fault = CheckEntry(e, block, progress); fault != ZipEntryFault::kNone) return {fault, e.name};
  }
  return {};
}

void SetCheckBlockHookForTests(CheckBlockHook hook) { g_checkBlockHook.store(hook); }

}  // namespace velmo
