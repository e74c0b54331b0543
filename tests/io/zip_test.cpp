/*
 * Checks that stored (uncompressed) ZIP archives survive a trip from ZipWriter through a file or
 * memory buffer into ZipReader, and that bad input is refused with the right status. Many tests
 * build their bytes through MakeArchive, which opens, fills and finishes a writer on a scratch
 * path, then hand them to OpenMemory, sometimes after patching single fields. The writer follows a
 * strict order of Open, entries, then Finish or Close, and the state tests step outside it on
 * purpose. The last tests trade archives with the command line zip tools and skip themselves where
 * these are not installed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "io/archive_names.h"
#include "io/crc32.h"
#include "io/zip_format.h"
#include "io/zip_reader.h"
#include "io/zip_writer.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Per test and per run: the cases of this file run in parallel processes, and two runs of the
// tests may share the machine.
std::string Scratch(const std::string& name) {
  // GoogleTest returns null here when no test is running, so the name part is then left empty.
  // Within one test the result depends on the given name alone: the same name gives the same path
  // again, and two files that live at once need different names.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "velmo_zip_" + testing::RunToken() + "_" + (info ? info->name() : "") + "_" + name;
}

// A file that cannot be opened gives an empty vector, not an error, so callers have to check the
// size or the contents. Binary mode keeps Windows from translating line ends.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream's destructor flushes and closes the file, so the bytes are on the path when this
// returns. A failed write is not reported here.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The length comes from the string, so no terminating zero gets into the entry.
Bytes ZipText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An archive of the given entries, written by ZipWriter and returned as bytes.
Bytes MakeArchive(const std::vector<std::pair<std::string, Bytes>>& entries) {
  // The scratch file is removed before returning, which lets one test call this again with the
  // same path. The checks are EXPECT because the ASSERT macros return without a value and do not
  // compile in a function that returns Bytes.
  const std::string path = Scratch("make.zip");
  ZipWriter w;
  EXPECT_EQ(w.Open(path), kOk);
  for (const auto& [name, data] : entries) EXPECT_EQ(w.AddEntry(name, data.data(), data.size()), kOk);
  EXPECT_EQ(w.Finish(), kOk);
  Bytes bytes = ReadFile(path);
  std::remove(path.c_str());
  return bytes;
}

bool HasTool(const char* tool) {
#ifdef _WIN32
  (void)tool;
  // Without a POSIX shell the probe below has no meaning, so the interop tests are skipped on
  // Windows.
  return false;
#else
  // "command -v" is part of the shell and exits with 0 when the tool is found. Its output is
  // discarded to keep the test log readable.
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

TEST(Crc32, MatchesTheStandardCheckValueAndChains) {
  const std::string check = "123456789";
  // 0xCBF43926 is the published check value of the common CRC-32 for these nine digits. The next
  // line fixes the result for no bytes at 0, which is also the value to start a chain from.
  EXPECT_EQ(Crc32(check.data(), check.size()), 0xCBF43926u);
  EXPECT_EQ(Crc32(check.data(), 0), 0u);
  // Any split gives the same result as one pass (covers the eight-byte and the tail paths).
  Bytes big(1000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 31 + 7);
  const std::uint32_t whole = Crc32(big.data(), big.size());
  // The first result is passed as the start value for the rest. The cuts sit on both sides of a
  // multiple of eight: a cut at 7 leaves 993 bytes, 8 leaves 992 (124 whole groups), 9 leaves 991,
  // so both halves meet full and partial groups.
  for (std::size_t cut : {1u, 7u, 8u, 9u, 500u, 999u})
    EXPECT_EQ(Crc32(Crc32(big.data(), cut), big.data() + cut, big.size() - cut), whole) << cut;
}

TEST(Zip, RoundTripKeepsOrderBytesAndFirstOfDuplicates) {
  Bytes big(300000);
  // Mixing in the higher bits makes neighbouring 256-byte blocks differ: byte 0 is 0 but byte 256
  // is 1. A block copied to the wrong place would therefore show up, which a plain i & 255 pattern
  // would hide.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i ^ (i >> 8));
  // The writer accepts a name twice and the listing shows both, but a lookup by name must find the
  // first one. The empty entry checks that zero bytes count as a successful read, unlike a missing
  // name.
  const Bytes archive = MakeArchive({{"project.json", ZipText("{}\n")},
                                     {"cels/0001.png", big},
                                     {"empty", {}},
                                     {"project.json", ZipText("second")}});
  ZipReader r;
  ASSERT_EQ(r.OpenMemory(archive), kOk);
  EXPECT_EQ(r.EntryNames(), (std::vector<std::string>{"project.json", "cels/0001.png", "empty", "project.json"}));
  Bytes out;
  ASSERT_TRUE(r.ReadStored("cels/0001.png", out));
  EXPECT_EQ(out, big);
  ASSERT_TRUE(r.ReadStored("project.json", out));
  EXPECT_EQ(out, ZipText("{}\n"));
  ASSERT_TRUE(r.ReadStored("empty", out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(r.Has("empty"));
  // Lookup is case sensitive.
  EXPECT_FALSE(r.Has("Empty"));
  EXPECT_FALSE(r.ReadStored("missing", out));
}

TEST(Zip, LargeArchiveFromDiskReadsBack) {
  // Big enough that the reader takes its large-buffer path.
  const std::string path = Scratch("large.zip");
  Bytes big(40u << 20);
  // One marked byte per 4096 is enough to give the 40 MiB some structure while keeping the fill
  // loop to 10,240 steps. The rest stays zero from the vector's constructor.
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = std::uint8_t(i >> 12);
  ZipWriter w;
  ASSERT_EQ(w.Open(path), kOk);
  ASSERT_EQ(w.AddEntry("big.bin", big.data(), big.size()), kOk);
  // This entry lies behind the large one, so reading it needs an offset beyond 40 MiB.
  ASSERT_EQ(w.AddEntry("small", "ab", 2), kOk);
  ASSERT_EQ(w.Finish(), kOk);
  ZipReader r;
  ASSERT_EQ(r.Open(path), kOk);
  Bytes out;
  ASSERT_TRUE(r.ReadStored("big.bin", out));
  EXPECT_TRUE(out == big);
  ASSERT_TRUE(r.ReadStored("small", out));
  EXPECT_EQ(out, ZipText("ab"));
  ASSERT_EQ(r.Open(path + ".missing"), kStatusNotFound);  // reopening drops the old archive
  EXPECT_FALSE(r.Has("small"));
  std::remove(path.c_str());
}

TEST(Zip, EmptyArchiveIsOnlyTheEndRecord) {
  const Bytes archive = MakeArchive({});
  // 22 bytes is the end record without a comment: its signature, then counts, directory size,
  // directory offset and comment length, all zero here because there are no entries.
  ASSERT_EQ(archive.size(), 22u);
  EXPECT_EQ(archive, Bytes({0x50, 0x4B, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ZipReader r;
  EXPECT_EQ(r.OpenMemory(archive), kOk);
  EXPECT_TRUE(r.EntryNames().empty());
}

// Stamps (local headers at +10..13, directory records at +12..15) zeroed: they follow the clock.
void BlankStamps(Bytes& b) {
  // Looks for a signature at every byte offset instead of walking the headers. Zero can stand for
  // "no match" in at, because a real stamp starts at 10 or later. The scan also covers names and
  // entry data, so signature bytes inside an entry would have the four bytes at the stamp position
  // blanked as well.
  for (std::size_t i = 0; i + 4 <= b.size(); ++i) {
    const std::uint32_t sig = zip::Get32(b.data() + i);
    const std::size_t at = sig == zip::kLocalSignature ? i + 10 : sig == zip::kCentralSignature ? i + 12 : 0;
    // The second bound matters for a signature close to the end of the buffer, where the stamp
    // would reach past it.
    if (at && at + 4 <= b.size()) std::fill(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4), 0);
  }
}

Bytes FromHex(const std::string& hex) {
  Bytes out;
  // Two digits make one byte, so "7d" becomes 125. Writing the condition as i + 1 < size avoids an
  // unsigned wrap on an empty string and drops an odd last digit.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(std::uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Entries prepared on other threads carry their checksum in: the archive must come out as the
// writer would have made it (the DOS stamps aside, which follow the clock).
TEST(Zip, AChecksumWorkedOutByTheCallerGivesTheSameArchive) {
  const std::vector<std::pair<std::string, Bytes>> entries = {
      {"a.txt", ZipText("hello")}, {"empty", {}}, {"cels/0000.png", Bytes(70000, 0x5A)}};
  const Bytes own = MakeArchive(entries);
  const std::string path = Scratch("crc.zip");
  ZipWriter w;
  ASSERT_EQ(w.Open(path), kOk);
  // The empty entry passes 0 as its checksum, the same value Crc32 returns for zero bytes, so it
  // must match what the writer works out itself.
  for (const auto& [name, data] : entries)
    EXPECT_EQ(w.AddEntryWithCrc(name, data.data(), data.size(), data.empty() ? 0 : Crc32(data.data(), data.size())),
              kOk);
  ASSERT_EQ(w.Finish(), kOk);
  Bytes given = ReadFile(path);
  std::remove(path.c_str());
  // Sizes are compared first, and a mismatch ends the test before the bytes are looked at. Both
  // sides then need their stamps blanked, since the two archives may have been written in
  // different clock ticks.
  ASSERT_EQ(given.size(), own.size());
  Bytes ownBlank = own;
  BlankStamps(ownBlank);
  BlankStamps(given);
  EXPECT_EQ(given, ownBlank);
}

// An archive inside every classic limit is byte for byte what the writer has always made: no ZIP64
// record, version 20, the sizes and offsets in their 32-bit fields. The bytes were taken from the
// writer before it learnt ZIP64 (time stamps zeroed).
TEST(Zip, AClassicArchiveKeepsItsBytes) {
  Bytes archive = MakeArchive({{"project.json", ZipText("{\"v\":1}\n")},
                               {"cels/0001.png", Bytes{0x89, 'P', 'N', 'G'}},
                               {"empty", {}}});
  BlankStamps(archive);
  // The offsets can be checked by hand. The local parts take 30 + 12 + 8 = 50, 30 + 13 + 4 = 47
  // and 30 + 5 + 0 = 35 bytes, so the entries start at 0, 50 (0x32) and 97 (0x61) and the
  // directory at 132 (0x84). The directory is 3 x 46 bytes plus 30 bytes of names, 168 (0xa8).
  EXPECT_EQ(archive,
            FromHex("504b03041400000000000000000065913b6a08000000080000000c00000070726f6a6563742e6a736f6e7b2276223a31"
                    "7d0a504b030414000000000000000000a5beeb5b04000000040000000d00000063656c732f303030312e706e6789504e"
                    "47504b03041400000000000000000000000000000000000000000005000000656d707479504b01021400140000000000"
                    "0000000065913b6a08000000080000000c000000000000000000000000000000000070726f6a6563742e6a736f6e504b"
                    "0102140014000000000000000000a5beeb5b04000000040000000d000000000000000000000000003200000063656c73"
                    "2f303030312e706e67504b01021400140000000000000000000000000000000000000000000500000000000000000000"
                    "00000061000000656d707479504b05060000000003000300a8000000840000000000"));
}

TEST(Zip, WriterStatesAndLimits) {
  const std::string path = Scratch("states.zip");
  ZipWriter w;
  EXPECT_EQ(w.AddEntry("a", "x", 1), kStatusInvalid);  // not open
  EXPECT_EQ(w.Finish(), kStatusInvalid);
  // A failed Open must leave the writer closed, otherwise the Open on the next line would be
  // refused as already open.
  EXPECT_EQ(w.Open(Scratch("no/such/folder/x.zip")), kStatusNotFound);
  ASSERT_EQ(w.Open(path), kOk);
  // The refusal does not disturb the archive in progress: the entries below still go into it.
  EXPECT_EQ(w.Open(path), kStatusInvalid);  // already open
  // The format keeps the name length in 16 bits, so 65,535 is the longest name that fits and one
  // byte more has to be refused, not cut.
  EXPECT_EQ(w.AddEntry(std::string(65535, 'n'), "x", 1), kOk);
  EXPECT_EQ(w.AddEntry(std::string(65536, 'n'), "x", 1), kStatusBadFormat);
  // These are names that could lead outside the folder on extraction: parent steps with either
  // slash, absolute paths, network shares and drive letters, plus the empty name. Backslash forms
  // are refused on every platform because an archive may be unpacked on another one. Each refusal
  // leaves the writer usable, as the successful Finish shows.
  for (const char* unsafe : {"../evil", "a/../../evil", "/etc/passwd", "\\\\server\\share", "C:\\x", "c:x", "", "a\\..\\b"})
    EXPECT_EQ(w.AddEntry(unsafe, "x", 1), kStatusBadFormat) << unsafe;
  EXPECT_EQ(w.Finish(), kOk);
  // Finish closes the writer, so both calls now answer as they did before the first Open.
  EXPECT_EQ(w.AddEntry("late", "x", 1), kStatusInvalid);
  EXPECT_EQ(w.Finish(), kStatusInvalid);

  ZipReader r;
  ASSERT_EQ(r.Open(path), kOk);
  // Ten names were offered and one was accepted. A refused entry must leave no trace in the
  // directory.
  ASSERT_EQ(r.EntryNames().size(), 1u);
  EXPECT_EQ(r.EntryNames()[0].size(), 65535u);

  // A closed writer takes no entries and leaves the earlier archive whole; it can be opened again.
  ASSERT_EQ(w.Open(path), kOk);
  EXPECT_EQ(w.AddEntry("a", "x", 1), kOk);
  w.Close();
  EXPECT_EQ(w.AddEntry("b", "x", 1), kStatusInvalid);
  ASSERT_EQ(r.Open(path), kOk);
  EXPECT_EQ(r.EntryNames().size(), 1u);
  // Closing without Finish must leave no temporary file next to the archive.
  EXPECT_TRUE(TemporariesBeside(path).empty());
  std::remove(path.c_str());
}

// The entry past the limit is refused when it is added, before anything of it is written, not at
// Finish. (Counts of 65,535 and more are written in the ZIP64 form and read back: zip64_test.cpp.)
TEST(Zip, EntryPastTheLimitIsRefusedWhenAddedNotAtFinish) {
  const std::string path = Scratch("many.zip");
  ZipWriter w;
  ASSERT_EQ(w.Open(path), kOk);
  // Reusing one name works because duplicates are allowed, and a null pointer is accepted with a
  // size of 0. ASSERT stops at the first failure instead of reporting it once for each remaining
  // entry.
  for (std::size_t i = 0; i < kZipMaxEntries; ++i) ASSERT_EQ(w.AddEntry("e", nullptr, 0), kOk);
  EXPECT_EQ(w.AddEntry("one too many", "x", 1), kStatusBadFormat);
  // The refused entry is not counted, so the count stays exactly at the limit.
  EXPECT_EQ(w.EntryCount(), kZipMaxEntries);
  w.Close();
}

TEST(Zip, ShortWriteBreaksEveryLaterCall) {
  const std::string path = Scratch("full.zip");
  // The fault lasts as long as this object, so it covers all the writer calls below.
  testing::TemporaryFaultScope full(TemporaryFault::kDiskFull);
  if (!full.ok()) GTEST_SKIP() << "this system cannot make a full disk";
  ZipWriter w;
  // Opening succeeds even under the fault; the failure comes when the entry's data is written.
  ASSERT_EQ(w.Open(path), kOk);
  const Bytes big(1 << 20, 7);
  EXPECT_EQ(w.AddEntry("big", big.data(), big.size()), kStatusWriteFailed);
  // The first failure sticks: one byte is refused too, and Finish must not produce an archive with
  // a hole in it. The failed entry is not counted, and Fault still tells the cause after the later
  // calls.
  EXPECT_EQ(w.AddEntry("small", "x", 1), kStatusWriteFailed);
  EXPECT_EQ(w.Finish(), kStatusWriteFailed);
  EXPECT_EQ(w.EntryCount(), 0u);
  EXPECT_EQ(w.Fault(), SaveFault::kDiskFull);
  w.Close();
  EXPECT_EQ(QueryPath(path), PathKind::kMissing) << "nothing is left of a failed archive";
  EXPECT_TRUE(TemporariesBeside(path).empty());
}

// Patches a copy of an archive; offsets refer to the layout MakeArchive writes.
struct Hostile {
  const char* what;
  std::function<void(Bytes&)> patch;
  Status open;        // expected status of OpenMemory
  // Also false where open fails, because a reader that refused the archive must serve no entries
  // from it.
  bool entry_readable;  // when open succeeds: can "a.bin" be read?
};

TEST(Zip, HostileArchiveTable) {
  // One entry "a.bin" of 16 bytes: local header 0..30+5, data 35..51, directory at 51.
  const Bytes data(16, 0xAB);
  const Bytes base = MakeArchive({{"a.bin", data}});
  const std::size_t dir = 30 + 5 + 16;
  // The directory record takes 46 bytes plus the 5 of the name, so the end record starts at 51 +
  // 46 + 5 = 102 and the whole archive has 124 bytes.
  const std::size_t end = base.size() - 22;
  // Confirms the computed layout before the patches below rely on it; if the writer's layout
  // changed they would hit the wrong fields.
  ASSERT_EQ(zip::Get32(base.data() + dir), zip::kCentralSignature);
  auto set32 = [](Bytes& b, std::size_t at, std::uint32_t v) { zip::Put32(b.data() + at, v); };
  auto set16 = [](Bytes& b, std::size_t at, std::uint32_t v) { zip::Put16(b.data() + at, v); };

  // The cases fall into two groups. Damage the directory or end record shows by itself, such as a
  // compression method, an entry count or two sizes that disagree, fails at open. Damage that
  // needs the local header or the data to be looked at lets open succeed and makes the read fail.
  const Hostile cases[] = {
      {"untouched", [](Bytes&) {}, kOk, true},
      {"21 bytes", [](Bytes& b) { b.resize(21); }, kStatusBadFormat, false},
      {"not an archive", [](Bytes& b) { b.assign(100, 'x'); }, kStatusBadFormat, false},
      {"deflated entry", [&](Bytes& b) { set16(b, dir + 10, 8); }, kStatusBadFormat, false},
      {"encrypted entry", [&](Bytes& b) { set16(b, dir + 8, 1); }, kStatusBadFormat, false},
      {"inflated entry count", [&](Bytes& b) { set16(b, end + 8, 1000); set16(b, end + 10, 1000); }, kStatusBadFormat, false},
      {"directory offset near 4 GiB", [&](Bytes& b) { set32(b, end + 16, 0xFFFFFFF0u); }, kStatusBadFormat, false},
      {"name runs into end record", [&](Bytes& b) { set16(b, dir + 28, 0xFFFF); }, kStatusBadFormat, false},
      {"sizes disagree", [&](Bytes& b) { set32(b, dir + 20, 15); }, kStatusBadFormat, false},
      {"local offset near 4 GiB", [&](Bytes& b) { set32(b, dir + 42, 0xFFFFFFF0u); }, kOk, false},
      {"size near 4 GiB", [&](Bytes& b) { set32(b, dir + 20, 0xFFFFFFF0u); set32(b, dir + 24, 0xFFFFFFF0u); }, kOk, false},
      {"local name length huge", [&](Bytes& b) { set16(b, 26, 0xFFFF); }, kOk, false},
      {"local signature wrong", [&](Bytes& b) { b[0] = 'X'; }, kOk, false},
      {"data byte flipped", [&](Bytes& b) { b[40] ^= 1; }, kOk, false},
      {"crc wrong", [&](Bytes& b) { set32(b, dir + 16, 0); }, kOk, false},
      {"entry overlaps the directory",
       [&](Bytes& b) {
         // Claims 20 bytes (4 of them the directory's) with a CRC that matches them.
         set32(b, dir + 20, 20);
         set32(b, dir + 24, 20);
         // The checksum field is at 67, outside the summed range 35 to 54, so storing the result
         // does not change what was summed. With the checksum right, the refusal has to come from
         // the bounds: 35 + 20 = 55 passes the directory start at 51.
         set32(b, dir + 16, Crc32(b.data() + 35, 20));
       },
       kOk, false},
      {"trailing comment after end record",
       [&](Bytes& b) {
         // With five more bytes the end record is no longer the last 22 of the archive. The reader
         // has to find it further back and accept a comment of exactly the stated length.
         set16(b, end + 20, 5);
         b.insert(b.end(), {'h', 'e', 'l', 'l', 'o'});
       },
       kOk, true},
      {"local extra field",
       [&](Bytes& b) {
         // Another tool's local header with 4 extra bytes: the data start moves, offsets follow.
         set16(b, 28, 4);
         // Everything from byte 35 on moves by 4: the data starts at 39, the directory at 55 and
         // the end record at end + 4. The directory record still has the old name length and no
         // extra field, so the data start can be found only from the local header.
         b.insert(b.begin() + 35, {0xCA, 0xFE, 0, 0});
         set32(b, end + 4 + 16, std::uint32_t(dir + 4));
       },
       kOk, true},
  };
  for (const Hostile& c : cases) {
    // Each case patches its own copy, so no damage carries over to the next.
    Bytes bytes = base;
    c.patch(bytes);
    ZipReader r;
    EXPECT_EQ(r.OpenMemory(bytes), c.open) << c.what;
    // Starts with junk so that a failed read is seen to clear the output rather than leave the old
    // contents.
    Bytes out{1, 2, 3};
    EXPECT_EQ(r.ReadStored("a.bin", out), c.entry_readable) << c.what;
    if (c.entry_readable)
      EXPECT_EQ(out, data) << c.what;
    else
      EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(Zip, OpenReportsMissingAndTinyFiles) {
  ZipReader r;
  EXPECT_EQ(r.Open(Scratch("does_not_exist.zip")), kStatusNotFound);
  const std::string tiny = Scratch("tiny.zip");
  // One byte short of the smallest possible archive, the 22-byte end record.
  WriteBytes(tiny, Bytes(21, 0));
  EXPECT_EQ(r.Open(tiny), kStatusBadFormat);
  EXPECT_TRUE(r.EntryNames().empty());
  std::remove(tiny.c_str());
}

TEST(ArchiveNames, OnlyRelativeNamesInsideTheFolderBecomePaths) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Dots inside a longer name are harmless, so "a..b" and ".hidden" pass. "..." and ".. " are
  // refused although they are not "..", since Windows drops trailing dots and spaces from names. A
  // colon is refused anywhere, as it can name a drive or a file stream there.
  const Case cases[] = {
      {"project.json", true},      {"cels/0001.png", true},  {"a/./b", true},        {"a..b/c", true},
      {".hidden", true},           {"", false},              {"..", false},          {"../x", false},
      {"a/../../x", false},        {"a\\..\\x", false},      {"a/..", false},        {"/abs", false},
      {"\\abs", false},            {"C:x", false},           {"c:/x", false},        {"a/b:stream", false},
      {"a/.../b", false},          {"a/.. /b", false},       {"\\\\srv\\share", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
    // The junk shows that a refused name clears the path, so a caller that ignores the status does
    // not go on with an old one.
    std::string path = "junk";
    EXPECT_EQ(EntryPathUnder("out", c.name, path), c.safe ? kOk : kStatusBadFormat) << c.name;
    EXPECT_EQ(path.empty(), !c.safe) << c.name;
  }
  // The explicit length keeps the zero byte in the string. Built from the literal alone it would
  // end at "a" and pass as a plain name.
  EXPECT_FALSE(IsSafeEntryName(std::string("a\0b", 3)));
  std::string path;
  // A folder that already ends in a slash does not get a second one.
  EXPECT_EQ(EntryPathUnder("out/", "cels/1.png", path), kOk);
  EXPECT_EQ(path, "out/cels/1.png");
}

TEST(ZipInterop, ArchivesWeWritePassUnzipTest) {
  if (!HasTool("unzip")) GTEST_SKIP() << "unzip not installed";
  const std::string path = Scratch("interop_ours.zip");
  Bytes big(200000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7);
  ZipWriter w;
  ASSERT_EQ(w.Open(path), kOk);
  ASSERT_EQ(w.AddEntry("project.json", "{}\n", 3), kOk);
  ASSERT_EQ(w.AddEntry("cels/0001.png", big.data(), big.size()), kOk);
  ASSERT_EQ(w.AddEntry("audio/0000.wav", nullptr, 0), kOk);
  ASSERT_EQ(w.Finish(), kOk);
  // unzip -t reads each entry and compares its checksum, and exits with 0 when no error is found.
  EXPECT_EQ(std::system(("unzip -tq '" + path + "' >/dev/null 2>&1").c_str()), 0);
  std::remove(path.c_str());
}

TEST(ZipInterop, ArchivesMadeByZipStoredReadBack) {
  if (!HasTool("zip")) GTEST_SKIP() << "zip not installed";
  const std::string dir = Scratch("interop_src");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/sub'").c_str()), 0);
  Bytes blob(70000);
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = std::uint8_t(i * 13 + 1);
  WriteBytes(dir + "/a.txt", ZipText("hello\n"));
  WriteBytes(dir + "/sub/b.bin", blob);
  WriteBytes(dir + "/empty", {});
  const std::string path = Scratch("interop_theirs.zip");
  // zip adds to an archive that already exists, so a leftover from an earlier run would bring
  // extra entries.
  std::remove(path.c_str());
  // Changing into the folder makes the entry names relative to it, which also means the archive
  // path has to be absolute. -0 stores without compression, the form ReadStored needs, and -r adds
  // an entry for the folder itself, the "sub/" checked below.
  ASSERT_EQ(std::system(("cd '" + dir + "' && zip -0 -q -r '" + path + "' a.txt sub empty").c_str()), 0);
  ZipReader r;
  ASSERT_EQ(r.Open(path), kOk);
  Bytes out;
  ASSERT_TRUE(r.ReadStored("a.txt", out));
  EXPECT_EQ(out, ZipText("hello\n"));
  ASSERT_TRUE(r.ReadStored("sub/b.bin", out));
  EXPECT_EQ(out, blob);
  ASSERT_TRUE(r.ReadStored("empty", out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(r.Has("sub/"));

  // Written from a pipe: sizes follow the data in a descriptor, the directory has them right.
  const std::string piped = Scratch("interop_piped.zip");
  std::remove(piped.c_str());
  // The final "-" makes zip read standard input, and the entry is then named "-" too.
  ASSERT_EQ(std::system(("printf 'streamed' | zip -0 -q '" + piped + "' -").c_str()), 0);
  ASSERT_EQ(r.Open(piped), kOk);
  ASSERT_TRUE(r.ReadStored("-", out));
  EXPECT_EQ(out, ZipText("streamed"));
  std::remove(piped.c_str());

  // The same files deflated: refused as a whole.
  const std::string deflated = Scratch("interop_deflated.zip");
  std::remove(deflated.c_str());
  ASSERT_EQ(std::system(("cd '" + dir + "' && zip -9 -q -r '" + deflated + "' a.txt sub").c_str()), 0);
  // The repeating blob compresses well, so at least sub/b.bin is deflated, and one such entry is
  // enough to refuse the archive.
  EXPECT_EQ(r.Open(deflated), kStatusBadFormat);
  std::remove(path.c_str());
  std::remove(deflated.c_str());
  (void)std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace velmo
