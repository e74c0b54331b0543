#include "io/project_io.h"

// Sections: [Helpers], [Migrate] MigrateFolderProject, [Save] SaveProject, [Load] LoadProject.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "io/byte_order.h"
#include "io/cel_entry_cache.h"
#include "io/cel_payloads.h"
#include "io/checked_archive_writer.h"
#include "io/json.h"
#include "io/ordered_pipeline.h"
#include "io/path_form.h"
#include "io/png_io.h"
#include "io/project_cel_entries.h"
#include "io/project_json.h"
#include "io/scratch_pool.h"
#include "io/project_source.h"
#include "io/wav_io.h"
#include "io/write_target.h"
#include "platform/file_lock.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

// ---- [Helpers] ----

void SetTotal(JobProgress* progress, std::int32_t total) {
  if (!progress) return;
  progress->total.exchange(total);
  progress->done.exchange(0);
}

void SetDone(JobProgress* progress, std::int32_t done) {
  if (progress) progress->done.exchange(done);
}

// Encoded items waiting for their turn in the archive are bounded by this many per helper.
constexpr std::int32_t kWindowPerThread = 2;

// Width and height from a PNG's IHDR chunk, so a raster of the wrong size is refused before a
// single pixel is decoded. False when the bytes do not start like a PNG.
bool PngSize(const std::vector<std::uint8_t>& png, std::uint32_t& w, std::uint32_t& h) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || !std::equal(kSignature, kSignature + 8, png.begin())) return false;
  if (png[12] != 'I' || png[13] != 'H' || png[14] != 'D' || png[15] != 'R') return false;
  w = GetBe32(png.data() + 16);
  h = GetBe32(png.data() + 20);
  return true;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

// ---- [Migrate] ----

bool MigrateFolderProject(const std::string& given, std::string* movedTo) {
  std::string path = given;  // "film.velmo/" names the folder itself
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  if (movedTo) movedTo->clear();
  if (QueryPath(path) != PathKind::kFolder) return true;  // nothing there, a file, or a link
  // Only a project folder goes: any other folder (a user's Documents) stays where it is.
  if (QueryPath(path + "/project.json") != PathKind::kFile) return false;
  std::string target = path + ".folder";
  for (int n = 1; QueryPath(target) != PathKind::kMissing; ++n) {
    if (n >= 1000) return false;
    target = path + ".folder-" + std::to_string(n);
  }
  if (!RenamePath(path, target)) return false;
  std::fprintf(stderr, "[project_io] %s was a folder project; moved it to %s\n", path.c_str(), target.c_str());
  if (movedTo) *movedTo = target;
  return true;
}

// ---- [Save] ----

