#include "io/replace_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes, bool text, SaveFault* fault) {
  SaveFault ignored = SaveFault::kNone;
  SaveFault& why = fault ? *fault : ignored;
  why = SaveFault::kNone;
  std::string target;
  if (!ResolveLinkChain(path, target)) {
    why = SaveFaultOfSystemError(errno, path);
    return ReplaceResult::kCannotCreate;
  }
  std::string temp;
  std::FILE* f = CreateTemporaryBeside(target, temp, text);
  if (!f) {
    why = SaveFaultOfSystemError(errno, target);
    return ReplaceResult::kCannotCreate;
  }
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int writeError = errno;
  const bool closed = FlushAndClose(f);
  if (!written || !closed) {
    // The first failure is the cause: a close after a short write only repeats it.
    why = SaveFaultOfSystemError(written ? errno : writeError);
    DiscardTemporary(temp);
    return ReplaceResult::kWriteFailed;
  }
  if (!PutTemporaryInPlace(temp, target)) {
    why = SaveFaultOfSystemError(errno, target);
    DiscardTemporary(temp);
    return ReplaceResult::kMoveFailed;
  }
  // What a killed writer of this file left behind goes now; a running one's is held and stays.
  static_cast<void>(RemoveStaleTemporariesBeside(target));
  return ReplaceResult::kOk;
}

}  // namespace velmo
