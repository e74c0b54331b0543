#pragma once
// File operations whose safety differs between systems: a written file reaches the disk before
// it is put in place, and putting it in place replaces an existing file in one step.

#include <cstdint>
#include <cstdio>
#include <string>

namespace velmo {

// Flushes the stream's buffers and the operating system's cache for the file, then closes it.
// False when any step failed; the stream is closed in every case.
bool FlushAndClose(std::FILE* f);

// Moves `from` over `to`, replacing an existing file. False (with `to` untouched) on failure.
bool ReplaceFileWith(const std::string& from, const std::string& to);

// Opens a file for reading or writing with a UTF-8 path (fopen modes).
std::FILE* OpenFile(const std::string& path, const char* mode);

// Creates a file that must not exist yet and opens it for binary writing; null when anything is
// at the path already (a file, a folder, a link even if it points nowhere) or it cannot be made.
// Of two writers asking for one name, exactly one gets it.
std::FILE* CreateNewFile(const std::string& path);

// The size in bytes of an open file, in 64 bits on every system (a `long` is 32 bits on
// Windows). False when the system cannot tell.
bool FileSize(std::FILE* f, std::uint64_t& bytes);

}  // namespace velmo