namespace {

// The reader takes only cels whose raster is the canvas's size and whose swatch ids fit inside
// it; a film holding any other would be written as a project that cannot be opened again. The
// first such cel is named on stderr; false when there is none.
bool RefuseMisfitCel(const Document& doc, const std::string& path) {
  for (const auto& cel : doc.cels) {
    if (!cel) continue;
    const Image& r = cel->raster;
    const SwatchIndexPlane& ids = cel->indexPlane;
    const char* what = nullptr;
    std::int32_t w = 0, h = 0;
    if (r.width != doc.width || r.height != doc.height) {
      what = "image";
      w = r.width;
      h = r.height;
    } else if (CelHasIndexEntry(*cel) && (ids.width > doc.width || ids.height > doc.height)) {
      what = "index plane";
      w = ids.width;
      h = ids.height;
    }
    if (!what) continue;
    std::fprintf(stderr, "[project_io] not saving %s: cel \"%s\" (id %u) %s is %dx%d, not the canvas's %dx%d\n",
                 path.c_str(), cel->name.c_str(), unsigned(cel->id), what, int(w), int(h), int(doc.width),
                 int(doc.height));
    return true;
  }
  return false;
}

// A failed write of the archive: the system's reason when it gave one; an archive limit when
// the writer refused the entry itself.
SaveFault WriteFault(const CheckedArchiveWriter& zip, Status status) {
  if (zip.Fault() == SaveFault::kNotReadBack) return SaveFault::kNotReadBack;
  if (status == kStatusWriteFailed) {
    const SaveFault fault = zip.Fault();
    return fault != SaveFault::kNone ? fault : SaveFaultOfSystemError(zip.SystemError());
  }
  return status == kStatusBadFormat ? SaveFault::kTooLarge : SaveFault::kOther;
}

// A whole film read or written: the cores' scratch rows go back to the system (io/scratch_pool.h).
struct ScratchRelease {
  ScratchRelease() = default;
  ScratchRelease(const ScratchRelease&) = delete;
  ScratchRelease& operator=(const ScratchRelease&) = delete;
  ~ScratchRelease() { ReleasePooledScratch(); }
};

Status Abandon(CheckedArchiveWriter& zip, Status status, SaveFault* fault) {
  if (fault && status != kStatusCancelled) *fault = WriteFault(zip, status);
  zip.Close();  // its temporary goes; the target is untouched
  return status;
}

// The finished archive over the target: a project folder standing there is moved aside first,
// and moved back when the archive cannot follow. On failure the temporary is discarded.
Status PutInPlace(CheckedArchiveWriter& zip, const std::string& target, const std::string& path, bool folderProject,
                  SaveFault* fault) {
  std::string aside;
  if (folderProject && !MigrateFolderProject(target, &aside)) {
    std::fprintf(stderr, "[project_io] %s is a folder and won't move aside\n", path.c_str());
    if (fault) *fault = SaveFault::kFolderInTheWay;
    zip.Close();
    return kStatusBadFormat;
  }
  const std::string temp = zip.TemporaryPath();
  errno = 0;
  if (zip.PutInPlace() == kOk) return kOk;
  const int error = errno;
  // The folder goes back where it was: the notice tells the user the earlier copy is untouched.
  if (!aside.empty() && !RenamePath(aside, target))
    std::fprintf(stderr, "[project_io] could not move %s back to %s\n", aside.c_str(), target.c_str());
  if (fault) {
    if (QueryPath(target) == PathKind::kFolder && aside.empty())
      *fault = SaveFault::kFolderInTheWay;
    else if (QueryPath(temp) == PathKind::kMissing)
      *fault = SaveFault::kOther;  // the finished archive was taken away before it could move
    else
      *fault = SaveFaultOfSystemError(error, target);
  }
  zip.Close();
  std::fprintf(stderr, "[project_io] could not put %s in place\n", path.c_str());
  return kStatusBadFormat;
}

}  // namespace

