/*
 * Renders fixed strokes through the real stroke engine and turns each canvas into a hash, so a
 * change in brush output shows up as a mismatch. The checking and recording modes share the same
 * drawing loop and part only afterwards, when the hashes are either compared with the table or
 * printed as a new one. The pen test uses the same sample and preset helpers, but draws three
 * bands on a white canvas and saves them as a picture. A case is tied to its table row by position
 * alone.
 */
#include "harness/golden_strokes.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "harness/fixtures.h"
#include "harness/write_fault.h"
#include "io/png_io.h"
#include "io/selftest_mark.h"
#include "io/staged_file.h"
#include "paint/brush_tip.h"
#include "paint/portable_math.h"

namespace velmo::harness {
namespace {

// The row index is also the case number in DrawCase, so rows and switch cases must stay in the
// same order.
struct Golden {
  const char* name;
  unsigned long long hash;
};

// Recorded with --selftest-record; the same on every platform (no fused multiply-add, and the
// engine's transcendental functions are the program's own).
static const Golden kGoldens[] = {
    { "pen-round",       0x89A70275C5DC8B05ull },
    { "pen-splatter",    0x1162F08D8A676709ull },
    { "pen-paper",       0xC416B3BCA7D956A4ull },
    { "marker",          0x1D6D30416C0D1EFBull },
    { "eraser",          0x141D122D05C62EB3ull },
    { "airbrush",        0xA604EF676870F34Full },
    { "stabilizer-s15",  0x5A84174A56AB7BE1ull },
    { "vel-taper",       0x82D2FD4A1D9BA23Bull },
    { "tilt-lean",       0x792A57FC6F1A454Full },
    { "pen-chalk",       0xD43FCA9EE125FE32ull },
    { "smudge",          0xC008E7F37B82E80Bull },
};
// The count follows the table. A row added without its own case would draw the default one, the
// smudge.
constexpr int kCaseCount = int(sizeof kGoldens / sizeof kGoldens[0]);
constexpr std::int32_t kCanvas = 256;

StrokeSample Sample(float x, float y, float pressure, double time, float tiltX = 0.0f) {
  StrokeSample s;
  s.x = x;
  s.y = y;
  s.pressure = pressure;
  s.tiltX = tiltX;
  s.tiltY = 0.0f;
  s.time = time;
  return s;
}

// Fields not set here keep BrushPreset's defaults, so changing a default that affects drawing also
// changes the recorded hashes.
BrushPreset Pen(float radius, float hardness, std::uint32_t colour) {
  BrushPreset p;
  p.radius = radius;
  p.hardness = hardness;
  p.color = BrushColorFromRgba(colour);
  return p;
}

// Both corners are included, so 64 to 191 covers 128 pixels.
void FillRect(Image& img, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) img.SetPixel(x, y, colour);
}

// Draws case i on a fresh canvas and returns its hash.
std::uint64_t DrawCase(int i, Image& canvas, const BrushTip& splatter, const BrushTip& paper, const BrushTip& chalk) {
  (void)canvas.Resize(kCanvas, kCanvas);
  BrushPreset p;
  std::vector<StrokeSample> s;
  switch (i) {
    case 0:
      p = Pen(10, 0.8f, 0xFF1E1414u);
      p.opacity = 0.85f;
      s = MakeArcStroke(30, 30, 226, 226, 24, 0.01);
      break;
    case 1:
      p = Pen(14, 0.8f, 0xFF191E78u);
      p.flow = 0.9f;
      p.spacing = 0.22f;
      p.tipImage = &splatter;
      s = MakeArcStroke(30, 220, 226, 40, 24, 0.01);
      break;
    case 2:
      p = Pen(12, 0.55f, 0xFF3A3E3Cu);
      p.flow = 0.85f;
      p.textureImage = &paper;
      p.textureStrength = 0.55f;
      s = MakeArcStroke(20, 128, 236, 128, 24, 0.01);
      break;
    case 3:
      // The stripe spans columns 64 to 191 and the stroke runs from x 10 to 246, so the marker
      // passes from bare canvas onto colour and off again.
      FillRect(canvas, 64, 0, 191, kCanvas - 1, 0xFF4FB1E6u);
      p = Pen(14, 0.4f, 0xFF783C28u);
      p.mode = kBrushMarker;
      p.flow = 0.35f;
      p.opacity = 0.9f;
      p.spacing = 0.12f;
      p.blend = 0.55f;
      p.dilution = 0.25f;
      p.persistence = 0.85f;
      s = MakeArcStroke(10, 128, 246, 128, 32, 0.01);
      break;
    case 4:
      FillRect(canvas, 64, 64, 191, 191, 0xFF2D2323u);
      p = Pen(12, 0.85f, 0xFF000000u);
      p.mode = kBrushEraser;
      s = MakeArcStroke(30, 30, 226, 226, 24, 0.01);
      break;
    case 5:
      // A soft spray of one size whatever the pressure, like the stock airbrush.
      p = Pen(24, 0.0f, 0xFFA05A28u);
      p.mode = kBrushAirbrush;
      p.sizeCurve = {0, 1.0f, 1.0f, 1.0f};
      p.flow = 0.06f;
      p.airRate = 120.0f;
      // The pen travels from x 40 to 184 in 0.3 seconds, 12 pixels per sample.
      for (int k = 0; k <= 12; ++k) s.push_back(Sample(40.0f + 12.0f * k, 100, 0.8f, 0.025 * k));
      // It then rests at x 184 until 0.9 seconds, so the case covers a pen that stands still while
      // time runs on.
      for (int k = 1; k <= 12; ++k) s.push_back(Sample(184, 100, 0.8f, 0.3 + 0.05 * k));
      break;
    case 6:
      p = Pen(6, 0.9f, 0xFF231919u);
      p.spacing = 0.08f;
      p.stabilizer = 15;
      // The height flips between 106 and 150 at each sample, giving the stabilizer a 44-pixel
      // zigzag to work on.
      for (int k = 0; k <= 40; ++k) s.push_back(Sample(20.0f + 5.4f * k, k % 2 == 0 ? 106.0f : 150.0f, 0.7f, 0.008 * k));
      break;
    case 7:
      p = Pen(10, 0.85f, 0xFF231919u);
      p.velCurve = {0, 1.0f, 1.0f, 0.25f};
      for (int k = 0; k <= 32; ++k) {
        const float t = float(k) / 32.0f;
        // Squaring t over evenly timed samples makes the pen speed up: the first step is about 0.2
        // pixels and the last about 12.7.
        s.push_back(Sample(25.0f + 206.0f * t * t, 128, 0.8f, 0.008 * k));
      }
      break;
    case 8:
      p = Pen(8, 0.85f, 0xFF14191Eu);
      p.tiltCurve = {0, 1.0f, 1.0f, 2.0f};
      for (int k = 0; k <= 32; ++k) {
        const float t = float(k) / 32.0f;
        // Speed is constant here and only the lean grows, from 0 to 1.2, so a change in width
        // comes from the tilt curve and not from velocity.
        s.push_back(Sample(25.0f + 206.0f * t, 128, 0.8f, 0.03 * k, 1.2f * t));
      }
      break;
    case 9:
      p = Pen(11, 0.3f, 0xFF2E3032u);
      p.flow = 0.8f;
      p.spacing = 0.14f;
      p.tipImage = &chalk;
      p.textureImage = &paper;
      p.textureStrength = 0.4f;
      s = MakeArcStroke(30, 200, 226, 56, 24, 0.01);
      break;
    // This is case 10, the last row of the table.
    default:
      FillRect(canvas, 64, 64, 191, 191, 0xFF283CC8u);
      p = Pen(12, 0.35f, 0xFF00FF00u);
      p.mode = kBrushSmudge;
      p.flow = 0.7f;
      p.spacing = 0.07f;
      // The stroke starts in the middle of the square and ends at x 240, beyond its edge at 191,
      // so colour is dragged out onto bare canvas.
      s = MakeArcStroke(128, 128, 240, 128, 32, 0.01);
      break;
  }
  (void)ReplayStroke(canvas, p, s);
  return HashImage(canvas);
}

// With both flags off the pen moves evenly and upright, which makes the control band. Each flag
// changes one input, so a difference between bands has a single cause.
std::vector<StrokeSample> Band(float y, double dt, bool accelerate, bool lean) {
  std::vector<StrokeSample> s;
  for (int i = 0; i <= 32; ++i) {
    const float t = float(i) / 32.0f;
    s.push_back(Sample(25.0f + 206.0f * (accelerate ? t * t : t), y, 0.8f, dt * i, lean ? 1.2f * t : 0.0f));
  }
  return s;
}

}  // namespace

