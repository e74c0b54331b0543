#include "io/archive_read_back.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/checked_archive_writer.h"
#include "io/crc32.h"
#include "io/zip_reader.h"
#include "io/zip_writer.h"
#include "tests/io/read_back_cancel.h"
#include "tests/io/read_back_damage.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using testing::ReadWhole;
using testing::ScratchDir;
using testing::WriteWhole;

WrittenEntry Entry(const std::string& name, const std::string& bytes) {
  return {name, bytes.size(), Crc32(bytes.data(), bytes.size())};
}

// Three entries, as the raw writer puts them; `names` may repeat a name.
std::vector<WrittenEntry> WriteThree(const std::string& path, const std::vector<std::string>& names) {
  const std::string bodies[] = {"alpha", "bravo charlie", "delta"};
  ZipWriter zip;
  EXPECT_EQ(zip.Open(path), kOk);
  std::vector<WrittenEntry> written;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(zip.AddEntry(names[i], bodies[i].data(), bodies[i].size()), kOk);
    written.push_back(Entry(names[i], bodies[i]));
  }
  EXPECT_EQ(zip.Finish(), kOk);
  return written;
}

// Overwrites the byte at `at` with its complement.
void FlipByte(const std::string& path, long at) {
  std::string bytes = ReadWhole(path);
  ASSERT_LT(std::size_t(at), bytes.size());
  bytes[std::size_t(at)] = char(~bytes[std::size_t(at)]);
  ASSERT_TRUE(WriteWhole(path, bytes));
}

// Each way an archive can read back otherwise than it was written, and the words that name it.
TEST(ArchiveReadBack, NamesWhatDisagrees) {
  // Entry offsets in the archive below: "a.txt" at 0 (data at 35), "b/c.bin" at 40 (data at 77).
  const struct {
    const char* name;
    std::vector<std::string> names;  // as written to the file
    std::function<void(std::vector<WrittenEntry>&)> told;  // the list the check is given
    std::function<void(const std::string&)> damage;
    const char* cause;  // nullptr: it matches
  } cases[] = {
      {"as written", {"a.txt", "b/c.bin", "d.txt"}, nullptr, nullptr, nullptr},
      {"another name", {"a.txt", "b/c.bin", "d.txt"},
       [](std::vector<WrittenEntry>& w) { w[1].name = "b/x.bin"; }, nullptr,
       "entry 2 of its directory is \"b/c.bin\" where \"b/x.bin\" was written"},
      {"one more listed", {"a.txt", "b/c.bin", "d.txt"}, [](std::vector<WrittenEntry>& w) { w.pop_back(); }, nullptr,
       "its directory lists 3 entries where 2 entries were written"},
      {"another size", {"a.txt", "b/c.bin", "d.txt"}, [](std::vector<WrittenEntry>& w) { w[2].size = 9; }, nullptr,
       "the entry \"d.txt\" holds 5 bytes where 9 were written"},
      {"another checksum", {"a.txt", "b/c.bin", "d.txt"}, [](std::vector<WrittenEntry>& w) { w[0].crc ^= 1u; },
       nullptr, "the entry \"a.txt\" reads back with other bytes than were written"},
      {"a name twice", {"a.txt", "b/c.bin", "a.txt"}, nullptr, nullptr,
       "the entry \"a.txt\" was written twice, and only the first can be read"},
      {"a data byte changed", {"a.txt", "b/c.bin", "d.txt"}, nullptr,
       [](const std::string& p) { FlipByte(p, 77); },
       "the entry \"b/c.bin\" does not match the checksum its directory records"},
      {"a header moved", {"a.txt", "b/c.bin", "d.txt"}, nullptr, [](const std::string& p) { FlipByte(p, 40); },
       "the entry \"b/c.bin\" does not lie where its directory says"},
      {"cut short", {"a.txt", "b/c.bin", "d.txt"}, nullptr,
       [](const std::string& p) { std::filesystem::resize_file(p, 60); },
       "Velmo's reader does not take it as an archive"},
      {"gone", {"a.txt", "b/c.bin", "d.txt"}, nullptr, [](const std::string& p) { std::filesystem::remove(p); },
       "it could not be opened again once written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("read-back");
    const std::string path = dir.File("a.zip");
    std::vector<WrittenEntry> written = WriteThree(path, c.names);
    if (c.told) c.told(written);
    if (c.damage) c.damage(path);
    const ReadBackResult r = ReadBackArchive(path, written);
    EXPECT_EQ(r.matches, c.cause == nullptr) << r.cause;
    if (c.cause) {
      EXPECT_NE(r.cause.find(c.cause), std::string::npos) << r.cause;
    }
  }
}

// An archive past the reader's limit is refused by size, without the reader taking it in.
// A writer whose archive ends in anything but its end record (here 3 GiB of nothing after it,
// sparse) made a file the reader cannot open: the read-back says so before it replaces anything.
TEST(ArchiveReadBack, NamesAnArchiveTheReaderDoesNotTake) {
  ScratchDir dir("read-back");
  const std::string path = dir.File("big.zip");
  WriteThree(path, {"a.txt"});
  std::error_code error;
  std::filesystem::resize_file(path, std::uintmax_t{3} << 30, error);  // sparse: no disk is used
  if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
  const ReadBackResult r = ReadBackArchive(path, {Entry("a.txt", "alpha")});
  EXPECT_FALSE(r.matches);
  EXPECT_NE(r.cause.find("does not take it as an archive"), std::string::npos) << r.cause;
}

// The checked writer keeps the file at its target, byte for byte, when its archive does not read
// back, says why, and leaves no temporary; one that reads back replaces it.
TEST(CheckedArchiveWriter, KeepsTheEarlierFileWhenTheArchiveDoesNotReadBack) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "whole");
    ScratchDir dir("read-back");
    const std::string path = dir.File("out.zip");
    ASSERT_TRUE(WriteWhole(path, "the earlier file"));
    Status finished = kOk;
    CheckedArchiveWriter zip;
    ASSERT_EQ(zip.Open(path), kOk);
    ASSERT_EQ(zip.AddEntry("note.txt", "hello", 5), kOk);
    {
      std::unique_ptr<testing::ReadBackDamageScope> damage;
      if (damaged) damage = std::make_unique<testing::ReadBackDamageScope>();
      finished = zip.Finish();
    }
    EXPECT_FALSE(testing::TemporaryLeftBeside(path));
    if (!damaged) {
      EXPECT_EQ(finished, kOk);
      EXPECT_EQ(ReadBackArchive(path, {Entry("note.txt", "hello")}).matches, true);
      continue;
    }
    EXPECT_EQ(finished, kStatusBadFormat);
    EXPECT_EQ(zip.Fault(), SaveFault::kNotReadBack);
    EXPECT_EQ(zip.ReadBackCause(), "the entry \"note.txt\" does not match the checksum its directory records");
    EXPECT_EQ(ReadWhole(path), "the earlier file");
  }
}