Status SaveProject(const Document& doc, const std::string& path, JobProgress* progress, SaveFault* fault,
                   const SaveCheck* check, FileLock* keepLocked, DeflateEffort effort, CelEntryCache* reuse) {
  const ScratchRelease scratch;
  if (fault) *fault = SaveFault::kNone;
  const Document::ReadScope reading;
  const std::int32_t slots = doc.CelSlotCount();
  SetTotal(progress, slots);
  if (RefuseMisfitCel(doc, path)) {
    if (fault) *fault = SaveFault::kMisfitCel;
    return kStatusSizeMismatch;
  }

  JsonValue root;
  if (const Status s = BuildProjectJson(doc, progress, root); s != kOk) {
    if (fault && s != kStatusCancelled) *fault = SaveFault::kOther;
    return s;
  }
  const std::string json = root.Dump();

  // A film whose entries would not fit one archive fails before anything is touched.
  std::size_t entries = 1;
  for (const auto& cel : doc.cels)
    if (cel) entries += 1 + (CelHasIndexEntry(*cel) ? 1 : 0) + (CelHasLineworkEntry(*cel) ? 1 : 0);
  for (const AudioTrack& t : doc.audioTracks)
    if (!t.samples.empty() || !t.unreadableFile.empty()) ++entries;
  if (entries > kZipMaxEntries) {
    std::fprintf(stderr, "[project_io] %s would need %zu archive entries; a project holds at most %zu\n",
                 path.c_str(), entries, kZipMaxEntries);
    if (fault) *fault = SaveFault::kTooLarge;
    return kStatusBadFormat;
  }

  // "film.velmo/" names a folder: only a folder project there is replaced by the archive; a file
  // there is not a folder, and is left as it is.
  if (EndsInSeparator(path)) {
    if (const TargetLook look = LookAtTargetKind(path, TargetShape::kFile, WriteRole::kProjectSave); !look.Writable()) {
      std::fprintf(stderr, "[project_io] %s names a folder, and no folder stands there\n", path.c_str());
      if (fault) *fault = look.fault;
      return kStatusBadFormat;
    }
  }
  // A link is written through: the file it leads to is replaced and the link stays.
  std::string target = WithoutEndSeparators(path);
  if (!ResolveLinkChain(std::string(target), target)) {
    const int error = errno;
    std::fprintf(stderr, "[project_io] cannot follow the link %s\n", path.c_str());
    if (fault) *fault = SaveFaultOfSystemError(error);
    return kStatusBadFormat;
  }
  // A folder project is moved aside only once its archive is whole, so a failed save leaves it
  // where it was; any other folder is never moved, and nothing is written for it.
  const bool folderProject = QueryPath(target) == PathKind::kFolder;
  if (folderProject && QueryPath(target + "/project.json") != PathKind::kFile) {
    std::fprintf(stderr, "[project_io] %s is a folder and won't move aside\n", path.c_str());
    if (fault) *fault = SaveFault::kFolderInTheWay;
    return kStatusBadFormat;
  }
  CheckedArchiveWriter zip;
  zip.Follow(progress);  // a cancel reaches into the flush and the read-back too
  if (const Status s = zip.OpenBeside(target, WriteRole::kProjectSave); s != kOk) {
    std::fprintf(stderr, "[project_io] cannot write %s\n", target.c_str());
    if (fault) *fault = zip.Fault() != SaveFault::kNone ? zip.Fault() : SaveFaultOfSystemError(zip.SystemError(), target);
    return s;
  }
  const std::string temp = zip.TemporaryPath();
  if (const Status s = zip.AddEntry("project.json", json.data(), json.size()); s != kOk)
    return Abandon(zip, s, fault);

  // Cels are encoded on every core, one cel per core at a time, checksums included, and added in
  // slot order; encoded slots wait at most a window's worth ahead of the archive.
  // With a cache, a cel keyed as in its last write is added from the bytes that write encoded.
  std::vector<std::shared_ptr<const EncodedCelEntries>> encoded(std::size_t(std::max(slots, 0)));
  std::vector<std::uint64_t> keys(reuse ? encoded.size() : 0);
  if (reuse) reuse->Begin(slots);
  PipelineStep step;
  step.produce = [&](std::int32_t i) -> Status {
    const Cel* cel = doc.cels[std::size_t(i)].get();
    if (!cel) return kOk;
    if (reuse) {
      keys[std::size_t(i)] = CelContentKey(*cel, effort);
      if ((encoded[std::size_t(i)] = reuse->Find(i, keys[std::size_t(i)]))) return kOk;
    }
    auto fresh = std::make_shared<EncodedCelEntries>();
    const Status s = EncodeCelEntries(*cel, *fresh, effort);
    if (s == kOk) encoded[std::size_t(i)] = std::move(fresh);
    return s;
  };
  step.consume = [&](std::int32_t i, Status produced) -> Status {
    if (produced != kOk) return produced;
    std::shared_ptr<const EncodedCelEntries> e = std::move(encoded[std::size_t(i)]);
    if (doc.cels[std::size_t(i)])
      if (const Status s = AddCelEntries(zip, std::uint32_t(i), *e); s != kOk) return s;
    // What a write that fails later learns stays true: the bytes are the encoding of that key.
    if (reuse) {
      const std::uint64_t key = e ? keys[std::size_t(i)] : 0;
      reuse->Learn(i, key, std::move(e));
    }
    SetDone(progress, i + 1);
    return kOk;
  };
  const std::int32_t helpers = DefaultPipelineHelpers();
  const std::int32_t window = std::max(helpers, 1) * kWindowPerThread;
  if (const Status s = RunOrderedPipeline(slots, helpers, window, step, progress); s != kOk)
    return Abandon(zip, s, fault);

  std::vector<std::uint8_t> wav;
  for (std::size_t i = 0; i < doc.audioTracks.size(); ++i) {
    if (CancelRequested(progress)) return Abandon(zip, kStatusCancelled, fault);
    const AudioTrack& t = doc.audioTracks[i];
    if (t.unreadable) {
      // Written back byte for byte as it was read; a track whose file was missing has none.
      if (t.unreadableFile.empty()) continue;
      if (const Status s = zip.AddEntry(AudioEntryName(std::int32_t(i)), t.unreadableFile.data(),
                                        t.unreadableFile.size());
          s != kOk)
        return Abandon(zip, s, fault);
      continue;
    }
    // A track without samples has no WAV form; the reader skips its entry with a message.
    if (t.samples.empty()) continue;
    if (const Status s = EncodeWav16(wav, std::uint32_t(t.rate), std::uint32_t(t.channels), t.samples); s != kOk)
      return Abandon(zip, s, fault);
    if (const Status s = zip.AddEntry(AudioEntryName(std::int32_t(i)), wav.data(), wav.size()); s != kOk)
      return Abandon(zip, s, fault);
  }

  // Finish flushes the archive to disk, so the rename never puts an empty file in place, and reads
  // it back as an open would: a project that would not open again never replaces the one there.
  // For a film of gigabytes that is seconds after the last cel: the total reads as not known
  // (a card's moving bar) rather than every cel of all there is, and the count stays where it is.
  if (progress) progress->total.store(0);
  if (const Status s = zip.Finish(); s != kOk) {
    if (check && check->notReadBack && !zip.ReadBackCause().empty()) check->notReadBack(zip.ReadBackCause());
    return Abandon(zip, s, fault);
  }
  FileLock written;
  {
    // The last look and the move are one step against every other save with a check: a file that
    // lands between them would be replaced unseen, its writer told it had saved.
    const PlacementGate gate(target);
    if (check && check->mayReplace && !check->mayReplace()) {
      std::fprintf(stderr, "[project_io] not saving %s: another writer replaced it since it was last read or written\n",
                   path.c_str());
      if (fault) *fault = SaveFault::kChangedOnDisk;
      zip.Close();
      return kStatusUnavailable;
    }
    if (keepLocked) static_cast<void>(written.TakeOverTemporary(temp));
    if (const Status s = PutInPlace(zip, target, path, folderProject, fault); s != kOk) return s;
    if (check && check->placed) check->placed();
  }
  if (keepLocked) *keepLocked = std::move(written);
  if (progress) progress->total.store(slots);
  return kOk;
}