// Steps must be at least 1, since t divides by it. With 24 steps, sample 6 has t 0.25 and pressure
// of about 0.78.
std::vector<StrokeSample> MakeArcStroke(float x0, float y0, float x1, float y1, int steps, double dt) {
  std::vector<StrokeSample> s;
  for (int i = 0; i <= steps; ++i) {
    const float t = float(i) / float(steps);
    const float pressure = float(portable::Sin(double(t * 3.1415927f))) * 0.75f + 0.25f;
    s.push_back(Sample((x1 - x0) * t + x0, (y1 - y0) * t + y0, pressure, double(i) * dt));
  }
  return s;
}

int RunSelfTest(bool record) {
  // Recording prints no heading, so its output is just the table to paste into the source.
  if (!record) std::printf("Velmo - selftest (golden stroke renders)\n");
  // The presets hold the addresses of these tips, so they must outlive the drawing loop. Changing
  // an argument affects the cases that use that tip: splatter case 1, paper cases 2 and 9, chalk
  // case 9.
  const BrushTip splatter = MakeShapedTip(64, 853665);
  const BrushTip paper = MakeNoiseTip(256, 782069);
  const BrushTip chalk = MakeRoundTip(64, 827845);
  Image canvas;
  std::uint64_t hashes[kCaseCount];
  for (int i = 0; i < kCaseCount; ++i) hashes[i] = DrawCase(i, canvas, splatter, paper, chalk);
  if (record) {
    std::printf("    static const Golden kGoldens[] =\n    {\n");
    // The padding lines up the hashes: marker has 6 letters and gets 10 spaces. Names should stay
    // within 16 letters.
    for (int i = 0; i < kCaseCount; ++i)
      std::printf("        { \"%s\",%*s0x%016llXull },\n", kGoldens[i].name, int(16 - std::strlen(kGoldens[i].name)), "",
                  (unsigned long long)hashes[i]);
    std::printf("    };\n");
    std::fflush(stdout);
    return 0;
  }
  int failed = 0;
  for (int i = 0; i < kCaseCount; ++i) {
    // A mismatch does not stop the run, so one pass reports on the whole table.
    const bool ok = hashes[i] == kGoldens[i].hash;
    failed += !ok;
    std::printf("  %-16s %s  (0x%016llX)\n", kGoldens[i].name, ok ? "PASS" : "FAIL", (unsigned long long)hashes[i]);
  }
  if (failed != 0)
    std::printf("%d case(s) FAILED\n", failed);
  else
    std::printf("all %d cases pass.\n", kCaseCount);
  std::fflush(stdout);
  return failed != 0 ? 1 : 0;
}

