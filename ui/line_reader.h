#pragma once
// Reading the small settings files of the interface (keys.ini, dock.ini): the whole file at
// once, then line by line with a fixed line capacity. An over-long line keeps its first
// capacity - 1 characters and its rest is discarded, never read as a line of its own.

#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Settings files are tiny; anything past this is not one of ours and is not read at all.
inline constexpr std::size_t kSettingsFileMaxBytes = 1u << 20;

// False when the file does not open or is larger than kSettingsFileMaxBytes; `out` is then empty.
bool ReadSettingsFile(const char* path, std::string& out);

// Lines split at "\n" (the "\n" is not part of a line; a "\r" before it stays), each cut to
// `lineBytes` - 1 characters.
std::vector<std::string_view> SplitIniLines(std::string_view text, std::size_t lineBytes);

}  // namespace velmo
