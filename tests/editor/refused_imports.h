#pragma once
// Files every import kind refuses, made in a scratch folder at test time, with the cause the
// import names for each: a WAV of a compression the reader does not take, an empty or
// header-only one, a PNG cut short, an empty GIF and a GIF of zeros, a folder with no pictures
// and one whose only picture is cut short, and (where ffmpeg runs) a video of sound only.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "editor/app_state.h"
#include "editor/import_actions.h"
#include "editor/plugin_host.h"
#include "io/png_io.h"
#include "model/image.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "tests/io/external_tools.h"
#include "tests/io/scratch_dir.h"

namespace velmo::testing {

struct RefusedImport {
  std::string name;    // of the case
  std::string kind;    // the bridge's word: audio, image, seq, gif or video
  std::string what;    // the outcome's: audio, image, sequence, gif or video
  std::string path;
  std::string cause;
  bool job = false;    // refused only once its job has read it, frames later
};

// A mono 8 kHz WAV whose format chunk names `tag` and `bits`, with `dataBytes` of silence.
inline std::string RefusedWav(std::uint16_t tag, std::uint16_t bits, std::uint32_t dataBytes) {
  std::string b;
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  const auto u16 = [&](std::uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
  };
  b += "RIFF";
  u32(36 + dataBytes);
  b += "WAVEfmt ";
  u32(16);
  u16(tag);
  u16(1);
  u32(8000);
  u32(8000u * (bits ? bits : 8) / 8);
  u16(std::uint16_t(bits >= 8 ? bits / 8 : 1));
  u16(bits);
  b += "data";
  u32(dataBytes);
  b += std::string(dataBytes, '\0');
  return b;
}

// The first 300 bytes of a PNG of noise (whole, it is several kilobytes).
inline std::string CutPng() {
  Image noise;
  if (noise.Resize(64, 64) != kOk) return {};
  std::uint32_t x = 12345;
  for (std::uint8_t& v : noise.pixels) v = std::uint8_t((x = x * 1103515245u + 12345u) >> 24);
  for (std::size_t i = 3; i < noise.pixels.size(); i += 4) noise.pixels[i] = 255;
  std::vector<std::uint8_t> png;
  if (EncodePng(noise, png) != kOk || png.size() <= 300) return {};
  return std::string(png.begin(), png.begin() + 300);
}

inline constexpr const char* kWhatVelmoReadsWords =
    "Velmo reads WAV files of 8-, 16-, 24- or 32-bit integer, 32- or 64-bit float, mu-law or A-law samples, "
    "and MP3 files";

// Writes the files into `dir`; each case's cause is the end of "could not import <what> <path>: ".
inline std::vector<RefusedImport> MakeRefusedImports(const ScratchDir& dir) {
  std::vector<RefusedImport> cases;
  const auto file = [&](const char* name, const std::string& bytes) {
    const std::string path = dir.File(name);
    WriteWhole(path, bytes);
    return path;
  };
  cases.push_back({"AdpcmWav", "audio", "audio", file("adpcm.wav", RefusedWav(2, 4, 400)),
                   std::string("it is a WAV file whose sound is compressed as Microsoft ADPCM; ") + kWhatVelmoReadsWords});
  cases.push_back({"GsmWav", "audio", "audio", file("gsm.wav", RefusedWav(0x31, 0, 390)),
                   std::string("it is a WAV file whose sound is compressed as GSM 6.10; ") + kWhatVelmoReadsWords});
  cases.push_back({"EmptyWav", "audio", "audio", file("empty.wav", ""), "it is empty"});
  cases.push_back({"HeaderOnlyWav", "audio", "audio", file("header.wav", RefusedWav(1, 16, 0)), "it holds no sound"});
  const std::string cutPng = CutPng();
  cases.push_back({"CutPng", "image", "image", file("cut.png", cutPng),
                   "it is a PNG file Velmo could not decode: it is damaged, cut short or too large"});
  cases.push_back({"EmptyGif", "gif", "gif", file("empty.gif", ""), "it is empty"});
  cases.push_back({"ZerosGif", "gif", "gif", file("zeros.gif", std::string(64, '\0')), "it isn't a GIF file"});
  const std::string bare = dir.File("no pictures");
  static_cast<void>(MakeFolder(bare));  // a folder that is not there fails its case
  cases.push_back({"FolderWithoutPictures", "seq", "sequence", bare,
                   "there are no pictures (PNG, JPEG, BMP or TGA) in that folder"});
  const std::string cutFolder = dir.File("cut frames");
  static_cast<void>(MakeFolder(cutFolder));  // as above
  WriteWhole(cutFolder + PathSeparator() + "frame_001.png", cutPng);
  cases.push_back({"FolderOfACutPicture", "seq", "sequence", cutFolder,
                   "nothing was placed: frame_001.png is not a picture Velmo can read (PNG, JPEG, BMP or TGA)", true});
#if !defined(_WIN32)
  // Sound only, in a video's box: the importer finds no picture in it.
  const std::string sound = dir.File("sound only.mp4");
  // ffmpeg is a build requirement here: a case it could not make fails rather than drops out.
  static_cast<void>(RunQuiet("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.5 -c:a aac '" + sound + "'"));
  cases.push_back({"SoundOnlyVideo", "video", "video", sound, "ffmpeg could not decode the file - is it a video?", true});
#endif
  return cases;
}

// The video importer plug-in loaded into `app`, as the editor loads it; false when it would not load.
inline bool LoadVideoImporter(AppState& app, const std::string& library, PluginHostTable& host, PluginRecord& record) {
  host = MakePluginHostTable();
  if (!PluginRegistry::LoadOne(library, kPluginImporter, &host, record)) return false;
  app.pluginMenus.importerTable = static_cast<const ImporterTable*>(record.table);
  app.pluginMenus.importerLastError = record.lastError;
  return true;
}

// Runs the import action frame after frame until no import job is left: a job ends by itself
// (its worker's done flag), and the bound only keeps a broken one from hanging the test.
inline bool RunImportsToTheirEnd(AppState& app) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  HandleImportRequests(app, nullptr);
  while (app.sequenceJob || app.videoJob) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HandleImportRequests(app, nullptr);
  }
  return true;
}

}  // namespace velmo::testing