// ---- [Load] ----

namespace {

// One cel's entries read and decoded off the loading thread; the message is printed when the
// cel's turn comes, so a broken project reports the same first failure on every run.
struct LoadedCel {
  char message[600] = {0};
  std::string reason;  // the same cause in the user's words, for the notice
};

// The user's word for each kind of cel entry.
const char* UserWord(const char* what) {
  const std::string w = what;
  if (w == "cel image") return "drawing";
  if (w == "cel index plane") return "colour-index plane";
  if (w == "cel stroke record") return "stroke record";
  return what;
}

// The line for an entry that could not be read, naming the cause: a user told "missing" goes
// looking for a file that may well be there. `what` is "cel image", "cel index plane", ...
// Every cause keeps the status 3 that callers know as "an entry could not be had".
Status EntryFailed(EntryFault fault, const char* what, const std::string& name, LoadedCel& out) {
  const char* format = "[project_io] cannot read %s %s\n";
  switch (fault) {
    case EntryFault::kMissing: format = "[project_io] missing %s %s\n"; break;
    case EntryFault::kUnsafeName:
      format = "[project_io] refused %s %s: the name is unsafe (it could reach outside the project)\n";
      break;
    case EntryFault::kNotPlainFile:
      format = "[project_io] refused %s %s: a link, or no plain file, inside the project folder\n";
      break;
    case EntryFault::kDamaged: format = "[project_io] damaged %s %s: the archive's copy of it is corrupt\n"; break;
    case EntryFault::kNone:
    case EntryFault::kCannotRead: break;
  }
  std::snprintf(out.message, sizeof out.message, format, what, name.c_str());
  const std::string entry = std::string("the ") + UserWord(what) + " \"" + name + "\"";
  switch (fault) {
    case EntryFault::kMissing: out.reason = entry + " is missing from it."; break;
    case EntryFault::kUnsafeName:
      out.reason = "it names " + entry + ", a place outside the project, which is unsafe; Velmo refused to read it.";
      break;
    case EntryFault::kNotPlainFile: out.reason = entry + " in it is a link or not a plain file; Velmo refused it."; break;
    case EntryFault::kDamaged: out.reason = entry + " in it is corrupt."; break;
    case EntryFault::kNone:
    case EntryFault::kCannotRead: out.reason = entry + " in it could not be read."; break;
  }
  return kStatusNotFound;
}

Status DecodeCel(const Source& source, const CelEntryRefs& refs, const Document& doc, Cel& cel, LoadedCel& out) {
  std::vector<std::uint8_t> bytes;
  if (const EntryFault fault = source.ReadEntry(refs.file, bytes); fault != EntryFault::kNone)
    return EntryFailed(fault, "cel image", refs.file, out);
  std::uint32_t w = 0, h = 0;
  if (PngSize(bytes, w, h) && (w != std::uint32_t(doc.width) || h != std::uint32_t(doc.height))) {
    std::snprintf(out.message, sizeof out.message, "[project_io] cel image %s is %ux%u, not the canvas's %dx%d\n",
                  refs.file.c_str(), w, h, int(doc.width), int(doc.height));
    out.reason = "the drawing \"" + refs.file + "\" in it is " + std::to_string(w) + "x" + std::to_string(h) +
                 ", not the canvas's " + std::to_string(doc.width) + "x" + std::to_string(doc.height) + ".";
    return kStatusBadFormat;
  }
  Image raster;
  if (const Status s = DecodePng(bytes.data(), bytes.size(), raster); s != kOk) {
    std::snprintf(out.message, sizeof out.message, "[project_io] unreadable cel image %s\n", refs.file.c_str());
    out.reason = "the drawing \"" + refs.file + "\" in it is damaged (cut short or corrupt).";
    return s;
  }
  if (raster.width != doc.width || raster.height != doc.height) {
    std::snprintf(out.message, sizeof out.message, "[project_io] cel image %s is %dx%d, not the canvas's %dx%d\n",
                  refs.file.c_str(), int(raster.width), int(raster.height), int(doc.width), int(doc.height));
    out.reason = "the drawing \"" + refs.file + "\" in it is not the canvas's size.";
    return kStatusBadFormat;
  }
  cel.raster = std::move(raster);

  if (!refs.idx.empty()) {
    if (const EntryFault fault = source.ReadEntry(refs.idx, bytes); fault != EntryFault::kNone)
      return EntryFailed(fault, "cel index plane", refs.idx, out);
    // A plane may be smaller than the canvas (pixels outside it carry no swatch) but never
    // larger: its size is read from the header before anything is inflated.
    if (bytes.size() >= 12 && (Get32(bytes.data() + 4) > std::uint32_t(doc.width) ||
                               Get32(bytes.data() + 8) > std::uint32_t(doc.height))) {
      std::snprintf(out.message, sizeof out.message, "[project_io] cel index plane %s is larger than the canvas\n",
                    refs.idx.c_str());
      out.reason = "the colour-index plane \"" + refs.idx + "\" in it is larger than the canvas.";
      return kStatusBadFormat;
    }
    if (const Status s = DecodeIndexedCel(bytes.data(), bytes.size(), cel.indexPlane); s != kOk) {
      std::snprintf(out.message, sizeof out.message, "[project_io] unreadable cel index plane %s\n", refs.idx.c_str());
      out.reason = "the colour-index plane \"" + refs.idx + "\" in it is damaged.";
      return s;
    }
  }
  if (!refs.lin.empty()) {
    if (const EntryFault fault = source.ReadEntry(refs.lin, bytes); fault != EntryFault::kNone)
      return EntryFailed(fault, "cel stroke record", refs.lin, out);
    if (const Status s = DecodeLinework(bytes.data(), bytes.size(), cel.strokes); s != kOk) {
      std::snprintf(out.message, sizeof out.message, "[project_io] unreadable cel stroke record %s\n",
                    refs.lin.c_str());
      out.reason = "the stroke record \"" + refs.lin + "\" in it is damaged.";
      return s;
    }
  }
  return kOk;
}

}  // namespace

