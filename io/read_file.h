#pragma once
// Whole-file reads for the file readers. The size is taken from the open file in 64 bits and
// checked against the caller's cap before any memory is taken, so a huge or lying file costs
// nothing; each caller turns the result into its own status and message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmo {

enum class ReadFileResult {
  kOk,
  kCannotOpen,  // missing, unreadable, or a path the system refuses
  kTooLarge,    // above the cap, or the memory for it cannot be had
  kReadFailed,  // size unknown, or fewer bytes came than the file holds
};

// Reads the file at a UTF-8 path into `bytes`, which is empty unless the result is kOk. Files of
// more than `maxBytes` bytes are refused; an empty file reads as kOk with no bytes.
ReadFileResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes);

// For readers that hold the bytes in memory of their own: `place` is called once with the size
// (at most `maxBytes`) and returns where the bytes go, or nullptr when it cannot hold them.
using PlaceFileBytes = std::uint8_t* (*)(void* context, std::size_t size);
ReadFileResult ReadWholeFileInto(const std::string& path, std::uint64_t maxBytes, PlaceFileBytes place,
                                 void* context);

}  // namespace velmo
