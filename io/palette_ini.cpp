/*
 * Turns lines of hexadecimal digits into packed opaque colours for the start-up palette.
 * LoadPaletteIni reads the file whole and hands its bytes to ParsePaletteIniText, which keeps the
 * lines ParseLine accepts, in file order and with repeats. If that yields nothing, the built-in
 * list is returned instead. StartupPaletteColours holds on to its first result, so later calls
 * read no file.
 */
#include "io/palette_ini.h"

#include "io/read_file.h"
#include "io/text_lines.h"
#include "platform/paths.h"

namespace velmo {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Text after the sixth digit is ignored, but a space or '#' in front of the digits makes the line
// fail. `rgba` is set only on success.
bool ParseLine(std::string_view line, std::uint32_t& rgba) {
  if (line.size() < 6) return false;
  std::uint32_t rgb = 0;
  for (int i = 0; i < 3; ++i) {
    const int hi = HexValue(line[std::size_t(2 * i)]);
    const int lo = HexValue(line[std::size_t(2 * i + 1)]);
    if (hi < 0 || lo < 0) return false;
    // The first pair lands in the low byte: "C33F36" gives 0x363FC3, and the alpha added below
    // makes it 0xFF363FC3.
    rgb |= std::uint32_t(hi * 16 + lo) << (8 * i);
  }
  rgba = rgb | 0xFF000000u;
  return true;
}

}  // namespace

std::vector<std::uint32_t> ParsePaletteIniText(std::string_view text) {
  std::vector<std::uint32_t> out;
  // A byte-order mark (as Notepad writes) would hide the first colour.
  for (std::string_view line : SplitTextLines(DropByteOrderMark(text))) {
    if (line.size() > kPaletteIniLineBytes - 1) line = line.substr(0, kPaletteIniLineBytes - 1);
    std::uint32_t rgba = 0;
    if (ParseLine(line, rgba)) out.push_back(rgba);
  }
  return out;
}

const std::vector<std::uint32_t>& BuiltInStartupColours() {
  static const std::vector<std::uint32_t> colours = [] {
    const std::uint32_t rgb[] = {0x12130F, 0x31332F, 0x8A8874, 0xC4C0AD, 0xFBFBF9, 0x7A2F22, 0xC33F36, 0xE2574C,
                                 0xE6B14F, 0xF2D98A, 0x2C4A2E, 0x3F8A49, 0x57B661, 0x8FD08F, 0xE3EEC9, 0x1D3A54,
                                 0x2C6FB0, 0x3D8FD6, 0x7DB7E8, 0xD6E8F7, 0x3A2A63, 0x5B41A8, 0x7A5BD6, 0xA98FE3};
    std::vector<std::uint32_t> list;
    for (std::uint32_t c : rgb) {
      // Written as RRGGBB; stored with red in the low byte.
      list.push_back(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16) | 0xFF000000u);
    }
    return list;
  }();
  return colours;
}

std::vector<std::uint32_t> LoadPaletteIni(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (ReadWholeFile(path, kPaletteIniMaxBytes, bytes) == ReadFileResult::kOk) {
    std::vector<std::uint32_t> colours =
        ParsePaletteIniText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!colours.empty()) return colours;
  }
  return BuiltInStartupColours();
}

const std::vector<std::uint32_t>& StartupPaletteColours() {
  // The static is initialised once even if threads race here; a later edit to the file shows only
  // after a restart.
  static const std::vector<std::uint32_t> colours = LoadPaletteIni(DataFilePath("palette.ini"));
  return colours;
}

}  // namespace velmo
