/*
 * Reads a whole file in one pass. ReadWholeFileInto opens and closes the file, ReadOpenFile checks
 * the size and fills the memory that a caller's callback provides, and ReadWholeFile supplies a
 * callback that grows a vector.
 */
#include "io/read_file.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "platform/file_ops.h"
#include "platform/read_only_file.h"

namespace velmo {

namespace {

ReadFileResult ReadOpenFile(std::FILE* f, std::uint64_t maxBytes, PlaceFileBytes place, void* context) {
  std::uint64_t size = 0;
  if (!FileSize(f, size)) return ReadFileResult::kReadFailed;
  // Checked before `place` is asked for anything: the size comes from the file, not from us.
  if (size > maxBytes || std::uint64_t(std::size_t(size)) != size) return ReadFileResult::kTooLarge;
  // Called for an empty file too, so the callback always learns the size. The zero test must
  // precede the null test, because an empty vector's data() may be null.
  std::uint8_t* to = place(context, std::size_t(size));
  if (size == 0) return ReadFileResult::kOk;
  if (to == nullptr) return ReadFileResult::kTooLarge;
  return std::fread(to, 1, std::size_t(size), f) == std::size_t(size) ? ReadFileResult::kOk
                                                                       : ReadFileResult::kReadFailed;
}

}  // namespace

ReadFileResult ReadWholeFileInto(const std::string& path, std::uint64_t maxBytes, PlaceFileBytes place,
                                 void* context) {
  std::FILE* f = OpenFileToRead(path);
  if (f == nullptr) return ReadFileResult::kCannotOpen;
  // ReadOpenFile has several early returns; keeping the open and close out here means each of them
  // still reaches fclose.
  const ReadFileResult result = ReadOpenFile(f, maxBytes, place, context);
  std::fclose(f);
  return result;
}

ReadFileResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // The lambda captures nothing, so it converts to the plain function pointer PlaceFileBytes; the
  // vector travels through `context`.
  const ReadFileResult result = ReadWholeFileInto(
      path, maxBytes,
      [](void* context, std::size_t size) -> std::uint8_t* {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        // Memory the system will not give is a file too large for this machine, not a crash.
        try {
          out->resize(size);
        } catch (const std::bad_alloc&) {
          return nullptr;
        } catch (const std::length_error&) {
          return nullptr;
        }
        return out->data();
      },
      &bytes);
  if (result != ReadFileResult::kOk) {
    // A short read leaves a full-sized buffer with partial contents, so both the bytes and their
    // capacity are dropped.
    bytes.clear();
    bytes.shrink_to_fit();
  }
  return result;
}

}  // namespace velmo