Status LoadProjectFrom(const Source& source, const std::string& path, Document& doc, JobProgress* progress,
                       LoadReport* report) {
  std::vector<std::uint8_t> bytes;
  switch (source.ReadEntry("project.json", bytes)) {
    case EntryFault::kNone: break;
    case EntryFault::kMissing:
    case EntryFault::kUnsafeName:  // a fixed, safe name: never answered
      std::fprintf(stderr, "[project_io] no project.json in %s\n", path.c_str());
      NoteRefusal(report, "it has no project description (project.json) in it.");
      return kStatusNotFound;
    case EntryFault::kNotPlainFile:
      std::fprintf(stderr, "[project_io] refused project.json in %s: a link, or no plain file\n", path.c_str());
      NoteRefusal(report, "its project description (project.json) is a link or not a plain file; Velmo refused it.");
      return kStatusNotFound;
    case EntryFault::kDamaged:
      std::fprintf(stderr, "[project_io] damaged project.json in %s: the archive's copy of it is corrupt\n",
                   path.c_str());
      NoteRefusal(report, "its project description (project.json) is corrupt.");
      return kStatusNotFound;
    case EntryFault::kCannotRead:
      std::fprintf(stderr, "[project_io] cannot read project.json in %s\n", path.c_str());
      NoteRefusal(report, "its project description (project.json) could not be read.");
      return kStatusNotFound;
  }
  JsonValue root;
  std::string error;
  if (!JsonValue::Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), root, &error)) {
    std::fprintf(stderr, "[project_io] bad project.json: %s\n", error.c_str());
    NoteRefusal(report, "its project description (project.json) is damaged: " + error + ".");
    return kStatusBadFormat;
  }
  bytes = {};
  if (const Status s = ReadProjectHeader(root, doc, report); s != kOk) return s;
  if (const Status s = ReadProjectLayers(root, doc, report); s != kOk) return s;

  // Cels: made in file order on this thread, then read and decoded on every core.
  if (const Status s = CheckProjectCels(root, doc, path, report); s != kOk) return s;
  const JsonValue& celList = root.Get("cels");
  const std::int32_t count = celList.IsArray() ? std::int32_t(celList.items.size()) : 0;
  SetTotal(progress, count);
  const auto n = static_cast<std::size_t>(count);
  std::vector<CelEntryRefs> refs(n);
  std::vector<Cel*> cels(n, nullptr);
  std::vector<std::int64_t> fileIds(n, -1);
  // NewCel would clear a canvas-sized raster for every cel only for the decoder to replace it:
  // the cels are made on a 1 x 1 canvas, and the canvas takes its size back before decoding.
  const std::int32_t canvasW = doc.width, canvasH = doc.height;
  Status made = doc.SetCanvasSize(1, 1);
  for (std::int32_t i = 0; i < count && made == kOk; ++i) {
    if (CancelRequested(progress)) {
      made = kStatusCancelled;
      break;
    }
    made = ReadCelObject(celList.items[std::size_t(i)], doc, refs[std::size_t(i)], cels[std::size_t(i)]);
    if (made == kOk) {
      cels[std::size_t(i)]->raster = Image();
      fileIds[std::size_t(i)] = refs[std::size_t(i)].fileId;
    }
  }
  if (const Status restored = doc.SetCanvasSize(canvasW, canvasH); restored != kOk) return restored;
  if (made != kOk) return made;
  std::vector<LoadedCel> loaded(n);
  PipelineStep step;
  step.produce = [&](std::int32_t i) {
    return DecodeCel(source, refs[std::size_t(i)], doc, *cels[std::size_t(i)], loaded[std::size_t(i)]);
  };
  step.consume = [&](std::int32_t i, Status produced) {
    if (produced != kOk) {
      if (loaded[std::size_t(i)].message[0]) std::fputs(loaded[std::size_t(i)].message, stderr);
      if (!loaded[std::size_t(i)].reason.empty()) NoteRefusal(report, loaded[std::size_t(i)].reason);
      return produced;
    }
    SetDone(progress, i + 1);
    return kOk;
  };
  const std::int32_t helpers = DefaultPipelineHelpers();
  const std::int32_t window = std::max(helpers, 1) * kWindowPerThread;
  if (const Status s = RunOrderedPipeline(count, helpers, window, step, progress); s != kOk) return s;

  if (const Status s = ReadProjectCuts(root, fileIds, doc, report); s != kOk) return s;

  for (const JsonValue* o : AudioTrackObjects(root)) {
    const std::string& entry = o->Get("file").AsString();
    std::uint32_t rate = 0, channels = 0;
    std::vector<std::int16_t> samples;
    const EntryFault fault = source.ReadEntry(entry, bytes);
    if (fault != EntryFault::kNone) bytes.clear();
    const bool decoded = fault == EntryFault::kNone &&
                         DecodeWav(bytes.data(), bytes.size(), rate, channels, samples) == kOk &&
                         rate <= 0x7FFFFFFFu && channels <= 0x7FFFFFFFu;
    AudioTrack track;
    if (!decoded || track.SetPcm(o->Get("name").AsString(), std::int32_t(rate), std::int32_t(channels),
                                 std::move(samples), ReadAudioChannelMask(*o)) != kOk) {
      // Kept, silent, with its settings and the file's bytes as they were: the next save writes
      // them back, where dropping the track would lose the sound for good.
      std::fprintf(stderr, "[project_io] audio %s failed to load; keeping it silent\n", entry.c_str());
      track = AudioTrack();
      track.name = o->Get("name").AsString();
      track.unreadable = true;
      // A name that reaches outside the project is never read, so there is nothing to keep.
      if (fault == EntryFault::kNone) track.unreadableFile = std::move(bytes);
      const std::string shown = track.name.empty() ? entry : track.name;
      const char* why = fault == EntryFault::kMissing      ? "its sound file is missing"
                        : fault == EntryFault::kUnsafeName ? "its sound file's name points outside the project"
                        : fault != EntryFault::kNone       ? "its sound file could not be read"
                                                           : "its sound file is not a WAV file Velmo can play";
      NoteChange(report, "The sound track \"" + shown + "\" is silent: " + why +
                             ". It stays in the film and is saved with it as it was.");
      bytes = {};
    }
    ReadAudioTrackSettings(*o, track);
    doc.AddAudioTrack(std::move(track));
  }

  if (root.Has("palette")) ReadPaletteObject(root.Get("palette"), doc.palette, "project_io", report);
  return kOk;
}

