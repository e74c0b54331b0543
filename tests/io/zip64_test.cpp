// Archives past the classic limits (ZIP64) and the reader that reads entries from the file: the
// writer's form at each limit, what the reader takes and refuses, and the check a writer runs on
// its own output. Archives of gigabytes are sparse: their large entries are holes of zeros.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "io/crc32.h"
#include "io/project_archive_look.h"
#include "io/zip_format.h"
#include "io/zip_reader.h"
#include "io/zip_writer.h"
#include "tests/io/external_tools.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes Zip64Bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The bytes at `at` of a file, read without taking the rest (archives here reach gigabytes).
Bytes BytesAt(const std::string& path, std::uint64_t at, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(std::streamoff(at));
  Bytes out(count);
  in.read(reinterpret_cast<char*>(out.data()), std::streamsize(count));
  if (!in) out.clear();
  return out;
}

std::uint64_t FileBytes(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())), ec);
  return ec ? 0 : std::uint64_t(size);
}

// What a finished archive's end says, parsed here on its own rather than by the reader.
struct EndForm {
  bool zip64 = false;  // a ZIP64 locator stands before the end record
  std::uint32_t count16 = 0, directoryBytes32 = 0, directoryAt32 = 0;
  std::uint64_t directoryAt = 0;  // from the ZIP64 end record when there is one
};

EndForm ReadEndForm(const std::string& path) {
  const std::uint64_t size = FileBytes(path);
  EndForm form;
  const Bytes end = BytesAt(path, size - zip::kEndRecordBytes, zip::kEndRecordBytes);
  if (end.size() != zip::kEndRecordBytes || zip::Get32(end.data()) != zip::kEndSignature) return form;
  form.count16 = zip::Get16(end.data() + 10);
  form.directoryBytes32 = zip::Get32(end.data() + 12);
  form.directoryAt32 = zip::Get32(end.data() + 16);
  form.directoryAt = form.directoryAt32;
  const Bytes locator = BytesAt(path, size - zip::kEndRecordBytes - zip::kZip64LocatorBytes, zip::kZip64LocatorBytes);
  form.zip64 = locator.size() == zip::kZip64LocatorBytes && zip::Get32(locator.data()) == zip::kZip64LocatorSignature;
  if (form.zip64) {
    const Bytes record = BytesAt(path, zip::Get64(locator.data() + 8), zip::kZip64EndRecordBytes);
    if (record.size() == zip::kZip64EndRecordBytes) form.directoryAt = zip::Get64(record.data() + 48);
  }
  return form;
}

// The directory record of the entry named `name`: its extra field's length and its 32-bit
// local-header offset and size fields.
struct RecordForm {
  bool found = false;
  std::uint32_t version = 0, size32 = 0, offset32 = 0, extraBytes = 0;
};

RecordForm ReadRecordForm(const std::string& path, const std::string& name) {
  const EndForm end = ReadEndForm(path);
  const Bytes directory = BytesAt(path, end.directoryAt, std::size_t(FileBytes(path) - end.directoryAt));
  RecordForm form;
  for (std::size_t at = 0; at + zip::kCentralHeaderBytes <= directory.size() &&
                           zip::Get32(directory.data() + at) == zip::kCentralSignature;) {
    const std::uint8_t* r = directory.data() + at;
    const std::size_t nameBytes = zip::Get16(r + 28);
    if (std::string(reinterpret_cast<const char*>(r + zip::kCentralHeaderBytes), nameBytes) == name) {
      form = {true, zip::Get16(r + 6), zip::Get32(r + 24), zip::Get32(r + 42), zip::Get16(r + 30)};
      return form;
    }
    at += zip::kCentralHeaderBytes + nameBytes + zip::Get16(r + 30) + zip::Get16(r + 32);
  }
  return form;
}

TEST(Crc32OfZeros, MatchesTheChecksumOfRealZeros) {
  const Bytes zeros(100000, 0);
  for (const std::uint32_t start : {0u, Crc32("abc", 3)})
    for (const std::uint64_t count : {0u, 1u, 7u, 8u, 9u, 4096u, 65537u, 100000u})
      EXPECT_EQ(Crc32OfZeros(start, count), Crc32(start, zeros.data(), std::size_t(count))) << count;
}

