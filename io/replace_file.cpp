#include "io/replace_file.h"

#include <cstdio>

#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes, bool text) {
  const std::string temp = path + ".saving";
  // Opening a FIFO or a device left under the temporary's name would write into it, or wait.
  const PathKind tempKind = QueryPath(temp);
  if (tempKind != PathKind::kMissing && tempKind != PathKind::kFile) return ReplaceResult::kCannotCreate;
  std::FILE* f = OpenFile(temp, text ? "w" : "wb");
  if (!f) return ReplaceResult::kCannotCreate;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = FlushAndClose(f);
  if (!written || !closed) {
    RemoveFile(temp);
    return ReplaceResult::kWriteFailed;
  }
  if (!ReplaceFileWith(temp, path)) {
    RemoveFile(temp);
    return ReplaceResult::kMoveFailed;
  }
  return ReplaceResult::kOk;
}

}  // namespace velmo