Status LoadProject(const std::string& path, Document& doc, JobProgress* progress, LoadReport* report) {
  const ScratchRelease scratch;
  // A pipe, a device or a socket is refused before it is opened: opening or reading one may wait
  // for a writer that never comes.
  const PathKind target = QueryPathTarget(path);
  if (target == PathKind::kOther) {
    std::fprintf(stderr, "[project_io] %s is neither a file nor a folder; not reading it\n", path.c_str());
    NoteRefusal(report, "it is neither a file nor a folder (a pipe, a device or a socket), so Velmo won't read from it.");
    return kStatusDevice;
  }
  const PathKind kind = QueryPath(path);
  if (kind == PathKind::kFolder) return LoadProjectFrom(FolderSource(path), path, doc, progress, report);
  // The open dialog lets users pick an unpacked project's "project.json".
  if (kind == PathKind::kFile && FileNameOf(path) == "project.json")
    return LoadProjectFrom(FolderSource(ParentOf(path)), path, doc, progress, report);
  ZipSource zip;
  if (const Status s = zip.Open(path); s != kOk) {
    std::fprintf(stderr, "[project_io] %s is neither a project folder nor an archive we can read\n", path.c_str());
    return s;
  }
  return LoadProjectFrom(zip, path, doc, progress, report);
}

}  // namespace velmo
