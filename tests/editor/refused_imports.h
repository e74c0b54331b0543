#pragma once
// Files every import kind refuses, made in a scratch folder at test time, with the cause the
// import names for each: a WAV of a compression the reader does not take, an empty or
// header-only one, a PNG cut short, an empty GIF and a GIF of zeros, a folder with no pictures
// and one whose only picture is cut short, (where ffmpeg runs) a video of sound only, and for
// every import of one file a path where nothing stands, an empty file and a folder.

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

// Writes the file of the case called `name` into `dir` and answers the case (an empty path for
// no such case); its cause is the end of "could not import <what> <path>: ".
inline RefusedImport MakeRefusedImport(const ScratchDir& dir, const std::string& name) {
  const auto file = [&](const char* leaf, const std::string& bytes) {
    const std::string path = dir.File(leaf);
    WriteWhole(path, bytes);
    return path;
  };
  const std::string reads = std::string("; ") + kWhatVelmoReadsWords;
  if (name == "AdpcmWav")
    return {name, "audio", "audio", file("adpcm.wav", RefusedWav(2, 4, 400)),
            "it is a WAV file whose sound is compressed as Microsoft ADPCM" + reads};
  if (name == "GsmWav")
    return {name, "audio", "audio", file("gsm.wav", RefusedWav(0x31, 0, 390)),
            "it is a WAV file whose sound is compressed as GSM 6.10" + reads};
  if (name == "EmptyWav") return {name, "audio", "audio", file("empty.wav", ""), "it is empty"};
  if (name == "HeaderOnlyWav") return {name, "audio", "audio", file("header.wav", RefusedWav(1, 16, 0)), "it holds no sound"};
  if (name == "CutPng")
    return {name, "image", "image", file("cut.png", CutPng()),
            "it is a PNG file Velmo could not decode: it is damaged, cut short or too large"};
  if (name == "EmptyGif") return {name, "gif", "gif", file("empty.gif", ""), "it is empty"};
  if (name == "ZerosGif") return {name, "gif", "gif", file("zeros.gif", std::string(64, '\0')), "it isn't a GIF file"};
  if (name == "FolderWithoutPictures") {
    const std::string bare = dir.File("no pictures");
    static_cast<void>(MakeFolder(bare));  // a folder that is not there fails its case
    return {name, "seq", "sequence", bare, "there are no pictures (PNG, JPEG, BMP or TGA) in that folder"};
  }
  if (name == "FolderOfACutPicture") {
    const std::string folder = dir.File("cut frames");
    static_cast<void>(MakeFolder(folder));  // as above
    WriteWhole(folder + PathSeparator() + "frame_001.png", CutPng());
    return {name, "seq", "sequence", folder,
            "nothing was placed: frame_001.png is not a picture Velmo can read (PNG, JPEG, BMP or TGA)", true};
  }
  // What stands at the path is no file with bytes in it: every import of one file says so in the
  // same words, before its reader or decoder is asked ("MissingVideo", "EmptyAudio", "FolderGif").
  for (const char* kind : {"audio", "image", "gif", "video"}) {
    std::string title = kind;
    title[0] = char(title[0] - 'a' + 'A');
    if (name == "Missing" + title) return {name, kind, kind, dir.File(std::string("missing.") + kind), "the file isn't there"};
    if (name == "Empty" + title) return {name, kind, kind, file((std::string("empty-") + kind).c_str(), ""), "it is empty"};
    if (name == "Folder" + title) {
      const std::string folder = dir.File(std::string("folder.") + kind);
      static_cast<void>(MakeFolder(folder));  // as above
      return {name, kind, kind, folder, "it is a folder"};
    }
  }
  if (name == "SoundOnlyVideo") {
    // Sound only, in a video's box: the importer finds no picture in it. ffmpeg is a build
    // requirement here: a file it could not make fails the case rather than drops it.
    const std::string sound = dir.File("sound only.mp4");
    static_cast<void>(RunQuiet("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.5 -c:a aac '" + sound + "'"));
    return {name, "video", "video", sound, "ffmpeg could not decode the file - is it a video?", true};
  }
  return {};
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
