#include "io/staged_file.h"

#include <cerrno>
#include <utility>

#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {

StagedFile::~StagedFile() { Discard(); }

Status StagedFile::Create(const std::string& target, const std::string& extension) {
  Discard();
  if (target.empty() || target.back() == '/' || target.back() == '\\') return kStatusInvalid;
  // A link stays a link: the file it leads to, link after link, is the one replaced, made anew
  // where it points when it is not there yet. A circle of links leads nowhere.
  std::string destination;
  if (!ResolveLinkChain(target, destination)) return kStatusNotFound;
  TemporaryNaming naming;
  naming.keepExtension = true;
  naming.extension = extension;
  std::string made;
  std::FILE* f = CreateTemporaryBeside(destination, made, false, naming);
  if (!f) return kStatusNotFound;
  file_ = f;
  closeFailed_ = false;
  path_ = std::move(made);
  destination_ = std::move(destination);
  extension_ = extension;
  return kOk;
}

bool StagedFile::CloseFile() { return Close(true); }

bool StagedFile::Close(bool toDisk) {
  if (!file_) return !closeFailed_;
  const bool ok = toDisk ? FlushAndClose(file_) : std::fclose(file_) == 0;
  if (!ok) closeFailed_ = true;
  file_ = nullptr;
  return !closeFailed_;
}

Status StagedFile::Commit(bool toDisk) {
  if (path_.empty()) return kStatusInvalid;
  if (!Close(toDisk)) {
    Discard();
    return kStatusWriteFailed;
  }
  if (!PutTemporaryInPlace(path_, destination_)) {
    Discard();
    return kStatusBadFormat;
  }
  // What a killed export of this file left behind goes now; a running one's is held and stays.
  // A file one of thousands (a numbered frame) skips it: each sweep reads the whole folder.
  if (toDisk) static_cast<void>(RemoveStaleTemporariesBeside(destination_, extension_));
  path_.clear();
  destination_.clear();
  extension_.clear();
  return kOk;
}

void StagedFile::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  closeFailed_ = false;
  if (!path_.empty()) DiscardTemporary(path_);
  path_.clear();
  destination_.clear();
  extension_.clear();
}

std::string StagedFile::Release() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  closeFailed_ = false;
  std::string kept = std::move(path_);
  if (!kept.empty()) LetGoOfTemporary(kept);
  path_.clear();
  destination_.clear();
  extension_.clear();
  return kept;
}

Status WriteFileWhole(const std::string& target, const std::uint8_t* bytes, std::size_t size) {
  StagedFile staged;
  if (const Status s = staged.Create(target); s != kOk) return s == kStatusInvalid ? s : kStatusNotFound;
  if (size != 0 && std::fwrite(bytes, 1, size, staged.file()) != size) {
    staged.Discard();
    return kStatusWriteFailed;
  }
  return staged.Commit(false);
}

}  // namespace velmo
