// dock.ini: the interface settings, read once and rewritten whole by every setter.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/write_failure.h"
#include "io/replace_file.h"
#include "platform/paths.h"
#include "ui/dock_settings.h"
#include "ui/line_reader.h"

namespace velmo {
namespace {

constexpr std::size_t kDockLineBytes = 128;  // a longer line keeps its first 127 characters
// Upper limit for brushbox and palbox; a larger number in the file is ignored, not clamped.
constexpr float kDockSizeMax = 2000.0f;

struct CardRow {
  const char* id;
  const char* title;
};
// Rows are indexed by card number, so their sequence must match the card constants. The id is what
// dock.ini stores: after a rename, an order line with the old id is refused whole, and the folded,
// side and shown lines after it are skipped too.
constexpr CardRow kCards[kDockCardCount] = {{"color", "Color"},   {"palette", "Palette"}, {"values", "Values"},
                                            {"tools", "Tools"},   {"brush", "Brush"},     {"scenes", "Scenes"},
                                            {"camera", "Camera"}};

std::string& PathOverride() {
  static std::string path;
  return path;
}

// Values split at ",", carriage return and line feed.
std::vector<std::string> Values(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ',' || c == '\r' || c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // Empty values between commas stay, so later ones keep their position; only trailing ones are
  // dropped. "1,,0," gives "1", "" and "0", and empty text gives an empty list.
  out.push_back(cur);
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// The whole string must be a number, so "12x" fails. `out` is overwritten even then, which is why
// callers parse into a temporary before touching a setting.
bool ParseInt(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return end != nullptr && *end == '\0';
}

bool StartsWith(std::string_view line, std::string_view prefix, std::string_view& rest) {
  if (line.substr(0, prefix.size()) != prefix) return false;
  rest = line.substr(prefix.size());
  return true;
}

// Collects the line in a local list and writes the settings only after all the checks, so a
// refused line leaves the present tool order whole. Values past kToolOrderCount are ignored.
void ParseToolOrder(const std::vector<std::string>& values, DockSettings& s) {
  std::vector<std::int32_t> list;
  for (std::size_t i = 0; i < values.size() && i < std::size_t(kToolOrderCount); ++i) {
    long v = 0;
    if (!ParseInt(values[i], v) || !(v == -1 || (v >= 3 && v <= 12))) return;
    list.push_back(std::int32_t(v));
  }
  std::int32_t separators = 0;
  for (std::int32_t v : list) separators += v == -1;
  // Older files had fewer tools: complete them as they were written.
  if (list.size() == 10 && separators == 0) list.push_back(-1);
  else if (list.size() == 10 && separators == 1) list.push_back(12);
  else if (list.size() == 9 && separators == 1) { list.push_back(11); list.push_back(12); }
  // Counted again because the completion may just have added the separator.
  separators = 0;
  for (std::int32_t v : list) separators += v == -1;
  if (list.size() != std::size_t(kToolOrderCount) || separators != 1) return;
  // This also refuses a completed list that already held the added tool, such as ten values with
  // one separator and 12 among them.
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      if (list[i] == list[j]) return;
  for (std::size_t i = 0; i < list.size(); ++i) s.toolOrder[i] = list[i];
}

}  // namespace

const char* CardId(std::int32_t card) { return card >= 0 && card < kDockCardCount ? kCards[card].id : ""; }
const char* CardTitle(std::int32_t card) { return card >= 0 && card < kDockCardCount ? kCards[card].title : ""; }

std::int32_t FindCard(std::string_view id) {
  for (std::int32_t i = 0; i < kDockCardCount; ++i)
    if (id == kCards[i].id) return i;
  return -1;
}

// Applies the lines in file order on top of what `s` already holds, so a missing or refused line
// keeps the present value. An accepted order line must come before folded, side and shown, whose
// values go by position in that order.
void ParseDockIni(std::string_view text, DockSettings& s) {
  bool orderAccepted = false;
  for (std::string_view line : SplitIniLines(text, kDockLineBytes)) {
    std::string_view rest;
    if (StartsWith(line, "order=", rest)) {
      const std::vector<std::string> ids = Values(rest);
      std::array<bool, kDockCardCount> named{};
      std::vector<std::int32_t> order;
      bool ok = true;
      for (std::size_t i = 0; i < ids.size() && i < std::size_t(kDockCardCount) && ok; ++i) {
        const std::int32_t card = FindCard(ids[i]);
        ok = card >= 0 && !named[std::size_t(card)];
        if (ok) {
          named[std::size_t(card)] = true;
          order.push_back(card);
        }
      }
      // A later order line that fails also turns off the per-card lines that follow it, while the
      // order accepted earlier stays.
      orderAccepted = ok;
      if (!ok) continue;
      // Cards the line does not name follow in card number order, so the order still holds each
      // card once: "tools,color" becomes tools, color, palette, values, brush, scenes, camera.
      for (std::int32_t c = 0; c < kDockCardCount; ++c)
        if (!named[std::size_t(c)]) order.push_back(c);
      for (std::size_t i = 0; i < order.size(); ++i) s.order[i] = order[i];
    } else if (StartsWith(line, "folded=", rest) || StartsWith(line, "side=", rest) ||
               StartsWith(line, "shown=", rest)) {
      if (!orderAccepted) continue;
      const std::vector<std::string> v = Values(rest);
      for (std::size_t i = 0; i < v.size() && i < std::size_t(kDockCardCount); ++i) {
        // The position leads to a card through the order: if that starts with tools, color, then
        // "folded=1,0" folds tools and unfolds color.
        const std::size_t card = std::size_t(s.order[i]);
        if (line[0] == 'f') s.folded[card] = v[i] == "1";
        else if (line[0] == 's' && line[1] == 'i') s.side[card] = v[i] == "R" ? kSideRight : kSideLeft;
        else s.shown[card] = v[i] == "1";
      }
    } else if (StartsWith(line, "collapsed=", rest)) {
      const std::vector<std::string> v = Values(rest);
      for (std::size_t i = 0; i < v.size() && i < 2; ++i) s.collapsed[i] = v[i] == "1";
    } else if (StartsWith(line, "timeline=", rest) || StartsWith(line, "brushbox=", rest) ||
               StartsWith(line, "palbox=", rest)) {
      const std::vector<std::string> v = Values(rest);
      long n = 0;
      if (v.empty() || !ParseInt(v[0], n)) continue;
      if (line[0] == 't') {
        // Out of range is ignored rather than clamped: 164 leaves the current height.
        if (n >= 165 && n <= 2000) s.timelineHeight = float(n);
      } else if (n > 0 && n <= long(kDockSizeMax)) {
        (line[0] == 'b' ? s.brushBox : s.palBox) = float(n);
      }
    } else if (StartsWith(line, "onion=", rest)) {
      const std::vector<std::string> v = Values(rest);
      // Starting from the current values lets a missing or unreadable field keep its own. Strength
      // is a percentage in the file; the added half rounds it, so 0.35 becomes 35 even if the
      // float lies slightly below. Results are then clamped, so a strength of 3 is taken as 5 and
      // stored as 0.05.
      long n[4] = {s.onionBehind, s.onionAhead, long(s.onionStrength * 100.0f + 0.5f), s.onionAllLayers};
      for (std::size_t i = 0; i < v.size() && i < 4; ++i) {
        long parsed = 0;
        if (ParseInt(v[i], parsed)) n[i] = parsed;
      }
      s.onionBehind = std::int32_t(n[0] < 0 ? 0 : n[0] > 3 ? 3 : n[0]);
      s.onionAhead = std::int32_t(n[1] < 0 ? 0 : n[1] > 3 ? 3 : n[1]);
      s.onionStrength = float(n[2] < 5 ? 5 : n[2] > 100 ? 100 : n[2]) / 100.0f;
      s.onionAllLayers = n[3] != 0;
    } else if (StartsWith(line, "toolorder=", rest)) {
      ParseToolOrder(Values(rest), s);
    } else if (StartsWith(line, "sheetframe=", rest)) {
      const std::vector<std::string> v = Values(rest);
      long n[5] = {s.sheetFrameKind, 0, 0, 0, 0};
      // Colors are 0 to 1 in memory and 0 to 255 in the file: 0.5 becomes 128, which reads back as
      // about 0.502. In "sheetframe=1,300" the 300 is clamped to 255, and the three channels not
      // given keep their values, rounded to the nearest 255th.
      for (std::size_t c = 0; c < 4; ++c) n[c + 1] = long(s.sheetFrameColor[c] * 255.0f + 0.5f);
      for (std::size_t i = 0; i < v.size() && i < 5; ++i) {
        long parsed = 0;
        if (ParseInt(v[i], parsed)) n[i] = parsed;
      }
      s.sheetFrameKind = std::int32_t(n[0] < 0 ? 0 : n[0] > 3 ? 3 : n[0]);
      for (std::size_t c = 0; c < 4; ++c)
        s.sheetFrameColor[c] = float(n[c + 1] < 0 ? 0 : n[c + 1] > 255 ? 255 : n[c + 1]) / 255.0f;
    } else {
      struct Flag {
        const char* prefix;
        bool DockSettings::*field;
      };
      // Each prefix includes the equals sign, so "sheet=" cannot match a sheetframe line. Only the
      // first character of the value counts, and anything but 1, or nothing at all, turns the flag
      // off.
      static constexpr Flag kFlags[] = {{"dim=", &DockSettings::dim},           {"sheet=", &DockSettings::sheet},
                                        {"scrubaudio=", &DockSettings::scrubAudio},
                                        {"camframe=", &DockSettings::cameraFrame},
                                        {"tlfold=", &DockSettings::timelineFolded},
                                        {"lock=", &DockSettings::transportLock},
                                        {"colorhsv=", &DockSettings::colorHsv}};
      for (const Flag& f : kFlags)
        if (StartsWith(line, f.prefix, rest)) s.*f.field = !rest.empty() && rest[0] == '1';
    }
  }
}

// Writes the order line first because ParseDockIni needs it before the per-card lines. `join`
// walks that same order for all four lines, which keeps their values matched by position.
std::string FormatDockIni(const DockSettings& s) {
  std::string out = "[dock]\norder=";
  auto join = [&](auto value) {
    for (std::int32_t i = 0; i < kDockCardCount; ++i) {
      if (i > 0) out += ",";
      out += value(s.order[std::size_t(i)]);
    }
  };
  join([&](std::int32_t c) { return std::string(CardId(c)); });
  out += "\nfolded=";
  join([&](std::int32_t c) { return std::string(s.folded[std::size_t(c)] ? "1" : "0"); });
  out += "\nside=";
  join([&](std::int32_t c) { return std::string(s.side[std::size_t(c)] == kSideRight ? "R" : "L"); });
  out += "\nshown=";
  join([&](std::int32_t c) { return std::string(s.shown[std::size_t(c)] ? "1" : "0"); });
  char text[512];
  // The 21 integers take at most 11 characters each and the fixed text under 150, so 512 bytes
  // hold it all; a cut would lose the toolorder key at the end. The three sizes drop their
  // fraction, so 240.7 is written as 240, while colors and strength are rounded.
  std::snprintf(text, sizeof text,
                "\ncollapsed=%d,%d\ntimeline=%d\ndim=%d\ntlfold=%d\nlock=%d\ncolorhsv=%d\nsheet=%d\nscrubaudio=%d\n"
                "camframe=%d\nbrushbox=%d\npalbox=%d\nsheetframe=%d,%d,%d,%d,%d\nonion=%d,%d,%d,%d\ntoolorder=",
                int(s.collapsed[0]), int(s.collapsed[1]), int(s.timelineHeight), int(s.dim), int(s.timelineFolded),
                int(s.transportLock), int(s.colorHsv), int(s.sheet), int(s.scrubAudio), int(s.cameraFrame),
                int(s.brushBox), int(s.palBox), int(s.sheetFrameKind), int(s.sheetFrameColor[0] * 255.0f + 0.5f),
                int(s.sheetFrameColor[1] * 255.0f + 0.5f), int(s.sheetFrameColor[2] * 255.0f + 0.5f),
                int(s.sheetFrameColor[3] * 255.0f + 0.5f), int(s.onionBehind), int(s.onionAhead),
                int(s.onionStrength * 100.0f + 0.5f), int(s.onionAllLayers));
  out += text;
  for (std::int32_t i = 0; i < kToolOrderCount; ++i) {
    if (i > 0) out += ",";
    out += std::to_string(s.toolOrder[std::size_t(i)]);
  }
  out += "\n";
  return out;
}

std::string DockIniPath() { return PathOverride().empty() ? SettingsFilePath("dock.ini") : PathOverride(); }
void SetDockIniPathForTest(const std::string& path) { PathOverride() = path; }

// Parses over the live settings, so a key the file lacks keeps the value it has at the time of the
// call.
void LoadDockIni() {
  std::string text;
  if (!ReadSettingsFile(DockIniPath().c_str(), text)) return;  // a missing file keeps the defaults
  ParseDockIni(text, Dock());
}

// Writes the live settings, so a caller changes Dock() first and then saves. A failure does not
// undo the change in memory; it posts a notice and returns false.
bool SaveDockIni() {
  const std::string path = DockIniPath();
  SaveFault fault = SaveFault::kNone;
  if (ReplaceFileContents(path, FormatDockIni(Dock()), false, &fault) == ReplaceResult::kOk) return true;
  PostWriteFailure(WriteFailureText("save the layout of the cards to", path, fault,
                                    "It applies until Velmo quits; the earlier file, if any, is kept as it was."),
                   "Layout");
  return false;
}

}  // namespace velmo
