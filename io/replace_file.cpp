#include "io/replace_file.h"

#include <cstdio>

#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes, bool text) {
  std::string target;
  if (!ResolveLinkChain(path, target)) return ReplaceResult::kCannotCreate;
  std::string temp;
  std::FILE* f = CreateTemporaryBeside(target, temp, text);
  if (!f) return ReplaceResult::kCannotCreate;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = FlushAndClose(f);
  if (!written || !closed) {
    DiscardTemporary(temp);
    return ReplaceResult::kWriteFailed;
  }
  if (!PutTemporaryInPlace(temp, target)) {
    DiscardTemporary(temp);
    return ReplaceResult::kMoveFailed;
  }
  // What a killed writer of this file left behind goes now; a running one's is held and stays.
  static_cast<void>(RemoveStaleTemporariesBeside(target));
  return ReplaceResult::kOk;
}

}  // namespace velmo
