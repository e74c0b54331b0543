/*
 * Exports the torture film and a few small films through the PNG, GIF and video exporters, then
 * checks what lands on disk. RunExportTest hands one Reporter to the cases, which add their
 * failures to a shared count. Order matters: CaseSequence supplies the first frame that CaseScaled
 * measures against and the hash that CaseRange looks for. CaseVideo may leave a sound track in the
 * shared document, so a case placed after it would see a changed film. The public helpers below
 * offer the same PNG export to other tests.
 */
#include "harness/export_test.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "editor/export_frames.h"
#include "editor/plugin_exporter.h"
#include "editor/plugin_host.h"
#include "editor/plugin_options.h"
#include "harness/fixtures.h"
#include "harness/output_folder.h"
#include "harness/report.h"
#include "harness/write_fault.h"
#include "io/gif_exporter.h"
#include "io/job_progress.h"
#include "io/png_io.h"
#include "io/png_sequence_exporter.h"
#include "io/read_file.h"
#include "io/wav_io.h"
#include "model/camera_key.h"
#include "paint/paper_layout.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo::harness {
namespace {

constexpr std::int32_t kWidth = 18;

std::string Join(const std::string& a, const std::string& b) { return a + PathSeparator() + b; }

// File numbers start at 1, so film frame 0 becomes "0001.png". Sixteen bytes hold even the longest
// int, eleven characters with its sign, plus the extension and the terminator.
std::string FrameName(std::int32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.png", int(n));
  return buf;
}

// The first write that failed in this run, said once with why, so a disk that fills part-way is
// named rather than left behind a column of FAIL lines.
struct FirstWriteFault {
  SaveFault fault = SaveFault::kNone;
  // Latches on the first real cause. A kNone cause leaves the latch open, so a failure that had
  // nothing to do with writing does not use up the single message.
  void Note(const std::string& at, SaveFault why) {
    if (fault != SaveFault::kNone || why == SaveFault::kNone) return;
    fault = why;
    PrintWriteFault(at, why);
  }
};
// Shared by every export in the process and not reset between cases, which is what limits the
// message to one.
FirstWriteFault gFirstWriteFault;

// Exports film frames first to last, both included; the cases pass 0 and -1 for the whole film.
// The folder is cleared beforehand so that a later file count covers this run alone.
Status ExportSequence(const Document& doc, const std::string& folder, JobProgress* progress, std::int32_t scale,
                      std::int32_t first, std::int32_t last) {
  ClearFolder(folder);
  PngSequenceExporter png;
  const Status s = ExportFrames(doc, png, folder, TitleCardSettings{}, progress, scale, first, last);
  // A cancelled export is an expected result, so it is not noted as a write fault.
  if (s != kOk && s != kStatusCancelled) gFirstWriteFault.Note(folder, png.Fault());
  return s;
}

// Mean of red + green + blue over the right-most tenth of the columns.
double RightTenthMean(const Image& img) {
  // At least one column is measured, however narrow the image. A width of 320 gives columns 288 to
  // 319, and a width of 104 gives 94 to 103.
  const std::int32_t from = img.width - std::max(img.width / 10, 1);
  double sum = 0;
  std::int64_t n = 0;
  for (std::int32_t y = 0; y < img.height; ++y)
    for (std::int32_t x = from; x < img.width; ++x) {
      const std::uint8_t* p = img.Row(y) + 4 * x;
      sum += p[0] + p[1] + p[2];
      ++n;
    }
  return n ? sum / double(n) : 0.0;
}

// ---- Cases ----

void CaseSequence(const Reporter& r, const Document& doc, const std::string& dir, Image& first, std::uint64_t& fifth) {
  const std::string seq = Join(dir, "seq");
  const Status s = ExportSequence(doc, seq, nullptr, 100, 0, -1);
  ReportCheck(r, s == kOk, "png seq export");
  const std::int32_t frames = doc.FilmFrameCount();
  ReportCheck(r, ListPngFiles(seq) == frames, "frame count");
  Image last;
  const bool loaded = LoadPng(Join(seq, FrameName(1)), first) == kOk;
  ReportCheck(r, loaded && first.width == 320 && first.height == 200, "output size");
  const bool lastLoaded = LoadPng(Join(seq, FrameName(frames)), last) == kOk;
  // Compares hashes only, so any difference between the first and the last frame passes.
  ReportCheck(r, loaded && lastLoaded && HashImage(first) != HashImage(last), "camera moves");
  Image img5;
  // Film frame 4 is the fifth file. Its hash lets CaseRange prove that a range starting at 4
  // begins with this picture; 0 stands for a frame that could not be loaded.
  fifth = LoadPng(Join(seq, FrameName(5)), img5) == kOk ? HashImage(img5) : 0;
}

// The cancel flag is raised before the export starts, so the result does not hang on timing. The
// total must be known even then, because it is checked after a run that wrote no frame. The second
// run has no cancel and must end with done equal to total.
void CaseCancel(const Reporter& r, const Document& doc, const std::string& dir) {
  const std::int32_t frames = doc.FilmFrameCount();
  JobProgress stop;
  stop.cancel.store(1);
  const std::string stopDir = Join(dir, "seq_stop");
  ReportCheck(r, ExportSequence(doc, stopDir, &stop, 100, 0, -1) == kStatusCancelled, "cancel stops the render");
  ReportCheck(r, ListPngFiles(stopDir) == 0, "and nothing more is written");
  ReportCheck(r, stop.total.load() == frames, "total known before frame one");
  JobProgress tick;
  const Status s = ExportSequence(doc, Join(dir, "seq_tick"), &tick, 100, 0, -1);
  ReportCheck(r, s == kOk && tick.done.load() == frames && tick.total.load() == frames, "progress ends full");
}

// 33 percent of 320 by 200 is 105.6 by 66, and the expected output is 104 by 66, whole and even
// numbers.
void CaseScaled(const Reporter& r, const Document& doc, const std::string& dir, const Image& full) {
  const std::string half = Join(dir, "seq_half");
  Image img;
  const bool ok = ExportSequence(doc, half, nullptr, 33, 0, -1) == kOk && LoadPng(Join(half, FrameName(1)), img) == kOk;
  ReportCheck(r, ok && img.width == 104 && img.height == 66, "scaled output size");
  // A crop would put other content at the right edge than the full frame has there. The two edge
  // means, on a scale from 0 to 765, may differ by 12 to allow for resampling.
  ReportCheck(r, ok && !full.Empty() && std::fabs(RightTenthMean(img) - RightTenthMean(full)) <= 12.0,
              "scaled frame is not a crop");
}

void CaseNoCamera(const Reporter& r, const std::string& dir) {
  Document doc(200, 120);
  doc.AddLayer("line");
  doc.AddScene("SCENE 1");
  Cut* cut = doc.AddCut("01", 2, 0);
  Cel* cel = doc.NewCel("A1");
  BrushPreset pen;
  pen.radius = 6.0f;
  pen.color = BrushColorFromRgba(0xFF141414u);
  // Drawn near the bottom right corner, so it is in the picture only when the whole canvas is
  // framed. At 50 percent it runs from about (75, 45) to (95, 56), inside the quarter-width,
  // quarter-height corner scanned below, which starts at (75, 45).
  PaintTestStroke(cel->raster, pen, 150, 90, 190, 112);
  cut->Track(0)->Expose(0, cel->id);
  cut->Track(0)->Expose(1, cel->id);
  doc.RecountFrames();
  const std::string out = Join(dir, "seq_nocam");
  Image img;
  const bool ok = ExportSequence(doc, out, nullptr, 50, 0, -1) == kOk && LoadPng(Join(out, FrameName(1)), img) == kOk;
  ReportCheck(r, ok && img.width == 100 && img.height == 60, "no-camera scaled size");
  bool dark = false;
  for (std::int32_t y = img.height * 3 / 4; ok && y < img.height && !dark; ++y)
    for (std::int32_t x = img.width * 3 / 4; x < img.width && !dark; ++x) {
      const std::uint8_t* p = img.Row(y) + 4 * x;
      dark = p[0] < 200 || p[1] < 200 || p[2] < 200;
    }
  ReportCheck(r, dark, "no-camera fallback frames the canvas");
}

void CaseAspect(const Reporter& r, const std::string& dir) {
  Document doc(1754, 1240);
  doc.AddLayer("line");
  doc.AddScene("SCENE 1");
  Cut* cut = doc.AddCut("01", 2, 0);
  // The camera key comes from the paper layout, and a 300-pixel square is painted around its
  // centre. If the export stretched one axis more than the other, the square's dark bounding box
  // would show it.
  const PaperLayout layout = ComputePaperLayout(1754, 1240, 0);
  SetCameraKey(cut->cameraKeys, CameraKey{0, layout.cameraX, layout.cameraY, layout.cameraW, layout.cameraH, 0, 1.0f});
  Cel* cel = doc.NewCel("A1");
  const std::int32_t cx = std::int32_t(layout.cameraX + layout.cameraW / 2), cy = std::int32_t(layout.cameraY + layout.cameraH / 2);
  for (std::int32_t y = cy - 150; y < cy + 150; ++y)
    for (std::int32_t x = cx - 150; x < cx + 150; ++x) cel->raster.SetPixel(x, y, 0xFF141414u);
  cut->Track(0)->Expose(0, cel->id);
  cut->Track(0)->Expose(1, cel->id);
  doc.RecountFrames();
  const std::string out = Join(dir, "seq_aspect");
  Image img;
  const bool ok = ExportSequence(doc, out, nullptr, 100, 0, -1) == kOk && LoadPng(Join(out, FrameName(1)), img) == kOk;
  // The box starts inside out, so the first dark pixel sets all four sides. If x1 is still -1
  // afterwards, none was found.
  std::int32_t x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
  for (std::int32_t y = 0; ok && y < img.height; ++y)
    for (std::int32_t x = 0; x < img.width; ++x) {
      const std::uint8_t* p = img.Row(y) + 4 * x;
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  const bool found = x1 >= 0;
  ReportCheck(r, found, "the square is somewhere in the frame");
  const double ratio = found ? double(x1 - x0 + 1) / double(y1 - y0 + 1) : 0.0;
  // The 2.5 percent margin leaves room for soft edges: 300 by 293 gives 1.024 and passes, 300 by
  // 292 gives 1.027 and fails.
  const bool square = found && ratio >= 0.975 && ratio <= 1.025;
  ReportCheck(r, square, "a square frames square");
  if (found && !square)
    std::printf("    (square exported %dx%d - %.1f%% off square)\n", int(x1 - x0 + 1), int(y1 - y0 + 1),
                std::fabs(ratio - 1.0) * 100.0);
  const double frameRatio = img.height > 0 ? double(img.width) / img.height : 0.0;
  // The height is tested before the division, so a layout without a camera height fails the check
  // and divides by nothing.
  ReportCheck(r, ok && layout.cameraH > 0 && std::fabs(frameRatio - layout.cameraW / layout.cameraH) <= 0.01,
              "the film is the camera's shape");
}

// Reads a little-endian 16-bit value: bytes 0x2C, 0x01 give 44 + 256 = 300. There is no bounds
// check, so the caller must know that at + 1 lies inside the buffer.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint16_t(b[at] | (b[at + 1] << 8));
}

void CaseGif(const Reporter& r, const Document& doc, const std::string& dir) {
  const std::string path = Join(dir, "export_test.gif");
  static_cast<void>(RemoveFile(path));  // the self-test's own output, cleared before it is written again
  GifExporter gif;
  ReportCheck(r, ExportFrames(doc, gif, path, TitleCardSettings{}, nullptr, 100, 0, -1) == kOk, "gif export");
  std::vector<std::uint8_t> b;
  const bool read = ReadWholeFile(path, std::uint64_t{1} << 30, b) == ReadFileResult::kOk;
  // Fifteen bytes take in the 13-byte header and screen descriptor, which keeps the fixed offsets
  // read below inside the buffer.
  ReportCheck(r, read && b.size() >= 15 && std::memcmp(b.data(), "GIF89a", 6) == 0, "gif89a signature");
  const bool ok = read && b.size() >= 15;
  ReportCheck(r, ok && U16(b, 6) == doc.width && U16(b, 8) == doc.height, "gif screen size");
  ReportCheck(r, ok && b.back() == 0x3B, "gif trailer");
  bool loops = false;
  std::int32_t controls = 0, delays = 0;
  for (std::size_t i = 0; ok && i + 16 < b.size(); ++i) {
    // The loop extension is the 11-byte name, a sub-block of length 3, the id 1 and a 16-bit
    // repeat count, where 0 means without end. The loop's bound leaves room for all of these
    // reads.
    if (std::memcmp(&b[i], "NETSCAPE2.0", 11) == 0 && b[i + 11] == 3 && b[i + 12] == 1 && U16(b, i + 13) == 0) loops = true;
  }
  // Walk the blocks so that pixel data never counts as a control extension.
  std::size_t at = 13;
  // Stays -1 when no frame carries its own colour table, which fails the palette check at the end.
  std::int32_t firstTableColours = -1;
  // The top bit announces a global colour table and the low three bits give its size: 7 means 256
  // entries, so 768 bytes are skipped.
  if (ok && (b[10] & 0x80)) at += 3u * (1u << ((b[10] & 7) + 1));
  while (ok && at < b.size() && b[at] != 0x3B) {
    if (b[at] == 0x21 && at + 2 < b.size()) {
      // A graphic control block has a length of 4, one packed byte and then the frame's delay in
      // hundredths of a second, which puts the delay at offset 4.
      if (b[at + 1] == 0xF9 && b[at + 2] == 4 && at + 5 < b.size()) {
        ++controls;
        delays += U16(b, at + 4);
      }
      // Steps over the introducer and the label, then over sub-blocks by their length bytes until
      // the zero that ends them. Every step is checked against the buffer size, so a truncated
      // file ends the walk.
      at += 2;
      while (at < b.size() && b[at] != 0) at += 1u + b[at];
      ++at;
    } else if (b[at] == 0x2C && at + 10 < b.size()) {
      const std::uint8_t packed = b[at + 9];
      // An image descriptor is ten bytes long, with the local table's flag and size in the last
      // one.
      at += 10;
      if (packed & 0x80) {
        const std::size_t n = 1u << ((packed & 7) + 1);
        // Counts distinct colours rather than entries, so a table padded with one repeated colour
        // does not look full.
        if (firstTableColours < 0 && at + 3 * n <= b.size()) {
          std::set<std::uint32_t> colours;
          for (std::size_t k = 0; k < n; ++k) colours.insert(b[at + 3 * k] | (b[at + 3 * k + 1] << 8) | (b[at + 3 * k + 2] << 16));
          firstTableColours = std::int32_t(colours.size());
        }
        at += 3 * n;
      }
      ++at;  // LZW minimum code size
      while (at < b.size() && b[at] != 0) at += 1u + b[at];
      ++at;
    } else {
      // An unknown block has no known length to skip, so the walk stops and the counts stay as
      // they are.
      break;
    }
  }
  const std::int32_t frames = doc.FilmFrameCount();
  ReportCheck(r, loops, "gif loops forever");
  ReportCheck(r, controls == frames, "gif frame count");
  // The delays are judged by their sum, since rounding each frame alone would drift. At 24 fps a
  // frame lasts 4.17 hundredths; twelve frames rounded to 4 make 48 against the 50 expected, and
  // fail.
  const std::int32_t expected = std::int32_t(std::lround(frames * 100.0 / doc.fps));
  ReportCheck(r, std::abs(delays - expected) <= 1, "gif runs the right length");
  ReportCheck(r, firstTableColours >= 64, "gif palette is populated");
  std::printf("  gif bytes:         %llu\n", static_cast<unsigned long long>(b.size()));
}

// Both ends belong to the range, so 4 to 7 writes four files. Numbering starts again at 0001,
// which must then hold the picture that the full export wrote as 0005.png.
void CaseRange(const Reporter& r, const Document& doc, const std::string& dir, std::uint64_t fifth) {
  const std::string out = Join(dir, "seq_range");
  JobProgress progress;
  const Status s = ExportSequence(doc, out, &progress, 100, 4, 7);
  ReportCheck(r, s == kOk && ListPngFiles(out) == 4, "range writes exactly the span");
  ReportCheck(r, progress.total.load() == 4, "range progress total is the span");
  Image img;
  ReportCheck(r, LoadPng(Join(out, FrameName(1)), img) == kOk && HashImage(img) == fifth,
              "range starts at the right frame");
}

void CaseAudio(const Reporter& r, const std::string& dir) {
  Document doc(64, 48);
  AudioTrack track;
  ReportCheck(r, track.SetPcm("tone", 48000, 1, MakeTone(48000)) == kOk, "audio test clip loads");
  doc.AddAudioTrack(std::move(track));
  const std::string wav = Join(dir, "mix_export.wav");
  // The end frame is exclusive here, unlike in ExportSequence. Six frames at 24 fps, for example,
  // come to 12000 samples at 48000 Hz.
  ReportCheck(r, WriteExportMixdown(doc, TitleCardSettings{}, 0, 6, wav), "export audio builds");
  std::uint32_t rate = 0, channels = 0;
  std::vector<std::int16_t> samples;
  const bool loaded = LoadWavFile(wav, rate, channels, samples) == kOk;
  ReportCheck(r, loaded && rate == 48000 && channels == 1, "export audio format survives");
  ReportCheck(r, loaded && std::int64_t(samples.size()) == std::llround(6.0 / doc.fps * 48000.0),
              "export audio is the video's length");
  double sum = 0;
  // The widening to int keeps the absolute value of -32768 in range. A mean of at least 1 tells
  // the mix from silence.
  for (std::int16_t v : samples) sum += std::abs(int(v));
  ReportCheck(r, loaded && !samples.empty() && sum / double(samples.size()) >= 1.0, "export audio carries the mix");
}

// The options are matched by position, so their order must stay as it is. CaseVideo appends the
// sound file's path as the fourth.
std::vector<PluginOptionValue> VideoValues() {
  std::vector<PluginOptionValue> v(3);
  v[0].type = kOptionChoice;  // H.264
  v[1].type = kOptionInteger;
  v[1].intValue = 18;
  v[2].type = kOptionText;
  SetOptionText(v[2], "ffmpeg");
  return v;
}

void CaseVideo(const Reporter& r, Document& doc, const std::string& dir) {
  const PluginHostTable host = MakePluginHostTable();
  PluginRegistry registry;
  static_cast<void>(registry.LoadAll(Join(ExecutableFolder(), "plugins"), &host, false));
  const PluginRecord* moviq = registry.FindById("zav.moviq");
  ReportCheck(r, moviq != nullptr, "ffmpeg dll loads");
  if (!moviq) return;
  const std::string mp4 = Join(dir, "export_test.mp4");
  static_cast<void>(RemoveFile(mp4));  // the self-test's own output, cleared before it is written again
  Status s = kOk;
  {
    // The exporter works from a record that belongs to the registry, so this scope ends it before
    // UnloadAll can run.
    PluginExporter exporter(moviq, VideoValues());
    s = ExportFrames(doc, exporter, mp4, TitleCardSettings{}, nullptr, 100, 0, -1);
  }
  // A missing ffmpeg is reported as a skip, not a failure, and the plug-ins are still unloaded on
  // this way out.
  if (s == kStatusNotFound) {
    PrintSkip("mp4 (ffmpeg)", "ffmpeg.exe not found on PATH");
    registry.UnloadAll();
    return;
  }
  // The size of the silent film is the yardstick for the version with sound.
  const std::int64_t silent = FileSize(mp4);
  ReportCheck(r, s == kOk && silent > 0, "mp4 (ffmpeg)");
  if (s == kOk) std::printf("  mp4 bytes:         %llu\n", static_cast<unsigned long long>(silent));

  AudioTrack tone;
  if (tone.SetPcm("tone", 48000, 1, MakeTone(48000)) == kOk) doc.AddAudioTrack(std::move(tone));
  const std::string wav = Join(dir, "mux.wav");
  static_cast<void>(RemoveFile(wav));  // the self-test's own output, cleared before it is written again
  const bool mixed = WriteExportMixdown(doc, TitleCardSettings{}, 0, doc.FilmFrameCount(), wav);
  const std::string withAudio = Join(dir, "export_audio.mp4");
  static_cast<void>(RemoveFile(withAudio));  // the self-test's own output, cleared before it is written again
  if (mixed) {
    std::vector<PluginOptionValue> values = VideoValues();
    values.push_back(PluginOptionValue{});
    // Index 3 is the value just appended, as VideoValues returns three.
    values[3].type = kOptionText;
    SetOptionText(values[3], wav.c_str());
    PluginExporter exporter(moviq, std::move(values));
    s = ExportFrames(doc, exporter, withAudio, TitleCardSettings{}, nullptr, 100, 0, -1);
  }
  if (!mixed || s == kStatusNotFound) {
    PrintSkip("mp4 + audio", "no ffmpeg / mixdown");
  } else {
    const std::int64_t bytes = FileSize(withAudio);
    // Growth in file size is the only evidence asked for; the sound itself is not decoded.
    ReportCheck(r, s == kOk && bytes > silent, "mp4 carries the audio");
    if (s == kOk) std::printf("  mp4+audio bytes:   %llu\n", static_cast<unsigned long long>(bytes));
  }
  static_cast<void>(RemoveFile(wav));  // the self-test's own output, cleared before it is written again
  registry.UnloadAll();
}

}  // namespace