// ---- The writer's form at each limit, and the reader past 2 and 4 GiB ----

// "pad" is `padBytes` zeros (a hole); "x" follows it unless `withX` is false. The 2 GiB rows are
// where the reader used to refuse; the 4 GiB rows are where each field passes its 32 bits.
struct LimitRow {
  const char* what;
  std::uint64_t padBytes;
  bool withX;
  bool padWide;  // pad's sizes in the ZIP64 form
  bool xWide;    // x's local-header offset in the ZIP64 form
  bool endWide;  // the ZIP64 end record and locator written
};

// pad's local header: 30 bytes, its three-byte name, and 20 more when its sizes are wide.
constexpr std::uint64_t kPadHead = 33;
constexpr std::uint64_t kXBytes = 30 + 1 + 2;  // x's local header, name and data ("ok")

const LimitRow kLimitRows[] = {
    // pad's and x's directory records (46 + 3, 46 + 1) and the end record (22) follow x.
    {"whole archive 2 GiB - 2", 2 * kGiB - 2 - kPadHead - kXBytes - 49 - 47 - 22, true, false, false, false},
    {"x's offset at 2 GiB", 2 * kGiB - kPadHead, true, false, false, false},
    {"x's offset just past 2 GiB", 2 * kGiB - kPadHead + 1, true, false, false, false},
    {"x's offset at 0xFFFFFFFE", 0xFFFFFFFEull - kPadHead, true, false, false, true},
    {"x's offset at 0xFFFFFFFF", 0xFFFFFFFFull - kPadHead, true, false, true, true},
    {"x's offset at 4 GiB", 4 * kGiB - kPadHead, true, false, true, true},
    {"directory at 0xFFFFFFFE", 0xFFFFFFFEull - kPadHead - kXBytes, true, false, false, false},
    {"directory at 0xFFFFFFFF", 0xFFFFFFFFull - kPadHead - kXBytes, true, false, false, true},
    {"directory at 4 GiB", 4 * kGiB - kPadHead - kXBytes, true, false, false, true},
    {"entry of 0xFFFFFFFE bytes", 0xFFFFFFFEull, false, false, false, true},
    {"entry of 0xFFFFFFFF bytes", 0xFFFFFFFFull, false, true, false, true},
    {"entry of 4 GiB + 1", 4 * kGiB + 1, false, true, false, true},
};

class ZipAtLimits : public ::testing::TestWithParam<LimitRow> {};