int RunPenTest(const std::string& path) {
  const std::string out = path.empty() ? "pentest.png" : path;
  Image canvas(kCanvas, kCanvas);
  canvas.Fill(0xFFFFFFFFu);
  const BrushPreset control = Pen(9, 0.85f, 0xFF372D2Du);
  (void)ReplayStroke(canvas, control, Band(56, 0.02, false, false));
  BrushPreset velocity = Pen(9, 0.85f, 0xFF232D9Bu);
  velocity.velCurve = {0, 1.0f, 1.0f, 0.2f};
  (void)ReplayStroke(canvas, velocity, Band(128, 0.008, true, false));
  BrushPreset tilt = Pen(7, 0.85f, 0xFF914B23u);
  tilt.tiltCurve = {0, 1.0f, 1.0f, 2.0f};
  (void)ReplayStroke(canvas, tilt, Band(200, 0.03, false, true));
  std::vector<std::uint8_t> png;
  // Nothing has been written at this point, so a failed encoding is reported under the general
  // fault.
  if (EncodePng(canvas, png) != kOk) {
    PrintWriteFault(out, SaveFault::kOther);
    return 1;
  }
  AddSelfTestMark(png, "--pentest");  // how a later run knows this file for its own
  if (!WriteOutputFile(out, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) return 1;
  std::printf("pentest: wrote %s\n  band 1 control  - even bar (all dynamics off)\n"
              "  band 2 velocity - tapers thin as the pen speeds up\n"
              "  band 3 tilt     - widens as the pen leans over\n",
              out.c_str());
  return 0;
}

}  // namespace velmo::harness
