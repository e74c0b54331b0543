#include "io/read_file.h"

#include <cstdio>

#include "platform/file_ops.h"

namespace velmo {

ReadFileResult ReadWholeFileInto(const std::string& path, std::uint64_t maxBytes, PlaceFileBytes place,
                                 void* context) {
  std::FILE* f = OpenFile(path, "rb");
  if (f == nullptr) return ReadFileResult::kCannotOpen;
  std::uint64_t size = 0;
  ReadFileResult result = ReadFileResult::kOk;
  std::uint8_t* to = nullptr;
  if (!FileSize(f, size)) result = ReadFileResult::kReadFailed;
  else if (size > maxBytes || std::uint64_t(std::size_t(size)) != size) result = ReadFileResult::kTooLarge;
  else if ((to = place(context, std::size_t(size))) == nullptr && size > 0) result = ReadFileResult::kTooLarge;
  else if (size > 0 && std::fread(to, 1, std::size_t(size), f) != std::size_t(size)) result = ReadFileResult::kReadFailed;
  std::fclose(f);
  return result;
}

ReadFileResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const ReadFileResult result = ReadWholeFileInto(
      path, maxBytes,
      [](void* context, std::size_t size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->resize(size);
        return out->data();
      },
      &bytes);
  if (result != ReadFileResult::kOk) {
    bytes.clear();
    bytes.shrink_to_fit();
  }
  return result;
}

}  // namespace velmo