TEST_P(ZipAtLimits, ZIP64ExactlyWhereAFieldPassesAndTheReaderOpensIt) {
  const LimitRow& row = GetParam();
  testing::ScratchDir dir("zip-limits");
  const std::string path = dir.File("big.velmo");
  ZipWriter w;
  ASSERT_EQ(w.Open(path), kOk);
  ASSERT_EQ(w.AddZerosForTests("pad", row.padBytes), kOk);
  if (row.withX) {
    ASSERT_EQ(w.AddEntry("x", "ok", 2), kOk);
  }
  ASSERT_EQ(w.Finish(), kOk);

  const std::uint64_t xAt = kPadHead + (row.padWide ? 20 : 0) + row.padBytes;
  const EndForm end = ReadEndForm(path);
  EXPECT_EQ(end.zip64, row.endWide);
  EXPECT_EQ(end.directoryAt, xAt + (row.withX ? kXBytes : 0));
  EXPECT_EQ(end.directoryAt32 == zip::kNo32, end.directoryAt >= zip::kNo32);
  const RecordForm pad = ReadRecordForm(path, "pad");
  ASSERT_TRUE(pad.found);
  EXPECT_EQ(pad.size32 == zip::kNo32, row.padWide);
  EXPECT_EQ(pad.extraBytes, row.padWide ? 20u : 0u);
  EXPECT_EQ(pad.version, row.padWide ? 45u : 20u);
  if (row.withX) {
    const RecordForm x = ReadRecordForm(path, "x");
    ASSERT_TRUE(x.found);
    EXPECT_EQ(x.offset32 == zip::kNo32, row.xWide);
    EXPECT_EQ(x.extraBytes, row.xWide ? 12u : 0u);
    EXPECT_EQ(x.size32, 2u);
  }

  ZipReader r;
  ASSERT_EQ(r.Open(path), kOk);
  const std::vector<std::string> names = row.withX ? std::vector<std::string>{"pad", "x"} : std::vector<std::string>{"pad"};
  EXPECT_EQ(r.EntryNames(), names);
  if (row.withX) {
    Bytes out;
    EXPECT_EQ(r.ReadEntry("x", out), ZipEntryFault::kNone);
    EXPECT_EQ(out, Zip64Bytes("ok"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ZipAtLimits, ::testing::ValuesIn(kLimitRows),
                         [](const ::testing::TestParamInfo<LimitRow>& info) {
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

struct CountRow {
  std::size_t entries;
  bool endWide;
};

TEST(ZipAtLimits, ZIP64EndFrom65535EntriesOn) {
  const CountRow rows[] = {{65534, false}, {65535, true}, {65536, true}};
  testing::ScratchDir dir("zip-count");
  for (const CountRow& row : rows) {
    SCOPED_TRACE(row.entries);
    const std::string path = dir.File("many.zip");
    ZipWriter w;
    ASSERT_EQ(w.Open(path), kOk);
    for (std::size_t i = 0; i < row.entries; ++i) ASSERT_EQ(w.AddEntry("e" + std::to_string(i), nullptr, 0), kOk);
    ASSERT_EQ(w.Finish(), kOk);
    const EndForm end = ReadEndForm(path);
    EXPECT_EQ(end.zip64, row.endWide);
    EXPECT_EQ(end.count16, row.endWide ? zip::kNo16 : row.entries);
    ZipReader r;
    ASSERT_EQ(r.Open(path), kOk);
    const std::vector<std::string> names = r.EntryNames();
    ASSERT_EQ(names.size(), row.entries);
    EXPECT_EQ(names.back(), "e" + std::to_string(row.entries - 1));
    Bytes out{1};
    EXPECT_EQ(r.ReadEntry(names.back(), out), ZipEntryFault::kNone);
    EXPECT_TRUE(r.CheckEntries().Ok());
  }
}

// An archive written before the writer knew ZIP64 holds 65,535 entries with 0xFFFF in the end
// record and no ZIP64 record: the count is taken as it stands.
TEST(ZipAtLimits, AClassicArchiveOf65535EntriesStillOpens) {
  Bytes archive;
  Bytes directory;
  for (std::uint32_t i = 0; i < 65535; ++i) {
    std::uint8_t local[zip::kLocalHeaderBytes + 1] = {};
    zip::Put32(local, zip::kLocalSignature);
    zip::Put16(local + 4, 20);
    zip::Put16(local + 26, 1);
    local[zip::kLocalHeaderBytes] = 'e';
    std::uint8_t record[zip::kCentralHeaderBytes + 1] = {};
    zip::Put32(record, zip::kCentralSignature);
    zip::Put16(record + 28, 1);
    zip::Put32(record + 42, std::uint32_t(archive.size()));
    record[zip::kCentralHeaderBytes] = 'e';
    archive.insert(archive.end(), local, local + sizeof local);
    directory.insert(directory.end(), record, record + sizeof record);
  }
  std::uint8_t end[zip::kEndRecordBytes] = {};
  zip::Put32(end, zip::kEndSignature);
  zip::Put16(end + 8, 65535);
  zip::Put16(end + 10, 65535);
  zip::Put32(end + 12, std::uint32_t(directory.size()));
  zip::Put32(end + 16, std::uint32_t(archive.size()));
  archive.insert(archive.end(), directory.begin(), directory.end());
  archive.insert(archive.end(), end, end + sizeof end);
  ZipReader r;
  ASSERT_EQ(r.OpenMemory(archive), kOk);
  EXPECT_EQ(r.EntryNames().size(), 65535u);
}

// The archive the user could not open again: past 2 GiB and past 4 GiB, it is still known as a
// project by what it holds.
TEST(ZipAtLimits, AProjectPast4GiBIsKnownAsAProject) {
  testing::ScratchDir dir("zip-look");
  const std::string path = dir.File("big.velmo");
  ZipWriter w;
  ASSERT_EQ(w.Open(path), kOk);
  ASSERT_EQ(w.AddEntry("project.json", "{}", 2), kOk);
  ASSERT_EQ(w.AddZerosForTests("cels/0000.png", 4 * kGiB + 7), kOk);
  ASSERT_EQ(w.AddEntry("cels/0001.png", "x", 1), kOk);
  ASSERT_EQ(w.Finish(), kOk);
  EXPECT_TRUE(IsProjectArchive(path));
}

// ---- The forced ZIP64 form at small sizes, and what the reader refuses in it ----

Bytes ForcedArchive(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& entries) {
  ZipWriter w;
  w.ForceZip64ForTests();
  EXPECT_EQ(w.Open(path), kOk);
  for (const auto& [name, data] : entries) EXPECT_EQ(w.AddEntry(name, data.data(), data.size()), kOk);
  EXPECT_EQ(w.Finish(), kOk);
  return ReadBytes(path);
}

TEST(Zip64, ForcedFormReadsBackAndPassesOtherReaders) {
  testing::ScratchDir dir("zip64-forced");
  const std::string path = dir.File("forced.zip");
  Bytes big(70000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7 + 3);
  ForcedArchive(path, {{"project.json", Zip64Bytes("{}\n")}, {"cels/0001.png", big}, {"empty", {}}});
  const EndForm end = ReadEndForm(path);
  EXPECT_TRUE(end.zip64);
  EXPECT_EQ(end.count16, zip::kNo16);
  EXPECT_EQ(end.directoryBytes32, zip::kNo32);
  EXPECT_EQ(end.directoryAt32, zip::kNo32);

  ZipReader r;
  ASSERT_EQ(r.Open(path), kOk);
  EXPECT_EQ(r.EntryNames(), (std::vector<std::string>{"project.json", "cels/0001.png", "empty"}));
  Bytes out;
  EXPECT_EQ(r.ReadEntry("cels/0001.png", out), ZipEntryFault::kNone);
  EXPECT_EQ(out, big);
  EXPECT_EQ(r.ReadEntry("empty", out), ZipEntryFault::kNone);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(r.CheckEntries().Ok());

  if (testing::ToolAvailable("unzip")) {
    EXPECT_TRUE(testing::RunQuiet("unzip -t '" + path + "'"));
  }
  if (testing::ToolAvailable("python3")) {
    EXPECT_TRUE(testing::RunQuiet("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                  "sys.exit(z.testzip() is not None or len(z.namelist()) != 3)\" '" +
                                  path + "'"));
  }
}

// One entry "a.bin" of 16 bytes in the forced form: its local header (30 + 5 + 20) at 0, its data
// at 55, the directory at 71 (one record of 46 + 5 + 28), the ZIP64 end record at 150, the
// locator at 206 and the end record at 226.
struct Zip64Hostile {
  const char* what;
  std::function<void(Bytes&)> patch;
  Status open;
  ZipEntryFault read;  // when the open succeeds
};

TEST(Zip64, HostileRecordsTable) {
  testing::ScratchDir dir("zip64-hostile");
  const Bytes data(16, 0xAB);
  const Bytes base = ForcedArchive(dir.File("base.zip"), {{"a.bin", data}});
  constexpr std::size_t kDir = 71, kRecord = 150, kLocator = 206, kEnd = 226;
  ASSERT_EQ(base.size(), 248u);
  ASSERT_EQ(zip::Get32(base.data() + kDir), zip::kCentralSignature);
  ASSERT_EQ(zip::Get32(base.data() + kRecord), zip::kZip64EndSignature);
  ASSERT_EQ(zip::Get32(base.data() + kLocator), zip::kZip64LocatorSignature);
  auto set64 = [](Bytes& b, std::size_t at, std::uint64_t v) { zip::Put64(b.data() + at, v); };
  auto set32 = [](Bytes& b, std::size_t at, std::uint32_t v) { zip::Put32(b.data() + at, v); };
  auto set16 = [](Bytes& b, std::size_t at, std::uint32_t v) { zip::Put16(b.data() + at, v); };
  constexpr std::size_t kExtra = kDir + 46 + 5 + 4;  // the directory's ZIP64 values: size, size, offset

  const Zip64Hostile cases[] = {
      {"untouched", [](Bytes&) {}, kOk, ZipEntryFault::kNone},
      {"locator points past the file", [&](Bytes& b) { set64(b, kLocator + 8, 1000); }, kStatusBadFormat, {}},
      {"locator points near 2^64", [&](Bytes& b) { set64(b, kLocator + 8, ~0ull - 10); }, kStatusBadFormat, {}},
      {"locator points at no record", [&](Bytes& b) { set64(b, kLocator + 8, kDir); }, kStatusBadFormat, {}},
      {"locator names another disk", [&](Bytes& b) { set32(b, kLocator + 4, 1); }, kStatusBadFormat, {}},
      {"locator counts two disks", [&](Bytes& b) { set32(b, kLocator + 16, 2); }, kStatusBadFormat, {}},
      {"record's own size runs past the locator", [&](Bytes& b) { set64(b, kRecord + 4, 1000); }, kStatusBadFormat, {}},
      {"record's own size too small", [&](Bytes& b) { set64(b, kRecord + 4, 10); }, kStatusBadFormat, {}},
      {"count lies upward", [&](Bytes& b) { set64(b, kRecord + 24, 1000); set64(b, kRecord + 32, 1000); },
       kStatusBadFormat, {}},
      {"count of 2^64 - 1", [&](Bytes& b) { set64(b, kRecord + 24, ~0ull); set64(b, kRecord + 32, ~0ull); },
       kStatusBadFormat, {}},
      {"counts disagree", [&](Bytes& b) { set64(b, kRecord + 24, 2); }, kStatusBadFormat, {}},
      {"count past the limit within the directory's room",
       [&](Bytes& b) {
         set64(b, kRecord + 24, kZipMaxEntries + 1);
         set64(b, kRecord + 32, kZipMaxEntries + 1);
         set64(b, kRecord + 40, (kZipMaxEntries + 1) * 46);
       },
       kStatusBadFormat, {}},
      {"directory size lies", [&](Bytes& b) { set64(b, kRecord + 40, 5000); }, kStatusBadFormat, {}},
      {"directory size past the limit", [&](Bytes& b) { set64(b, kRecord + 40, kZipMaxDirectoryBytes + 1); },
       kStatusBadFormat, {}},
      {"directory offset near 2^64", [&](Bytes& b) { set64(b, kRecord + 48, ~0ull - 5); }, kStatusBadFormat, {}},
      {"classic count disagrees", [&](Bytes& b) { set16(b, kEnd + 8, 2); set16(b, kEnd + 10, 2); },
       kStatusBadFormat, {}},
      {"classic directory offset disagrees", [&](Bytes& b) { set32(b, kEnd + 16, 70); }, kStatusBadFormat, {}},
      {"classic fields true beside the ZIP64 ones",
       [&](Bytes& b) { set16(b, kEnd + 8, 1); set16(b, kEnd + 10, 1); set32(b, kEnd + 12, 79); set32(b, kEnd + 16, 71); },
       kOk, ZipEntryFault::kNone},
      {"ZIP64 field too short for what it stands for", [&](Bytes& b) { set16(b, kDir + 46 + 5 + 2, 8); },
       kStatusBadFormat, {}},
      {"ZIP64 size lies past the file", [&](Bytes& b) { set64(b, kExtra, 1ull << 40); set64(b, kExtra + 8, 1ull << 40); },
       kOk, ZipEntryFault::kMisplaced},
      {"ZIP64 size of 2^64 - 1", [&](Bytes& b) { set64(b, kExtra, ~0ull); set64(b, kExtra + 8, ~0ull); },
       kOk, ZipEntryFault::kMisplaced},
      {"ZIP64 sizes disagree", [&](Bytes& b) { set64(b, kExtra, 15); }, kStatusBadFormat, {}},
      {"ZIP64 size runs into the directory",
       [&](Bytes& b) {
         set64(b, kExtra, 20);
         set64(b, kExtra + 8, 20);
         set32(b, kDir + 16, Crc32(b.data() + 55, 20));
       },
       kOk, ZipEntryFault::kMisplaced},
      {"ZIP64 offset near 2^64", [&](Bytes& b) { set64(b, kExtra + 16, ~0ull - 3); }, kOk, ZipEntryFault::kMisplaced},
      {"ZIP64 offset at the data, not the header", [&](Bytes& b) { set64(b, kExtra + 16, 55); }, kOk,
       ZipEntryFault::kMisplaced},
      {"local ZIP64 size disagrees", [&](Bytes& b) { set64(b, 35 + 4, 17); }, kOk, ZipEntryFault::kMisplaced},
      {"local ZIP64 field missing", [&](Bytes& b) { set16(b, 35, 0x9999); }, kOk, ZipEntryFault::kMisplaced},
      {"data byte flipped", [&](Bytes& b) { b[60] ^= 1; }, kOk, ZipEntryFault::kChecksum},
  };
  for (const Zip64Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = base;
    c.patch(bytes);
    ZipReader r;
    ASSERT_EQ(r.OpenMemory(bytes), c.open);
    Bytes out{1, 2, 3};
    if (c.open != kOk) {
      EXPECT_TRUE(r.EntryNames().empty());
      EXPECT_EQ(r.ReadEntry("a.bin", out), ZipEntryFault::kMissing);
      continue;
    }
    EXPECT_EQ(r.ReadEntry("a.bin", out), c.read);
    EXPECT_EQ(out, c.read == ZipEntryFault::kNone ? data : Bytes{});
    EXPECT_EQ(r.CheckEntries().fault, c.read) << "the check judges as the read does";
  }
}

// ---- The check a writer runs on its own output ----

TEST(ZipCheck, FindsTheFirstEntryAtFaultAndNamesIt) {
  // "a" (1 byte) at 0..32, "b" (4 bytes) at 32..67, the directory at 67.
  Bytes base;
  {
    testing::ScratchDir dir("zip-check-base");
    ZipWriter w;
    ASSERT_EQ(w.Open(dir.File("base.zip")), kOk);
    ASSERT_EQ(w.AddEntry("a", "1", 1), kOk);
    ASSERT_EQ(w.AddEntry("b", "2345", 4), kOk);
    ASSERT_EQ(w.Finish(), kOk);
    base = ReadBytes(dir.File("base.zip"));
  }
  constexpr std::size_t kB = 32, kDir = 67, kBRecord = kDir + 47;
  ASSERT_EQ(zip::Get32(base.data() + kB), zip::kLocalSignature);
  ASSERT_EQ(zip::Get32(base.data() + kBRecord), zip::kCentralSignature);
  struct Row {
    const char* what;
    std::function<void(Bytes&)> patch;
    ZipEntryFault fault;
    const char* name;
  };
  const Row rows[] = {
      {"whole", [](Bytes&) {}, ZipEntryFault::kNone, ""},
      {"b's data changed", [&](Bytes& b) { b[kB + 31] ^= 0x40; }, ZipEntryFault::kChecksum, "b"},
      {"a's data changed before b's", [&](Bytes& b) { b[30 + 1] ^= 1; b[kB + 31] ^= 1; }, ZipEntryFault::kChecksum, "a"},
      {"b's local signature gone", [&](Bytes& b) { b[kB] = 'X'; }, ZipEntryFault::kMisplaced, "b"},
      {"b's local size disagrees", [&](Bytes& b) { zip::Put32(b.data() + kB + 22, 3); }, ZipEntryFault::kMisplaced, "b"},
      {"b's local CRC disagrees", [&](Bytes& b) { b[kB + 14] ^= 1; }, ZipEntryFault::kMisplaced, "b"},
      {"b's offset points at a", [&](Bytes& b) { zip::Put32(b.data() + kBRecord + 42, 0); }, ZipEntryFault::kMisplaced,
       "b"},
      {"b runs into the directory",
       [&](Bytes& b) {
         for (const std::size_t at : {kB + 18, kB + 22, kBRecord + 20, kBRecord + 24}) zip::Put32(b.data() + at, 8);
         const std::uint32_t crc = Crc32(b.data() + kB + 31, 8);
         zip::Put32(b.data() + kB + 14, crc);
         zip::Put32(b.data() + kBRecord + 16, crc);
       },
       ZipEntryFault::kMisplaced, "b"},
  };
  testing::ScratchDir dir("zip-check");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Bytes bytes = base;
    row.patch(bytes);
    const std::string path = dir.File("checked.zip");
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ZipReader r;
    ASSERT_EQ(r.Open(path), kOk);
    const ZipEntryCheck check = r.CheckEntries();
    EXPECT_EQ(check.fault, row.fault);
    EXPECT_EQ(check.name, row.name);
  }
}

// ---- Reading from the file, not from a copy ----

// Opening takes the directory only: an entry is read from the file when asked for, so bytes
// changed on disk after the open are seen (and refused by their CRC-32), and a file cut short
// after the open is told as unreadable rather than read past its end.
TEST(ZipReaderFromFile, EntriesAreReadFromTheFileWhenAsked) {
  testing::ScratchDir dir("zip-from-file");
  const std::string path = dir.File("film.velmo");
  {
    ZipWriter w;
    ASSERT_EQ(w.Open(path), kOk);
    ASSERT_EQ(w.AddEntry("a", "abcd", 4), kOk);
    ASSERT_EQ(w.AddEntry("b", "efgh", 4), kOk);
    ASSERT_EQ(w.Finish(), kOk);
  }
  ZipReader r;
  ASSERT_EQ(r.Open(path), kOk);
  {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(30 + 1);
    f.write("X", 1);  // a's first byte, in place
  }
  Bytes out;
  EXPECT_EQ(r.ReadEntry("a", out), ZipEntryFault::kChecksum);
  const ZipEntryCheck check = r.CheckEntries();
  EXPECT_EQ(check.fault, ZipEntryFault::kChecksum);
  EXPECT_EQ(check.name, "a");

  std::error_code ec;
  std::filesystem::resize_file(std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())), 36, ec);
  ASSERT_FALSE(ec);
  EXPECT_EQ(r.ReadEntry("b", out), ZipEntryFault::kUnreadable);
  EXPECT_TRUE(out.empty());
}

// Loads read a project's cels on every core at once through one reader.
TEST(ZipReaderFromFile, ThreadsReadOneReaderAtOnce) {
  testing::ScratchDir dir("zip-threads");
  const std::string path = dir.File("film.velmo");
  constexpr int kEntries = 64;
  auto content = [](int i) { return Bytes(std::size_t(1000 + i * 37), std::uint8_t(i)); };
  {
    ZipWriter w;
    ASSERT_EQ(w.Open(path), kOk);
    for (int i = 0; i < kEntries; ++i) {
      const Bytes data = content(i);
      ASSERT_EQ(w.AddEntry("e" + std::to_string(i), data.data(), data.size()), kOk);
    }
    ASSERT_EQ(w.Finish(), kOk);
  }
  ZipReader r;
  ASSERT_EQ(r.Open(path), kOk);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      Bytes out;
      for (int round = 0; round < 8; ++round)
        for (int i = t; i < kEntries; i += (i % 3) + 1)
          if (r.ReadEntry("e" + std::to_string(i), out) != ZipEntryFault::kNone || out != content(i)) ++wrong;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// ---- The writer's limits, shared with the reader ----

TEST(ZipLimits, TheWriterRefusesWhatTheReaderWouldNotTake) {
  testing::ScratchDir dir("zip-writer-limits");
  ZipWriter w;
  ASSERT_EQ(w.Open(dir.File("limits.zip")), kOk);
  EXPECT_EQ(w.AddZerosForTests("huge", kZipMaxEntryBytes + 1), kStatusBadFormat);
  EXPECT_EQ(w.EntryCount(), 0u);
  ASSERT_EQ(w.AddEntry("fine", "x", 1), kOk);
  ASSERT_EQ(w.Finish(), kOk);
}

}  // namespace
}  // namespace velmo
