#include "io/staged_file.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {

StagedFile::~StagedFile() { Discard(); }

Status StagedFile::Create(const std::string& target, const std::string& extension) {
  Discard();
  fault_ = SaveFault::kNone;
  if (target.empty() || target.back() == '/' || target.back() == '\\') return kStatusInvalid;
  // A link stays a link: the file it leads to, link after link, is the one replaced, made anew
  // where it points when it is not there yet. A circle of links leads nowhere.
  std::string destination;
  errno = 0;
  if (!ResolveLinkChain(target, destination)) {
    fault_ = SaveFaultOfSystemError(errno, target);
    return kStatusNotFound;
  }
  TemporaryNaming naming;
  naming.keepExtension = true;
  naming.extension = extension;
  std::string made;
  errno = 0;
  std::FILE* f = CreateTemporaryBeside(destination, made, false, naming);
  if (!f) {
    fault_ = SaveFaultOfSystemError(errno, destination);
    return kStatusNotFound;
  }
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
  errno = 0;
  const bool ok = toDisk ? FlushAndClose(file_) : std::fclose(file_) == 0;
  if (!ok) {
    closeFailed_ = true;
    fault_ = SaveFaultOfSystemError(errno);
  }
  file_ = nullptr;
  return !closeFailed_;
}

Status StagedFile::Commit(bool toDisk) {
  if (path_.empty()) return kStatusInvalid;
  if (!Close(toDisk)) {
    Discard();
    return kStatusWriteFailed;
  }
  errno = 0;
  if (!PutTemporaryInPlace(path_, destination_)) {
    fault_ = SaveFaultOfSystemError(errno, destination_);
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

SaveFault StagedFile::FaultOfFailedWrite() {
  // Room for a few blocks of any file system: a disk with less than this left is full.
  constexpr std::size_t kRoomBytes = 64 * 1024;
  if (path_.empty()) return SaveFault::kNone;
  errno = 0;
  std::FILE* f = OpenFile(path_, "ab");
  if (!f) return fault_ = SaveFaultOfSystemError(errno, path_);
  static const std::vector<char> zeros(kRoomBytes, 0);
  errno = 0;
  const bool wrote = std::fwrite(zeros.data(), 1, zeros.size(), f) == zeros.size() && std::fflush(f) == 0;
  const int error = errno;
  const bool closed = std::fclose(f) == 0;
  const int closeError = errno;
  if (wrote && closed) return SaveFault::kNone;
  return fault_ = SaveFaultOfSystemError(wrote ? closeError : error);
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

Status WriteFileWhole(const std::string& target, const std::uint8_t* bytes, std::size_t size, SaveFault* fault) {
  if (fault) *fault = SaveFault::kNone;
  StagedFile staged;
  if (const Status s = staged.Create(target); s != kOk) {
    if (fault) *fault = staged.fault();
    return s == kStatusInvalid ? s : kStatusNotFound;
  }
  errno = 0;
  if (size != 0 && std::fwrite(bytes, 1, size, staged.file()) != size) {
    if (fault) *fault = SaveFaultOfSystemError(errno);
    staged.Discard();
    return kStatusWriteFailed;
  }
  const Status s = staged.Commit(false);
  if (fault && s != kOk) *fault = staged.fault();
  return s;
}

}  // namespace velmo
