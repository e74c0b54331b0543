/*
 * Reads and writes brush presets as key=value text. Writing builds the whole text in memory and
 * hands it to ReplaceFileContents, leaving out fields that matter only to another mode or to an
 * unset texture. Reading resets the preset, then splits the text into lines and passes each key to
 * ApplyKey, so a missing key keeps its default and a repeated key takes its last value. Number
 * conversion goes through to_chars and from_chars, which ignore the locale.
 */
#include "assets/brush_ini.h"

#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "io/replace_file.h"
#include "platform/path_ops.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

// A preset file is a few hundred bytes; anything past this is not a preset.
constexpr long kMaxBrushIniBytes = 1 << 20;

// An unlisted mode is written as "pen", the same fallback ApplyKey uses for an unknown word.
const char* ModeWord(std::int32_t mode) {
  switch (mode) {
    case kBrushMarker: return "marker";
    case kBrushEraser: return "eraser";
    case kBrushAirbrush: return "airbrush";
    case kBrushSmudge: return "smudge";
    default: return "pen";
  }
}

// Six significant digits, the g conversion, always with a dot whatever the locale.
std::string FormatFloat(float v) {
  char buf[64];
  // For example 0.123456789 becomes "0.123457" and 12345678 becomes "1.23457e+07"; both fit the
  // buffer with plenty to spare.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// atof's reading (leading blanks, longest numeric prefix, 0 when none) without the locale;
// nan and inf are refused as not numbers, and magnitudes past f32 saturate.
float ParseNumber(const std::string& s) {
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end && IsBlank(*p)) ++p;
  bool negative = false;
  // The sign is taken off here because from_chars does not accept a leading plus.
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return 0.0f;  // no inf, no nan
  double d = 0.0;
  auto r = std::from_chars(p, end, d, std::chars_format::general);
  // from_chars leaves d unchanged when out of range, so the exponent's sign picks the result:
  // "1e999" becomes FLT_MAX and "1e-999" becomes 0.
  if (r.ec == std::errc::result_out_of_range) {
    const char* e = static_cast<const char*>(std::memchr(p, 'e', std::size_t(r.ptr - p)));
    if (e == nullptr) e = static_cast<const char*>(std::memchr(p, 'E', std::size_t(r.ptr - p)));
    d = (e != nullptr && e + 1 < r.ptr && e[1] == '-') ? 0.0 : double(FLT_MAX);
  } else if (r.ec != std::errc()) {
    return 0.0f;
  }
  // A value such as 1e300 fits a double but not a float, and converting it without this clamp
  // would be undefined.
  if (d > double(FLT_MAX)) d = double(FLT_MAX);
  const float f = float(d);
  return negative ? -f : f;
}

std::int32_t TruncToInt(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
  if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(f);
}

bool SetCurveField(DynamicsCurve& c, const std::string& field, float f) {
  if (field == "mode") c.mode = TruncToInt(f);
  else if (field == "strength") c.strength = f;
  else if (field == "lo") c.lo = f;
  else if (field == "hi") c.hi = f;
  else return false;
  return true;
}

void ApplyKey(BrushPreset& p, const std::string& key, const std::string& value) {
  if (key == "name") { p.name = value; return; }
  if (key == "tip") { p.tip = value; return; }
  if (key == "texture") { p.texture = value; return; }
  if (key == "mode") {
    if (value == "marker") p.mode = kBrushMarker;
    else if (value == "eraser") p.mode = kBrushEraser;
    else if (value == "airbrush") p.mode = kBrushAirbrush;
    else if (value == "smudge") p.mode = kBrushSmudge;
    else p.mode = kBrushPen;
    return;
  }
  // The remaining keys are all numeric; text that does not start as a number reads as 0 and is
  // still applied.
  const float f = ParseNumber(value);
  struct FloatKey { const char* key; float BrushPreset::*field; };
  static const FloatKey kFloats[] = {
      {"radius", &BrushPreset::radius},       {"hardness", &BrushPreset::hardness},
      {"flow", &BrushPreset::flow},           {"opacity", &BrushPreset::opacity},
      {"spacing", &BrushPreset::spacing},     {"blend", &BrushPreset::blend},
      {"dilution", &BrushPreset::dilution},   {"persistence", &BrushPreset::persistence},
      {"airRate", &BrushPreset::airRate},     {"textureStrength", &BrushPreset::textureStrength},
      {"textureScale", &BrushPreset::textureScale},
  };
  for (const FloatKey& k : kFloats)
    if (key == k.key) { p.*k.field = f; return; }
  if (key == "stabilizer") { p.stabilizer = TruncToInt(f); return; }
  // Replaces the whole curve, so "size." lines before this key are lost and those after it adjust
  // the new curve. The next key does the same for flow.
  if (key == "pressureToRadius") { p.sizeCurve = f == 0.0f ? DynamicsCurve{0, 1, 1, 1} : DynamicsCurve{0, 1, 0, 1}; return; }
  if (key == "pressureToFlow") { p.flowCurve = f == 0.0f ? DynamicsCurve{0, 1, 1, 1} : DynamicsCurve{0, 1, 0, 1}; return; }
  // "size.lo" splits into the group "size" and the field "lo". Unknown groups, unknown fields and
  // keys without a dot are ignored, leaving the preset unchanged.
  const std::size_t dot = key.find('.');
  if (dot == std::string::npos) return;
  const std::string group = key.substr(0, dot), field = key.substr(dot + 1);
  DynamicsCurve* c = group == "size"  ? &p.sizeCurve
                     : group == "flow" ? &p.flowCurve
                     : group == "vel"  ? &p.velCurve
                     : group == "tilt" ? &p.tiltCurve
                                       : nullptr;
  if (c != nullptr) SetCurveField(*c, field, f);
}