// A cancel raised while the archive is read back ends the read-back within a block: Finish says
// cancelled, nothing replaces the target, and no temporary stays. Every read block counts as the
// write's movement before that.
TEST(CheckedArchiveWriter, ACancelDuringTheReadBackKeepsTheEarlierFile) {
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "opened beside" : "opened over the target");
    ScratchDir dir("read-back-cancel");
    const std::string path = dir.File("out.zip");
    ASSERT_TRUE(WriteWhole(path, "the earlier file"));
    const std::string big(std::size_t(2) << 20, 'x');  // several blocks of the read-back
    JobProgress progress;
    CheckedArchiveWriter zip;
    zip.Follow(&progress);
    ASSERT_EQ(beside ? zip.OpenBeside(path) : zip.Open(path), kOk);
    ASSERT_EQ(zip.AddEntry("big.bin", big.data(), big.size()), kOk);
    ASSERT_EQ(zip.AddEntry("note.txt", "hello", 5), kOk);
    const std::uint64_t writtenBytes = progress.bytes.load();
    EXPECT_EQ(writtenBytes, big.size() + 5);
    Status finished = kOk;
    std::int32_t blocks = 0;
    {
      const testing::ReadBackCancelScope cancel;
      finished = zip.Finish();
      blocks = cancel.BlocksRead();
    }
    EXPECT_EQ(finished, kStatusCancelled);
    EXPECT_EQ(blocks, 1);
    EXPECT_GT(progress.bytes.load(), writtenBytes);
    EXPECT_EQ(zip.Fault(), SaveFault::kNone);
    EXPECT_TRUE(zip.ReadBackCause().empty());
    EXPECT_TRUE(ReadWhole(path) == "the earlier file") << "the target was replaced";
    EXPECT_FALSE(testing::TemporaryLeftBeside(path));
  }
}

}  // namespace
}  // namespace velmo
