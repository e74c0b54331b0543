#include "io/replace_file.h"

#include "io/staged_file.h"

namespace velmo {

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes, bool text, SaveFault* fault) {
  WholeFileOptions options;
  options.text = text;
  const WriteOutcome out = WriteWholeFile(path, bytes, options);
  if (fault) *fault = out.fault;
  switch (out.status) {
    case kOk: return ReplaceResult::kOk;
    case kStatusWriteFailed: return ReplaceResult::kWriteFailed;
    case kStatusNotFound:
    case kStatusInvalid: return ReplaceResult::kCannotCreate;
    default: break;
  }
  // A refusal before anything was made (the open project) or a failed move into place.
  return out.fault == SaveFault::kOpenProject ? ReplaceResult::kCannotCreate : ReplaceResult::kMoveFailed;
}

}  // namespace velmo