std::int32_t ListPngFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (!ListFolder(folder, names)) return 0;
  std::int32_t n = 0;
  for (const std::string& name : names)
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0) ++n;
  return n;
}

void ClearFolder(const std::string& folder) {
  // A failed removal is ignored here; leftover PNG files would then show up in the file counts.
  if (QueryPath(folder) != PathKind::kMissing) static_cast<void>(RemoveTree(folder));  // the self-test's own output, cleared before it is written again
}

bool ExportToFolder(const ExportContext& context, const std::string& name) {
  if (!context.document) return false;
  return ExportSequence(*context.document, Join(context.folder, name), nullptr, 100, 0, -1) == kOk;
}

bool ExportAndLoadFirstFrame(const ExportContext& context, const std::string& name, Image& out) {
  // The load runs only after a successful export, so a file left from an earlier run is not taken
  // for a new one.
  return ExportToFolder(context, name) && LoadPng(Join(Join(context.folder, name), FrameName(1)), out) == kOk;
}

std::vector<std::int16_t> MakeTone(std::int32_t n) {
  std::vector<std::int16_t> out(std::size_t(std::max(n, 0)));
  // The product is formed in double from the left, so a large i cannot overflow an int. At n =
  // 48000 one cycle takes about 218 samples, and the peak of 8000 fits well within 16 bits.
  for (std::int32_t i = 0; i < n; ++i)
    out[std::size_t(i)] = std::int16_t(std::sin(2.0 * 3.14159265 * 220.0 * i / n) * 8000.0);
  return out;
}

int RunExportTest(const std::string& dir) {
  PrintTitle("export pipeline test (" + dir + ")", true);
  OutputFolder output;
  // Without a usable folder no case can run, and that alone counts as one failure.
  if (!output.Ready(dir)) return PrintCountSummary("export pipeline holds", 1);
  std::int32_t failures = 0;
  // The Reporter keeps a pointer to failures, so the count must outlive it.
  const Reporter r{&failures, kWidth};
  Document doc(320, 200);
  BuildTortureDocument(doc);
  Image first;
  std::uint64_t fifth = 0;
  CaseSequence(r, doc, dir, first, fifth);
  CaseCancel(r, doc, dir);
  CaseScaled(r, doc, dir, first);
  CaseNoCamera(r, dir);
  CaseAspect(r, dir);
  CaseGif(r, doc, dir);
  CaseRange(r, doc, dir, fifth);
  CaseAudio(r, dir);
  CaseVideo(r, doc, dir);
  return output.Finish(PrintCountSummary("export pipeline holds", failures));
}

}  // namespace velmo::harness
