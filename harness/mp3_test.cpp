#include "harness/mp3_test.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "harness/mp3_test_stream.h"
#include "harness/report.h"
#include "harness/scratch_folder.h"
#include "harness/write_fault.h"
#include "io/mp3_io.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

namespace velmo::harness {
namespace {

// FNV-1a 64 over the samples as little-endian bytes; recorded from a decode that agreed with an
// independent decoder within one step on every sample.
constexpr std::uint64_t kGoldenHash = 0x97C395E7B266A269ull;

std::uint64_t HashSamples(const std::vector<std::int16_t>& samples) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::int16_t s : samples) {
    const std::uint16_t u = std::uint16_t(s);
    h = (h ^ (u & 0xFF)) * 1099511628211ull;
    h = (h ^ (u >> 8)) * 1099511628211ull;
  }
  return h;
}

bool WriteBytes(const std::string& path, const void* data, std::size_t size) {
  return WriteOutputFile(path, std::string_view(static_cast<const char*>(data), size));
}

bool WritePcm(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(samples.size() * 2);
  for (std::int16_t s : samples) {
    bytes.push_back(std::uint8_t(std::uint16_t(s) & 0xFF));
    bytes.push_back(std::uint8_t(std::uint16_t(s) >> 8));
  }
  return WriteBytes(path, bytes.data(), bytes.size());
}

}  // namespace

int RunMp3Test(const std::string& out) {
  PrintTitle("mp3 decode");
  Checks check(46);
  // A place it won't write is told before the decode, so the run ends there rather than after
  // its work; a write that then fails ends the run as well.
  if (!out.empty() && RefuseProjectPath(out, TargetShape::kFile)) {
    check(false, "the samples can be written where asked");
    return PrintSummary("mp3 decode", check.failures());
  }
  const std::uint8_t* stream = kMp3TestStream;
  const std::size_t size = kMp3TestStreamSize;

  std::int32_t rate = 0, channels = 0;
  std::vector<std::int16_t> pcm;
  const Status status = DecodeMp3(stream, size, rate, channels, pcm);
  check(status == kOk, "a real bitstream decodes");
  check(rate == 44100, "sample rate off the frame header");
  check(channels == 2, "joint stereo reports two channels");
  check(!pcm.empty(), "the decode produced samples");
  check(pcm.size() % 2 == 0, "stereo output is interleaved in pairs");
  check(pcm.size() == 13u * 1152u * 2u, "13 frames * 1152 samples * 2ch");

  // The samples asked for and not written fail the run: its cause is printed where it was met.
  if (!out.empty()) {
    if (!check(WritePcm(out, pcm), "the samples are written out")) return PrintSummary("mp3 decode", check.failures());
    std::printf("    wrote %s (s16le, %d Hz, %dch)\n", out.c_str(), int(rate), int(channels));
  }

  std::size_t nonZero = 0, railed = 0;
  std::int64_t sum = 0;
  for (std::int16_t s : pcm) {
    nonZero += s != 0;
    railed += s == 32767 || s == -32768;
    sum += s;
  }
  check(pcm.size() > 0 && nonZero * 4 > pcm.size() * 3, "the output is signal, not silence");
  check(railed < pcm.size() / 100, "not clipped to the rails");
  const double mean = pcm.empty() ? 0.0 : double(sum) / double(pcm.size());
  check(mean > -600.0 && mean < 600.0, "no gross DC offset");
  const std::uint64_t hash = HashSamples(pcm);
  if (hash != kGoldenHash)
    std::printf("    pcm hash %016llx (expected %016llx)\n", (unsigned long long)hash, (unsigned long long)kGoldenHash);
  check(hash == kGoldenHash, "pcm matches the golden hash");

  {  // ID3v2.4 tag of 300 bytes in front.
    std::vector<std::uint8_t> tagged = {'I', 'D', '3', 4, 0, 0, 0, 0, 2, 44};
    tagged.resize(10 + 300, 0);
    tagged.insert(tagged.end(), stream, stream + size);
    std::int32_t r = 0, c = 0;
    std::vector<std::int16_t> s;
    const Status st = DecodeMp3(tagged.data(), tagged.size(), r, c, s);
    check(st == kOk && r == rate && c == channels, "an ID3v2 tag decodes the same frame");
    check(s == pcm, "an ID3v2 tag decodes the same samples");
  }

  {
    const ScratchFolder scratch("velmo_mp3test");
    const std::string path = scratch.File("stream.mp3");
    const bool written = WriteBytes(path, stream, size);
    std::int32_t r = 0, c = 0;
    std::vector<std::int16_t> s;
    const Status st = written ? ReadMp3(path, r, c, s) : kStatusNotFound;
    check(st == kOk && r == rate && c == channels, "ReadMp3 agrees on the frame");
    check(s == pcm, "ReadMp3 agrees on the samples");
    check(ReadMp3(path + ".missing", r, c, s) != kOk, "a missing file is an error, not a crash");
  }

  {
    std::int32_t r = 0, c = 0;
    // Samples already there: an empty list would look "left alone" even if it were cleared.
    const std::vector<std::int16_t> held = {7, -7, 32767, -32768};
    std::vector<std::int16_t> s = held;
    check(DecodeMp3(nullptr, 0, r, c, s) != kOk, "null in is not Ok");
    check(s == held, "null in leaves the vector alone");
    const std::uint8_t one = 0;
    check(DecodeMp3(&one, 0, r, c, s) != kOk, "zero bytes is not Ok");
    const std::vector<std::uint8_t> ones(4096, 0xFF);
    check(DecodeMp3(ones.data(), ones.size(), r, c, s) != kOk, "a buffer of 0xff is refused, not walked off");
    const char* text = "this is not an mp3, it is a sentence about one.";
    check(DecodeMp3(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text), r, c, s) != kOk,
          "plain text is refused");
    std::uint8_t wav[16] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    check(DecodeMp3(wav, sizeof wav, r, c, s) != kOk, "a WAV is refused");
  }

  {  // Each prefix in its own buffer, so a read past the given length would land outside it.
    bool allSane = true, anyDecoded = false;
    for (std::size_t n = 1; n < size; n += 7) {
      std::vector<std::uint8_t> prefix(stream, stream + n);
      std::int32_t r = 0, c = 0;
      std::vector<std::int16_t> s;
      if (DecodeMp3(prefix.data(), prefix.size(), r, c, s) == kOk) {
        anyDecoded = true;
        allSane = allSane && r == 44100 && c == 2;
      }
    }
    check(allSane, "every truncation either refuses or reports the right frame");
    check(anyDecoded, "a long-enough prefix still decodes");
  }
  return PrintSummary("mp3 decode", check.failures());
}

}  // namespace velmo::harness
