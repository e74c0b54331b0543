#include "io/png_sequence_exporter.h"

#include <cerrno>
#include <cstdio>

#include "io/png_io.h"
#include "io/run_writes.h"
#include "io/staged_file.h"
#include "io/temporary_sweep.h"
#include "io/write_target.h"
#include "platform/own_removal.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {

namespace {

// Whether `part` is a folder, or a link that leads to one.
bool IsFolderOnTheWay(const std::string& part) { return QueryPathTarget(part) == PathKind::kFolder; }

// Makes one folder of the way; a failure leaves errno naming what stands there instead.
bool MakeFolderOnTheWay(const std::string& part, std::vector<std::string>* made) {
  errno = 0;
  // Made anew, never taken over: only a folder this call made is the run's to take away again.
  if (MakeNewFolder(part)) {
    NoteFolderMadeByThisRun(part);
    if (made) made->push_back(part);
    return true;
  }
  const int error = errno;  // the looks below may change it
  if (IsFolderOnTheWay(part)) return true;  // a link to a folder: made already
  const PathKind kind = QueryPath(part);
  if (kind == PathKind::kMissing) {
    errno = error != 0 ? error : EIO;  // EIO: the system gave no reason
    return false;
  }
  std::string ignored;
  errno = kind == PathKind::kLink && !ResolveLinkChain(part, ignored) ? ELOOP : ENOTDIR;
  return false;
}

// "0001.png", "12345.png": the names AddPreparedFrame gives.
bool IsSequenceFrameName(const std::string& name) {
  constexpr std::size_t kExtBytes = 4;  // ".png"
  if (name.size() < 4 + kExtBytes || name.compare(name.size() - kExtBytes, kExtBytes, ".png") != 0) return false;
  for (std::size_t i = 0; i + kExtBytes < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

}  // namespace

bool MakeFolders(const std::string& path, std::vector<std::string>* made) {
  if (path.empty()) return false;
  if (IsFolderOnTheWay(path)) return true;
  // Every prefix that ends before a separator is a parent; both separators count on Windows.
  for (std::size_t i = 1; i < path.size(); ++i) {
    const char c = path[i];
    if (c != '/' && c != '\\') continue;
    const std::string parent = path.substr(0, i);
    if (parent.back() == ':' || IsFolderOnTheWay(parent)) continue;  // "C:" needs no making
    if (!MakeFolderOnTheWay(parent, made)) return false;
  }
  return MakeFolderOnTheWay(path, made);
}

Status PngSequenceExporter::Begin(const std::string& folder, std::int32_t width, std::int32_t height, double) {
  if (folder.empty() || width < 1 || height < 1) return kStatusInvalid;
  fault_ = SaveFault::kNone;
  made_.clear();
  // What the export dialog warned of (LookAtTarget): a file, a device or the open project where
  // the folder goes is refused before any folder is made.
  if (const TargetLook look = LookAtTargetKind(folder, TargetShape::kFolderOfFiles); !look.Writable()) {
    fault_ = look.fault;
    return kStatusNotFound;
  }
  errno = 0;
  const bool madeAll = MakeFolders(folder, &made_);
  const int error = errno;
  madeIds_.assign(made_.size(), FileIdentity{});
  for (std::size_t i = 0; i < made_.size(); ++i) static_cast<void>(QueryEntryIdentity(made_[i], madeIds_[i]));  // none known: that folder stays
  if (!madeAll) {
    fault_ = SaveFaultOfSystemError(error, folder);
    RemoveFoldersMadeIfEmpty();
    return kStatusNotFound;
  }
  // The frames are written without a sweep each (one would read the folder per frame): what an
  // export stopped midway left among them goes once, here.
  static_cast<void>(SweepDeadTemporariesIn(folder, IsSequenceFrameName));  // a count: each removal is logged
  folder_ = folder;
  width_ = width;
  height_ = height;
  framesWritten_ = 0;
  return kOk;
}

Status PngSequenceExporter::AddFrame(const Image& frame) {
  std::vector<std::uint8_t> png;
  if (const Status s = PrepareFrame(frame, png); s != kOk) return s;
  return AddPreparedFrame(frame, png);
}

Status PngSequenceExporter::PrepareFrame(const Image& frame, std::vector<std::uint8_t>& png) const {
  if (folder_.empty()) return kStatusInvalid;
  if (frame.width != width_ || frame.height != height_) return kStatusSizeMismatch;
  // The driver encodes a frame per core already: a second core per encode would oversubscribe.
  return EncodePng(frame, png, PngEncodeCores::kOne);
}

Status PngSequenceExporter::AddPreparedFrame(const Image&, const std::vector<std::uint8_t>& png) {
  if (folder_.empty()) return kStatusInvalid;
  char name[32];
  std::snprintf(name, sizeof name, "%04d.png", int(framesWritten_) + 1);
  // Each frame replaces an earlier one of its number only once whole: a failed write leaves it.
  const std::string path = folder_ + PathSeparator() + name;
  const Status status = WriteFileWhole(path, png.data(), png.size(), &fault_);
  if (status == kOk) ++framesWritten_;
  else std::fprintf(stderr, "[png_io] write failed: %s\n", path.c_str());
  return status;
}

Status PngSequenceExporter::Finish() {
  if (framesWritten_ == 0) RemoveFoldersMadeIfEmpty();
  folder_.clear();
  made_.clear();
  return kOk;
}

void PngSequenceExporter::Abort() {
  // A failed or cancelled export that wrote nothing leaves no new, empty folder behind.
  if (framesWritten_ == 0) RemoveFoldersMadeIfEmpty();
  folder_.clear();
  made_.clear();
}

void PngSequenceExporter::RemoveFoldersMadeIfEmpty() {
  // Innermost first; only the very folder Begin made, and only while it is empty.
  for (std::size_t i = made_.size(); i-- > 0;) {
    const FileIdentity made = i < madeIds_.size() ? madeIds_[i] : FileIdentity{};
    if (made.device == 0 && made.node == 0) break;
    // Something of someone's in it, or another folder at its name: it stays, and so do its parents.
    if (RemoveFolderIfStill(made_[i], made) != OwnRemoval::kRemoved) break;
  }
  made_.clear();
  madeIds_.clear();
}

}  // namespace velmo
