#pragma once
// "palette.ini": the start-up colour list that fills an empty palette. Each line that begins
// with six hexadecimal digits ("RRGGBB", either case) is one opaque colour; every other line is
// skipped. Lines are judged by their first 31 bytes; the rest of an over-long line is discarded,
// never read as a line of its own. A missing file, or one that yields no colour, gives the 24
// built-in colours.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

inline constexpr std::size_t kPaletteIniLineBytes = 32;
inline constexpr std::uint64_t kPaletteIniMaxBytes = 1u << 20;  // larger files are not read

// Colours are RGBA with red in the low byte and alpha 255.
std::vector<std::uint32_t> ParsePaletteIniText(std::string_view text);
const std::vector<std::uint32_t>& BuiltInStartupColours();
// The file's colours, else the built-in list.
std::vector<std::uint32_t> LoadPaletteIni(const std::string& path);
// "palette.ini" in the data folder, read on the first call of the process.
const std::vector<std::uint32_t>& StartupPaletteColours();

}  // namespace velmo
