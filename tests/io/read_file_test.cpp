/*
 * Checks that reading a whole file into memory gives either every byte or a named failure with
 * nothing left in the buffer. Each test makes its files in a scratch folder of its own, reads them
 * back under a byte cap and compares result and contents. The first test runs a table of sizes
 * around the cap, and the others take a folder, a file past 4 GiB and a caller whose memory is
 * refused.
 */
#include "io/read_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Written through OpenFile so that the non-ASCII name reaches the disk as UTF-8 on Windows too.
void Write(const std::string& path, const std::string& bytes) {
  std::FILE* f = OpenFile(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(std::fclose(f), 0);
}

struct ReadCase {
  const char* label;
  const char* name;      // nullptr: the file is not created
  std::string contents;
  std::uint64_t cap;
  ReadFileResult result;
};

TEST(ReadWholeFile, SizesAgainstTheCapAndReportsWhyItFailed) {
  // The length is given because a string built from the literal alone would end at the NUL, after
  // 5 of the 8 bytes.
  const std::string binary("a\r\nb\x1A\0c\n", 8);  // no newline translation, no stop at ^Z or NUL
  const ReadCase cases[] = {
      {"missing file", nullptr, "", 100, ReadFileResult::kCannotOpen},
      {"empty file", "empty.bin", "", 100, ReadFileResult::kOk},
      {"empty file, cap 0", "empty0.bin", "", 0, ReadFileResult::kOk},
      {"exactly the cap", "at.bin", std::string(16, 'x'), 16, ReadFileResult::kOk},
      {"one byte above the cap", "above.bin", std::string(17, 'x'), 16, ReadFileResult::kTooLarge},
      {"normal file, UTF-8 name", "m\xC3\xBCnze \xE2\x82\xAC.bin", binary, 1u << 20, ReadFileResult::kOk},
  };
  testing::ScratchDir dir("readfile");
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.File(c.name ? c.name : "missing.bin");
    if (c.name) Write(path, c.contents);
    Bytes bytes = {1, 2, 3};  // stale contents must not survive any outcome
    EXPECT_EQ(ReadWholeFile(path, c.cap, bytes), c.result);
    // Every failure expects an empty buffer, so the three bytes put in beforehand show whether the
    // read cleared it.
    const std::string expected = c.result == ReadFileResult::kOk ? c.contents : "";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  }
}

TEST(ReadWholeFile, AFolderIsNotReadAsAFile) {
  testing::ScratchDir dir("readfile");
  Bytes bytes;
  // Which failure is reported is left open; only success is ruled out.
  EXPECT_NE(ReadWholeFile(dir.path(), 1u << 20, bytes), ReadFileResult::kOk);
  EXPECT_TRUE(bytes.empty());
}

// A `long` holds 32 bits on Windows, too few for this size. The file is sparse: extending it
// writes nothing.
TEST(ReadWholeFile, AFilePast4GiBIsSizedWhole) {
  testing::ScratchDir dir("readfile");
  const std::string path = dir.File("huge.bin");
  // 4294967296 + 16 bytes: a size cut to 32 bits would come out as 16, under the 1 MiB cap below,
  // and the file would pass for a small one.
  const std::uint64_t size = (std::uint64_t(1) << 32) + 16;
  Write(path, "");
  std::error_code ec;
  // The char8_t cast makes the path constructor take the bytes as UTF-8, not in the system's
  // narrow encoding.
  std::filesystem::resize_file(std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())), size, ec);
  if (ec) GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
  std::FILE* f = OpenFile(path, "rb");
  ASSERT_NE(f, nullptr);
  std::uint64_t measured = 0;
  EXPECT_TRUE(FileSize(f, measured));
  std::fclose(f);
  EXPECT_EQ(measured, size);
  Bytes bytes;
  EXPECT_EQ(ReadWholeFile(path, 1u << 20, bytes), ReadFileResult::kTooLarge);
  EXPECT_TRUE(bytes.empty());
}

TEST(ReadWholeFileInto, MemoryThatCannotBeHadIsTooLargeAndTheCapComesFirst) {
  testing::ScratchDir dir("readfile");
  const std::string path = dir.File("data.bin");
  Write(path, "0123456789");
  struct Place {
    std::size_t asked = 0;
    bool calls = false;
  } place;
  // The lambda captures nothing, so what it sees goes out through the context pointer. Returning
  // null stands for memory that cannot be had.
  auto refuse = [](void* context, std::size_t size) -> std::uint8_t* {
    auto* p = static_cast<Place*>(context);
    p->asked = size;
    p->calls = true;
    return nullptr;
  };
  EXPECT_EQ(ReadWholeFileInto(path, 100, refuse, &place), ReadFileResult::kTooLarge);
  EXPECT_EQ(place.asked, 10u);
  // Cleared so that a call seen below can only come from the second read, where the 10 bytes are
  // over the cap of 9.
  place = Place{};
  EXPECT_EQ(ReadWholeFileInto(path, 9, refuse, &place), ReadFileResult::kTooLarge);
  EXPECT_FALSE(place.calls) << "nothing may be allocated for a file above the cap";
}

}  // namespace
}  // namespace velmo
