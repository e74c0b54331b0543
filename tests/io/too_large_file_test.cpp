// Every reader refuses a file above its cap the same way: kStatusBadFormat, before allocating.
// The files are sparse, so a cap of gigabytes costs nothing on disk.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "io/gif_io.h"
#include "io/mp3_io.h"
#include "io/palette_io.h"
#include "io/wav_io.h"
#include "io/zip_reader.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

struct TooLargeCase {
  const char* name;
  std::uint64_t cap;
  std::function<Status(const std::string&)> read;
};

TEST(TooLargeFiles, EveryReaderRefusesWithBadFormat) {
  const std::vector<TooLargeCase> cases = {
      {"wav", kMaxWavFileBytes,
       [](const std::string& p) {
         std::uint32_t rate = 0, channels = 0;
         std::vector<std::int16_t> samples;
         return LoadWavFile(p, rate, channels, samples);
       }},
      {"mp3", kMaxMp3FileBytes,
       [](const std::string& p) {
         std::int32_t rate = 0, channels = 0;
         std::vector<std::int16_t> samples;
         return ReadMp3(p, rate, channels, samples);
       }},
      {"vpal", kMaxPaletteFileBytes,
       [](const std::string& p) {
         Palette palette;
         return OpenPaletteFile(p, palette);
       }},
      // No cap on an archive's size any more: a file past 4 GiB with no end record is refused from
      // its tail, with nothing the size of the file taken.
      {"velmo", std::uint64_t(1) << 32,
       [](const std::string& p) {
         ZipReader zip;
         return zip.Open(p);
       }},
      {"gif", kMaxGifFileBytes,
       [](const std::string& p) {
         GifInfo info;
         std::vector<Image> frames;
         std::vector<std::int32_t> delays;
         return LoadGifFrames(p, info, frames, delays);
       }},
  };
  testing::ScratchDir dir("too-large");
  for (const TooLargeCase& c : cases) {
    const std::string path = dir.File(std::string("big.") + c.name);
    { std::ofstream touch(path, std::ios::binary); }
    const std::filesystem::path file(reinterpret_cast<const char8_t*>(path.c_str()));
    std::error_code ec;
    std::filesystem::resize_file(file, c.cap + 1, ec);
    if (ec) GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
    EXPECT_EQ(c.read(path), kStatusBadFormat) << c.name;
    std::filesystem::remove(file, ec);
  }
}

}  // namespace
}  // namespace velmo
