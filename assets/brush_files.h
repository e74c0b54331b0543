#pragma once
// File names and whole-file reads and writes of the brush library's folders. Paths are UTF-8
// strings everywhere in the program; these helpers convert at the std::filesystem boundary so
// that non-ASCII folder names survive on Windows too.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "io/save_fault.h"

namespace velmo {

// Longest file read whole by the library (preset files, tip and paper images of a pack).
inline constexpr std::uintmax_t kMaxBrushFileBytes = 64u << 20;

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// A preset or raster name turned into a portable file name: letters, digits, space, '(', ')',
// '-' and '_' stay, every other byte becomes '_'; trimmed, at most 100 bytes, "Brush" when
// nothing is left, and a Windows device name (CON, NUL, COM1...) gets a trailing '_'.
std::string SafeFileName(const std::string& name);

// The order prefix of a file stem: its leading digits and the spaces after them ("010 ").
std::string OrderPrefix(const std::string& stem);
// The stem without its order prefix; the whole stem when nothing else would remain.
std::string StemWithoutOrderPrefix(const std::string& stem);
// "%03d " of index * 10 + 10: the prefix that puts a preset file at that index.
std::string OrderPrefixFor(int index);

// stem + ext, or "stem 2" + ext, "stem 3" + ext...: the first file name that no entry of
// `folder` and no file name of `owned` uses, compared without regard to ASCII case (Windows and
// macOS fold case, so "a.ini" there would replace "A.ini"). The entry named exactly like
// `self` (a file about to be replaced by its own owner) does not count. Empty when the folder
// cannot be listed.
std::string FreeFileName(const std::filesystem::path& folder, const std::string& stem,
                         const std::string& ext, const std::vector<std::string>& owned = {},
                         const std::filesystem::path& self = {});

// True when the folder holds an entry whose name equals `name` without regard to ASCII case,
// or when the folder cannot be listed (so that nothing is written over an unknown file).
bool FileNameTaken(const std::filesystem::path& folder, const std::string& name);

// Reads a whole file without newline translation; false when it cannot be opened or read, or
// is larger than `limit` bytes.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes,
                   std::uintmax_t limit = kMaxBrushFileBytes);
// Writes the bytes as the whole new file, through the writer; false when it cannot be created, a
// write comes up short or closing fails, with `fault`, when given, saying why.
[[nodiscard]] bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, SaveFault* fault = nullptr);

}  // namespace velmo