// The keys written here must match the spellings ApplyKey accepts, since a key it does not know is
// dropped without an error on the next read.
std::string BrushIniText(const BrushPreset& p) {
  std::string t = "[brush]\n";
  auto line = [&t](const char* key, const std::string& value) {
    t += key;
    t += '=';
    t += value;
    t += '\n';
  };
  auto num = [&](const char* key, float v) { line(key, FormatFloat(v)); };
  auto integer = [&](const char* key, std::int32_t v) { line(key, std::to_string(v)); };
  line("name", p.name);
  line("mode", ModeWord(p.mode));
  num("radius", p.radius);
  num("hardness", p.hardness);
  num("flow", p.flow);
  num("opacity", p.opacity);
  num("spacing", p.spacing);
  const std::pair<const char*, const DynamicsCurve*> curves[] = {
      {"size", &p.sizeCurve}, {"flow", &p.flowCurve}, {"vel", &p.velCurve}, {"tilt", &p.tiltCurve}};
  for (const auto& [prefix, c] : curves) {
    const std::string pre = prefix;
    integer((pre + ".mode").c_str(), c->mode);
    num((pre + ".strength").c_str(), c->strength);
    num((pre + ".lo").c_str(), c->lo);
    num((pre + ".hi").c_str(), c->hi);
  }
  // These keys are written for a marker only, though ApplyKey accepts them in any mode; a preset
  // saved in another mode comes back with their defaults.
  if (p.mode == kBrushMarker) {
    num("blend", p.blend);
    num("dilution", p.dilution);
    num("persistence", p.persistence);
  }
  if (p.mode == kBrushAirbrush) num("airRate", p.airRate);
  if (!p.tip.empty()) line("tip", p.tip);
  if (!p.texture.empty()) {
    line("texture", p.texture);
    num("textureStrength", p.textureStrength);
    num("textureScale", p.textureScale);
  }
  integer("stabilizer", p.stabilizer);
  return t;
}

}  // namespace

void TrimWhitespace(std::string& s) {
  const char* ws = " \t\r\n";
  const std::size_t first = s.find_first_not_of(ws);
  if (first == std::string::npos) {
    s.clear();
    return;
  }
  // Cannot fail here, because a character outside the blank set was already found.
  const std::size_t last = s.find_last_not_of(ws);
  s = s.substr(first, last - first + 1);
}

Status WriteBrushIni(const std::string& path, const BrushPreset& preset, SaveFault* fault) {
  // Text mode: CR LF on Windows, like every other ini the user may open in an editor.
  switch (ReplaceFileContents(path, BrushIniText(preset), /*text=*/true, fault)) {
    case ReplaceResult::kOk: return kOk;
    case ReplaceResult::kCannotCreate: return kStatusInvalid;
    case ReplaceResult::kWriteFailed: return kStatusWriteFailed;
    case ReplaceResult::kMoveFailed: return kStatusBadFormat;
  }
  return kStatusBadFormat;
}

void ParseBrushIniText(const std::string& text, const std::string& stem, BrushPreset& preset) {
  // The reset comes before stem is copied, so stem must not refer to the name inside this same
  // preset.
  preset = BrushPreset{};
  preset.name = stem;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    // A last line without a newline ends at the text's end; pos then passes the size and the loop
    // stops.
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    TrimWhitespace(line);
    // Section lines are skipped unread, so keys apply whether or not "[brush]" comes before them.
    if (line.empty() || line[0] == ';' || line[0] == '[') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Only the first '=' splits the line: "name=a=b" gives the value "a=b".
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    TrimWhitespace(key);
    TrimWhitespace(value);
    // An empty value still goes through, so "radius=" sets the radius to 0 and "tip=" clears the
    // tip.
    if (key.empty()) continue;
    ApplyKey(preset, key, value);
  }
}

Status ParseBrushIni(const std::string& path, BrushPreset& preset) {
  std::FILE* f = OpenFileToRead(path);  // bytes as they stand: a CR before a line end is blank
  if (f == nullptr) return kStatusNotFound;
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before appending, so the text never grows past the limit; an oversized file returns
    // before parsing and leaves the preset as it was.
    if (text.size() + n > std::size_t(kMaxBrushIniBytes)) {
      std::fclose(f);
      return kStatusBadFormat;
    }
    text.append(buf, n);
  }
  std::fclose(f);
  ParseBrushIniText(text, FileStemOf(path), preset);
  return kOk;
}

}  // namespace velmo
