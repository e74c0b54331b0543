#include "editor/import_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "editor/add_audio_track_command.h"
#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/import_landing.h"
#include "editor/import_outcome.h"
#include "editor/sequence_import.h"
#include "editor/sound_import_words.h"
#include "editor/utf8_cut.h"
#include "editor/video_import.h"
#include "io/gif_io.h"
#include "io/sound_file.h"
#include "io/png_io.h"
#include "model/swatch_index_plane.h"
#include "paint/image_transform.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

constexpr const char* kNowhere = "Nowhere to put it - the active layer is locked or missing.";

void Log(const char* format, const std::string& a) {
  std::printf(format, a.c_str());
  std::fflush(stdout);
}

// Takes the path a request carries; empty when the dialog must ask.
std::string TakePath(ImportRequests& im) {
  std::string path = std::move(im.importPath);
  im.importPath.clear();
  return path;
}

// Where imported drawings land: the cut at the playhead, the frame in it and the active layer.
struct Landing {
  std::int32_t cutIndex = -1;
  std::int32_t frame = 0;
  std::uint32_t cutId = 0;
  std::uint32_t layerId = 0;
  bool ok = false;
};

Landing FindLanding(AppState& app) {
  Landing l;
  Document& doc = app.editor.document;
  l.cutIndex = doc.CutAtFrame(app.editor.playhead, &l.frame);
  const Layer* layer = doc.LayerAt(app.editor.activeLayer);
  if (l.cutIndex < 0 || layer == nullptr || layer->locked) return l;
  l.cutId = doc.CutAt(l.cutIndex)->id;
  l.layerId = layer->id;
  l.ok = true;
  return l;
}

void MarkEdited(AppState& app) {
  app.requests.document.documentEdited = true;
  app.editor.MarkChanged();
  app.editor.MarkRedraw();
}

void PushLanding(AppState& app, ImportLanding& landing) {
  if (std::unique_ptr<Command> step = landing.Take()) {
    app.editor.history.Push(std::move(step));
    MarkEdited(app);
    ++app.editor.largeChangeCount;
  }
}

void ImportAudio(AppState& app, void* window) {
  ImportRequests& im = app.requests.imports;
  im.importAudioRequested = false;
  std::string path = TakePath(im);
  if (app.requests.stroke.strokeActive) return;
  if (path.empty()) path = OpenFileDialog(window, AudioFileFilter(), "Import Audio");
  if (DialogStillUp()) im.importAudioRequested = true;  // asked again next frame
  if (path.empty()) return;
  // Read by what the file holds, so a WAV named .mp3 or an MP3 named .wav comes in all the same.
  // A folder, pipe or device is named before anything opens it: a pipe would block the read.
  const PathKind kind = QueryPathTarget(path);
  std::int32_t rate = 0, channels = 0;
  std::vector<std::int16_t> samples;
  SoundFacts facts;
  Status read = kStatusNotFound;
  if (kind == PathKind::kFile) read = ReadSoundFile(path, rate, channels, samples, facts);
  const bool heard = read == kOk && !samples.empty();
  bool ok = heard;
  if (ok) {
    app.requests.playback.playing = false;
    app.audio.Stop();
    AudioTrack track;
    // A WAV's speaker mask says how its channels fold to stereo; MP3s are mono or stereo.
    const std::uint32_t mask = facts.kind == SoundKind::kWav ? facts.wav.channelMask : 0;
    ok = track.SetPcm(FileStemOf(path), rate, channels, std::move(samples), mask) == kOk;
    if (ok) {
      track.offset = app.editor.playhead;
      app.autosaver.StopWorker();
      Document& doc = app.editor.document;
      auto add = std::make_unique<AddAudioTrackCommand>(std::int32_t(doc.audioTracks.size()), std::move(track));
      ok = app.editor.ApplyAndPush(std::move(add)) == kOk;
    }
  }
  if (!ok) {
    ImportFailed(app, "audio", path, heard ? "it could not be added to the film" : SoundNotReadWhy(kind, read, facts));
    return;
  }
  Log("[app] import audio ok <- %s\n", path);
  const std::vector<AudioTrack>& tracks = app.editor.document.audioTracks;
  ImportSucceeded(app, "audio", path,
                  "sound track " + std::to_string(tracks.size()) + " from frame " + std::to_string(tracks.back().offset));
  const std::string cutShort = SoundCutShortNote(FileNameOf(path), facts, rate);
  if (!cutShort.empty()) ShowImportNotice(app, cutShort);
  app.editor.MarkChanged();
  app.editor.MarkRedraw();
}

void ImportImage(AppState& app, void* window) {
  ImportRequests& im = app.requests.imports;
  im.importImageRequested = false;
  std::string path = TakePath(im);
  if (app.requests.stroke.strokeActive) return;
  if (path.empty()) path = OpenFileDialog(window, ImageFileFilter(), "Import Image into Cel");
  if (DialogStillUp()) im.importImageRequested = true;
  if (path.empty()) return;
  Editor& ed = app.editor;
  Image decoded;
  if (LoadUprightPicture(path, decoded) != kOk) {
    ImportFailed(app, "image", path, PictureUnreadCause(path));
    return;
  }
  // Fitted before any cel is made or detached, so a picture that cannot be fitted changes nothing.
  FittedImage fitted;
  if (FitImage(decoded, ed.document.width, ed.document.height, fitted) != kOk) {
    const std::string size = std::to_string(decoded.width) + "x" + std::to_string(decoded.height);
    ImportFailed(app, "image", path, "a " + size + " picture could not be fitted to the canvas",
                 "Couldn't fit that " + size + " picture to the canvas.");
    return;
  }
  if (app.requests.floating.floatActive) CommitFloat(app);
  Cel* cel = ed.CelForDrawing();
  if (cel == nullptr) {
    ImportFailed(app, "image", path, CauseOf(kNowhere), kNowhere);
    return;
  }
  ed.beforeImage = cel->raster;
  const SwatchIndexPlane planeBefore = cel->indexPlane;
  std::vector<std::uint8_t> drawn;
  DrawFitted(fitted, cel->raster, &drawn);
  // Imported pixels are no swatch's colour: the ids under them go, in the same step.
  const std::int32_t w = cel->raster.width, h = cel->raster.height;
  if (cel->indexPlane.HasStorage() && drawn.size() == std::size_t(w) * std::size_t(h))
    StampSwatchIndex(cel->indexPlane, w, h, drawn, PixelRect{0, 0, w - 1, h - 1}, nullptr, -1);
  ed.CommitRasterEdit(cel, true, PixelRect{0, 0, w - 1, h - 1}, "Import Image", &planeBefore, nullptr);
  ed.MarkRedraw();
  std::printf("[app] import image ok <- %s (%dx%d)\n", path.c_str(), decoded.width, decoded.height);
  std::fflush(stdout);
  ImportSucceeded(app, "image", path,
                  "a " + std::to_string(decoded.width) + "x" + std::to_string(decoded.height) + " picture into the cel");
  std::int32_t frame = 0;
  const std::int32_t cut = ed.document.CutAtFrame(ed.playhead, &frame);
  if (cut >= 0) static_cast<void>(FloatCelForTransform(app, cut, ed.activeLayer, frame, 1));
}

}  // namespace

bool IsSequenceImage(const std::string& name) {
  for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".tga"})
    if (HasExtension(name, ext)) return true;
  return false;
}

std::vector<std::string> FolderImages(const std::string& folder) {
  std::vector<std::string> names;
  if (!ListFolder(folder, names)) return {};
  return SequenceImages(folder, names);
}

// A FIFO or device named like a picture would block the read forever, and a Mac leaves "._001.png"
// companions beside every file on a FAT stick: neither is a frame.
std::vector<std::string> SequenceImages(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  const char sep = PathSeparator();
  const bool ends = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  for (const std::string& n : names) {
    if (n.empty() || n[0] == '.' || !IsSequenceImage(n)) continue;
    std::string path = ends ? folder + n : folder + sep + n;
    if (QueryPath(path) == PathKind::kFile) paths.push_back(std::move(path));
  }
  SortPathsNatural(paths);
  return paths;
}

namespace {

// Why a folder named for an image-sequence import gave no pictures: it is not there, it is no
// folder, it cannot be read, or it holds none.
std::string NoPicturesInFolderText(const std::string& folder) {
  std::vector<std::string> names;
  switch (QueryPathTarget(folder)) {
    case PathKind::kMissing: return "The folder " + folder + " isn't there.";
    case PathKind::kFolder:
      if (!ListFolder(folder, names)) return "The folder " + folder + " can't be read.";
      return "There are no pictures (PNG, JPEG, BMP or TGA) in that folder.";
    default: return folder + " is not a folder.";
  }
}

// Starts reading the pictures on a job of their own; they land in CollectSequence once all are
// read. Refusals (no pictures, nowhere to put them, past the limits) are told at once.
void ImportSequence(AppState& app, void* window) {
  ImportRequests& im = app.requests.imports;
  if (app.sequenceJob) return;  // waits while the pictures of another sequence are read
  im.importSequenceRequested = false;
  const bool fromPack = im.sequenceFromPack;
  im.sequenceFromPack = false;
  const std::string folder = TakePath(im);
  std::vector<std::string> files =
      !folder.empty() ? FolderImages(folder) : OpenFilesDialog(window, ImageFileFilter(), "Import Image Sequence");
  if (folder.empty() && DialogStillUp()) {
    im.importSequenceRequested = true;
    im.sequenceFromPack = fromPack;
    return;
  }
  if (files.empty()) {
    if (folder.empty()) return;  // the dialog was closed without a choice
    const std::string why = NoPicturesInFolderText(folder);
    if (fromPack) im.packMessage = "Couldn't read any frames from that pack.";
    ImportFailed(app, "sequence", folder, CauseOf(why), why, fromPack);
    return;
  }
  const std::string where = folder.empty() ? files.front() : folder;
  const Landing at = FindLanding(app);
  if (!at.ok) {
    if (fromPack) im.packMessage = kNowhere;
    ImportFailed(app, "sequence", where, CauseOf(kNowhere), kNowhere, fromPack);
    return;
  }
  const Document& doc = app.editor.document;
  if (std::string why = ImportPastLimits(doc, std::int64_t(files.size()), std::int64_t(files.size())); !why.empty()) {
    if (fromPack) im.packMessage = why;
    ImportFailed(app, "sequence", where, CauseOf(why), why, fromPack);
    return;
  }
  auto job = std::make_unique<SequenceImportJob>();
  job->files = std::move(files);
  job->folder = where;
  job->width = doc.width;
  job->height = doc.height;
  job->cutId = at.cutId;
  job->layerId = at.layerId;
  job->frame = at.frame;
  job->fromPack = fromPack;
  StartSequenceJob(*job);
  im.sequenceCard = ProgressCard{true, 0, std::int32_t(job->files.size()), false};
  app.sequenceJob = std::move(job);
}

// Every picture of a finished job onto its own frame, as one undo step: a file that could not be
// read leaves its frame as it was, so a numbered render with a damaged frame still runs in step
// with its sound and the other layers.
void LandSequence(AppState& app, SequenceImportJob& job) {
  ImportRequests& im = app.requests.imports;
  const std::vector<std::string>& files = job.files;
  const std::int32_t total = std::int32_t(files.size());
  if (job.status != kOk) {
    std::printf("[app] import sequence cancelled: %d of %d pictures read from %s\n", job.progress.done.load(), total,
                files.front().c_str());
    std::fflush(stdout);
    if (job.fromPack) im.packMessage = "Cancelled - nothing was placed.";
    ImportCancelled(app, "sequence", job.folder);
    return;
  }
  Document& doc = app.editor.document;
  if (doc.width != job.width || doc.height != job.height) {
    const char* why = "The canvas changed size while the pictures were read, so none were placed. Import them again.";
    ImportFailed(app, "sequence", job.folder, "the canvas changed size while the pictures were read", why);
    return;
  }
  const std::int32_t cutIndex = doc.CutIndexById(job.cutId);
  const std::int32_t layer = doc.LayerIndexById(job.layerId);
  const Layer* target = doc.LayerAt(layer);
  if (cutIndex < 0 || target == nullptr || target->locked) {
    if (job.fromPack) im.packMessage = kNowhere;
    ImportFailed(app, "sequence", job.folder, CauseOf(kNowhere), kNowhere, job.fromPack);
    return;
  }
  if (app.requests.floating.floatActive) CommitFloat(app);
  app.autosaver.StopWorker();
  ImportLanding landing("Import Sequence");
  std::int32_t placed = 0;
  std::int32_t span = 0;  // frames from the first to the last picture placed
  std::vector<std::string> unread;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::int32_t frame = job.frame + std::int32_t(i);
    Image& raster = job.rasters[i];
    Cel* cel = raster.Empty() ? nullptr : doc.NewCel(FileNameOf(files[i]));
    if (cel == nullptr) {
      unread.push_back(FileNameOf(files[i]));
      continue;
    }
    cel->raster = std::move(raster);  // fitted to this canvas on the job
    if (landing.GrowCut(doc, job.cutId, frame + 1) != kOk ||
        landing.Expose(doc, job.cutId, job.layerId, frame, cel->id) != kOk)
      break;
    ++placed;
    span = std::int32_t(i) + 1;
  }
  std::printf("[app] import sequence: %d of %d frames from %s\n", placed, total, files.front().c_str());
  std::fflush(stdout);
  PushLanding(app, landing);
  if (job.fromPack)
    im.packMessage = placed == 0 ? std::string("Couldn't read any of the frames in that pack.")
                                 : "Placed " + std::to_string(placed) + " frames on the active layer.";
  if (placed == 0) {
    const std::string why = NoPicturesReadNotice(files);
    ImportFailed(app, "sequence", job.folder, CauseOf(why), why, job.fromPack);
  } else {
    ImportSucceeded(app, "sequence", job.folder,
                    std::to_string(placed) + " of " + std::to_string(total) + " pictures on " +
                        std::to_string(span) + " frames");
  }
  // The pack card closes once the pack lands, so the pictures it left out are named in the notice.
  if (placed > 0 && !unread.empty()) ShowImportNotice(app, UnreadPicturesNotice(placed, total, unread));
  if (placed == 0) return;
  if (FloatCelForTransform(app, cutIndex, layer, job.frame, span, &job.lift) && job.fromPack) im.packCardOpen = false;
}

void LandGif(AppState& app, SequenceImportJob& job);

// The card follows the job and passes its Cancel on; a finished job lands once nothing else is
// reshaping the film. A Cancel clicked while the card still shows wins even over a job that has
// just read its last picture: the film has not changed yet, and the artist asked it not to.
void CollectSequence(AppState& app) {
  if (!app.sequenceJob) return;
  SequenceImportJob& job = *app.sequenceJob;
  ProgressCard& card = app.requests.imports.sequenceCard;
  card.shown = true;
  card.done = job.progress.done.load();
  card.total = job.progress.total.load();
  if (card.cancelClicked) {
    card.cancelClicked = false;
    job.progress.cancel.store(1);
  }
  if (!job.done.load() || FilmBusy(app) || PointerEditLive(app)) return;
  if (job.thread.joinable()) job.thread.join();
  if (job.progress.cancel.load() != 0) job.status = kStatusCancelled;
  const std::unique_ptr<SequenceImportJob> finished = std::move(app.sequenceJob);
  card.shown = false;
  app.requests.imports.sequenceCardGif = false;
  if (!finished->gifPath.empty()) LandGif(app, *finished);
  else LandSequence(app, *finished);
}

// Starts reading the GIF on the sequence's job; it lands in CollectSequence once every frame is
// fitted. Only a missing place to put it is told at once: what the file holds is known later.
void ImportGif(AppState& app, void* window) {
  ImportRequests& im = app.requests.imports;
  if (app.sequenceJob) return;  // waits while the pictures of another import are read
  im.importGifRequested = false;
  std::string path = TakePath(im);
  if (app.requests.stroke.strokeActive) return;
  if (path.empty()) path = OpenFileDialog(window, GifFileFilter(), "Import Animated GIF");
  if (DialogStillUp()) im.importGifRequested = true;
  if (path.empty()) return;
  // What is plainly no GIF is told at once, before a job and its card come up for it.
  if (const std::string why = GifUnreadCause(path); !why.empty()) {
    im.importMessage = "Couldn't import " + FileNameOf(path) + ": " + why + ".";
    ImportFailed(app, "gif", path, why, im.importMessage);
    return;
  }
  const Landing at = FindLanding(app);
  if (!at.ok) {
    im.importMessage = kNowhere;
    ImportFailed(app, "gif", path, CauseOf(kNowhere), kNowhere);
    return;
  }
  const Document& doc = app.editor.document;
  auto job = std::make_unique<SequenceImportJob>();
  job->gifPath = path;
  job->fps = doc.fps;
  job->width = doc.width;
  job->height = doc.height;
  job->cutId = at.cutId;
  job->layerId = at.layerId;
  job->frame = at.frame;
  StartSequenceJob(*job);
  im.sequenceCard = ProgressCard{true, 0, 0, false};
  im.sequenceCardGif = true;
  app.sequenceJob = std::move(job);
}

// Why the reader gave no frames, as the GIF card says it.
std::string GifRefusal(const SequenceImportJob& job) {
  const GifInfo& info = job.gifInfo;
  if (!job.refusal.empty()) return job.refusal;
  if (job.gifStatus != kOk && info.frameCount > kImportDrawingsMax)
    return ImportPastLimits(job.width, job.height, info.frameCount, info.frameCount);
  if (job.gifStatus != kStatusOutOfMemory) return "Couldn't read that file as an animated GIF.";
  // The reader refuses on the frames plus its working screens (GifDecodeBytes); the artist is
  // told the film's own size, width x height x 4 x frames, and, when that alone would fit, the
  // decoding size too, so the message never names a figure below the cap as the reason.
  const double gib = 1073741824.0;
  if (GifDecodeBytes(info) <= kMaxGifDecodedBytes) return "There wasn't enough memory to decode that GIF.";
  char size[96];
  const int used = std::snprintf(size, sizeof size, "%.1f GB once decoded", double(info.decodedBytes) / gib);
  if (info.decodedBytes <= kMaxGifDecodedBytes && used > 0)
    std::snprintf(size + used, sizeof size - std::size_t(used), " and %.1f GB while decoding",
                  double(GifDecodeBytes(info)) / gib);
  char text[384];
  std::snprintf(text, sizeof text,
                "That GIF is %dx%d and %d frames - %s, past the %.0f MB this import will hold. "
                "Try File > Import > Video instead; it streams and takes a cap.",
                info.width, info.height, info.frameCount, size, double(kMaxGifDecodedBytes) / 1048576.0);
  return text;
}

// Why the reader gave no frames, as the end of "could not import gif <path>: ".
std::string GifFailureCause(const SequenceImportJob& job) {
  if (!job.refusal.empty() || job.gifStatus == kStatusOutOfMemory || job.gifInfo.frameCount > kImportDrawingsMax)
    return CauseOf(GifRefusal(job));
  if (job.gifStatus == kStatusNotFound) return "it could not be read";
  if (job.gifInfo.frameCount < 1) return "it is a GIF file that holds no whole frame";
  return "it is a GIF file whose frames could not be decoded: it is damaged or cut short";
}

// Every fitted frame of a finished GIF job as a cel held for as long as the GIF says, as one undo
// step; placing stops at the first frame that could not be fitted.
void LandGif(AppState& app, SequenceImportJob& job) {
  ImportRequests& im = app.requests.imports;
  const std::string& path = job.gifPath;
  if (job.status == kStatusCancelled) {
    std::printf("[app] import gif cancelled: %d of %d frames fitted from %s\n", job.progress.done.load(),
                job.progress.total.load(), path.c_str());
    std::fflush(stdout);
    im.importMessage = "Cancelled - nothing was placed.";
    ImportCancelled(app, "gif", path);
    return;
  }
  // The card's line says why, and so does the notice, which shows however the import was asked for.
  const auto refuse = [&](const std::string& cause, const std::string& message, std::string notice = {}) {
    im.importMessage = message;
    ImportFailed(app, "gif", path, cause, notice.empty() ? message : std::move(notice));
  };
  if (job.status != kOk || job.rasters.empty()) {
    const std::string cause = GifFailureCause(job);
    const std::string refusal = GifRefusal(job);
    // The card's general line; the notice names the file and what is wrong with it.
    refuse(cause, refusal,
           refusal == "Couldn't read that file as an animated GIF." ? "Couldn't import " + FileNameOf(path) + ": " +
                                                                          cause + "."
                                                                    : refusal);
    return;
  }
  Document& doc = app.editor.document;
  if (job.rasters.front().Empty()) {
    const std::string message = "Couldn't fit that GIF's " + std::to_string(job.gifInfo.width) + "x" +
                                std::to_string(job.gifInfo.height) + " frames to the canvas.";
    refuse(CauseOf(message), message);
    return;
  }
  if (doc.width != job.width || doc.height != job.height) {
    refuse("the canvas changed size while the GIF was read",
           "The canvas changed size while the GIF was read, so nothing was placed. Import it again.");
    return;
  }
  const Layer* target = doc.LayerAt(doc.LayerIndexById(job.layerId));
  if (doc.CutIndexById(job.cutId) < 0 || target == nullptr || target->locked) {
    refuse(CauseOf(kNowhere), kNowhere);
    return;
  }
  const std::int32_t n = std::int32_t(job.rasters.size());
  const GifTiming timing = RetimeGif(job.delays, n, job.fps);
  if (app.requests.floating.floatActive) CommitFloat(app);
  app.autosaver.StopWorker();
  ImportLanding landing("Import GIF");
  const std::string name = FileNameOf(path);
  std::int32_t placed = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    Image& raster = job.rasters[std::size_t(i)];
    char number[16];
    std::snprintf(number, sizeof number, " %03d", i + 1);
    Cel* cel = raster.Empty() ? nullptr : doc.NewCel(CutUtf8(name, 40) + number);
    if (cel == nullptr) break;
    cel->raster = std::move(raster);  // fitted to this canvas on the job
    const std::int32_t first = job.frame + timing.start[std::size_t(i)];
    const std::int32_t end = job.frame + timing.start[std::size_t(i) + 1];
    bool landed = landing.GrowCut(doc, job.cutId, end) == kOk;
    for (std::int32_t f = first; landed && f < end; ++f)
      landed = landing.Expose(doc, job.cutId, job.layerId, f, cel->id) == kOk;
    if (!landed) break;
    ++placed;
  }
  const std::int32_t frameSpan = timing.start[std::size_t(placed)];
  std::printf("[app] import gif: %d of %d drawings over %d frames <- %s\n", placed, n, frameSpan, path.c_str());
  std::fflush(stdout);
  PushLanding(app, landing);
  if (placed == 0) {
    refuse("none of its frames could be placed", "Couldn't place any of that GIF's frames.");
    return;
  }
  im.importMessage = GifPlacedMessage(timing, placed, job.fps);
  ImportSucceeded(app, "gif", path,
                  std::to_string(placed) + " drawings over " + std::to_string(frameSpan) + " frames");
  // The card's line goes with the card; a file that ended early is told where it cannot be missed.
  const std::string cutShort = GifCutShortNote(name, job.gifInfo, n, placed);
  if (!cutShort.empty()) ShowImportNotice(app, cutShort);
  static_cast<void>(FloatCelForTransform(app, doc.CutIndexById(job.cutId), doc.LayerIndexById(job.layerId), job.frame,
                                         frameSpan, &job.lift));
}

void ImportVideo(AppState& app, void* window) {
  ImportRequests& im = app.requests.imports;
  if (!im.importVideoRequested || app.videoJob) return;  // waits while a video import runs
  im.importVideoRequested = false;
  std::string path = TakePath(im);
  if (app.requests.stroke.strokeActive) return;
  // The menu offers no video import without an importer.
  if (app.pluginMenus.importerTable == nullptr && path.empty()) return;
  if (path.empty()) path = OpenFileDialog(window, app.pluginMenus.importerFilter, "Import Video");
  if (DialogStillUp()) im.importVideoRequested = true;
  if (path.empty()) return;
  // No file, an empty one or a folder is told as every import tells it, before a decoder is asked.
  if (const std::string why = FileUnreadCause(path); !why.empty()) {
    ImportFailed(app, "video", path, why);
    return;
  }
  if (app.pluginMenus.importerTable == nullptr) {
    ImportFailed(app, "video", path, "no video importer plug-in is loaded");
    return;
  }
  if (app.requests.floating.floatActive) CommitFloat(app);
  if (!StartVideoImport(app, path)) {
    const std::string& why = app.requests.videoImport.videoMessage;
    ImportFailed(app, "video", path, CauseOf(why), why);
  }
}

}  // namespace

const std::vector<DialogFilter>& AudioFileFilter() {
  static const std::vector<DialogFilter> filter = {{"Audio", {"wav", "mp3"}}, {"All files", {}}};
  return filter;
}

const std::vector<DialogFilter>& ImageFileFilter() {
  static const std::vector<DialogFilter> filter = {{"Images", {"png", "jpg", "jpeg", "bmp", "tga"}},
                                                   {"All files", {}}};
  return filter;
}

const std::vector<DialogFilter>& GifFileFilter() {
  static const std::vector<DialogFilter> filter = {{"Animated GIF", {"gif"}}, {"All files", {}}};
  return filter;
}

Status ReadAudioFile(const std::string& path, std::int32_t& sampleRate, std::int32_t& channels,
                     std::vector<std::int16_t>& samples) {
  SoundFacts facts;
  return ReadSoundFile(path, sampleRate, channels, samples, facts);
}

Status LoadUprightPicture(const std::string& path, Image& out) {
  ExifOrientation orientation = ExifOrientation::kUpright;
  if (const Status s = LoadPicture(path, out, orientation); s != kOk) return s;
  if (orientation == ExifOrientation::kUpright) return kOk;
  const int o = int(orientation);
  // Orientations 5-8 keep the stored rows as the seen columns; each then mirrors one way or both.
  const bool transpose = o >= 5;
  const bool mirrorX = o == 2 || o == 3 || o == 7 || o == 8;
  const bool mirrorY = o == 3 || o == 4 || o == 6 || o == 7;
  return ReorientImage(out, transpose, mirrorX, mirrorY, out);
}

Status FitImage(const Image& source, std::int32_t targetWidth, std::int32_t targetHeight, FittedImage& out) {
  if (source.width < 1 || source.height < 1 || source.Empty() || targetWidth < 1 || targetHeight < 1)
    return kStatusInvalid;
  if (source.width == targetWidth && source.height == targetHeight) {
    out.pixels = source;
    out.x = 0;
    out.y = 0;
    return kOk;
  }
  const double scale = std::min(double(targetWidth) / source.width, double(targetHeight) / source.height);
  const std::int32_t w = std::clamp(std::int32_t(source.width * scale + 0.5), 1, targetWidth);
  const std::int32_t h = std::clamp(std::int32_t(source.height * scale + 0.5), 1, targetHeight);
  Image scaled;
  Status s = scaled.Resize(w, h);
  if (s != kOk) return s;
  if (w == source.width && h == source.height) {
    scaled = source;
  } else {
    s = ResampleRegion(source, 0.0f, 0.0f, float(source.width), float(source.height), scaled);
    if (s != kOk) return s;
  }
  out.pixels = std::move(scaled);
  out.x = (targetWidth - w) / 2;
  out.y = (targetHeight - h) / 2;
  return kOk;
}

PixelRect DrawFitted(const FittedImage& fitted, Image& target, std::vector<std::uint8_t>* drawn) {
  const Image& src = fitted.pixels;
  const std::int32_t tw = target.width, th = target.height;
  if (drawn) drawn->assign(std::size_t(std::max(tw, 0)) * std::size_t(std::max(th, 0)), 0);
  if (src.width < 1 || src.height < 1 || src.Empty() || tw < 1 || th < 1 || target.Empty()) return PixelRect{};
  PixelRect box;
  for (std::int32_t y = 0; y < src.height; ++y) {
    const std::int32_t ty = fitted.y + y;
    if (ty < 0 || ty >= th) continue;
    const std::uint8_t* s = src.Row(y);
    std::uint8_t* d = target.Row(ty);
    for (std::int32_t x = 0; x < src.width; ++x) {
      const std::int32_t tx = fitted.x + x;
      if (tx < 0 || tx >= tw) continue;
      const std::uint8_t* sp = s + std::size_t(x) * 4;
      std::uint8_t* dp = d + std::size_t(tx) * 4;
      const std::uint32_t keep = 255u - sp[3];
      for (int c = 0; c < 4; ++c) dp[c] = std::uint8_t(std::min<std::uint32_t>(255u, sp[c] + (dp[c] * keep + 127u) / 255u));
      if (drawn && sp[3] != 0) (*drawn)[std::size_t(ty) * std::size_t(tw) + std::size_t(tx)] = 255;
    }
  }
  box.Include(PixelRect{std::max(fitted.x, 0), std::max(fitted.y, 0), std::min(fitted.x + src.width, tw) - 1,
                        std::min(fitted.y + src.height, th) - 1});
  return box;
}

Status FitImageInto(const Image& source, Image& target) {
  FittedImage fitted;
  const Status s = FitImage(source, target.width, target.height, fitted);
  if (s == kOk) DrawFitted(fitted, target);
  return s;
}

std::string ImportPastLimits(const Document& doc, std::int64_t drawings, std::int64_t frames) {
  return ImportPastLimits(doc.width, doc.height, drawings, frames);
}

std::string ImportPastLimits(std::int32_t width, std::int32_t height, std::int64_t drawings, std::int64_t frames) {
  const std::int64_t celBytes = std::int64_t(width) * height * 4;
  char text[200];
  if (drawings > kImportDrawingsMax || drawings * celBytes > kImportCelBytesMax) {
    std::snprintf(text, sizeof text, "That's %lld drawings at %dx%d - more than one import places (%lld, at most %.0f GB).",
                  static_cast<long long>(drawings), width, height, static_cast<long long>(kImportDrawingsMax),
                  double(kImportCelBytesMax) / 1073741824.0);
    return text;
  }
  if (frames > kImportFramesMax) {
    std::snprintf(text, sizeof text, "That would cover %lld film frames - more than one import places (%lld).",
                  static_cast<long long>(frames), static_cast<long long>(kImportFramesMax));
    return text;
  }
  return {};
}

GifTiming RetimeGif(const std::vector<std::int32_t>& delays, std::int32_t frames, float fps) {
  GifTiming t;
  const std::int32_t n = std::max(frames, 0);
  t.start.assign(std::size_t(n) + 1, 0);
  double sum = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t given = std::size_t(i) < delays.size() ? delays[std::size_t(i)] : 0;
    const std::int32_t delay = given > 10 ? given : 100;
    if (i == 0 || delay < t.shortestMs) t.shortestMs = delay;
    if (i == 0 || delay > t.longestMs) t.longestMs = delay;
    sum += delay;
    // Held within reach of a 32-bit frame number whatever the delays; the limits refuse far sooner.
    const std::int32_t end = std::int32_t(std::lround(std::min(double(fps) * sum / 1000.0, 1.0e9)));
    const std::int32_t at = t.start[std::size_t(i)];
    if (at < end) {
      t.start[std::size_t(i) + 1] = end;
    } else {
      t.start[std::size_t(i) + 1] = at + 1;
      ++t.quicker;
    }
  }
  return t;
}

std::string GifPlacedMessage(const GifTiming& t, std::int32_t placed, float fps) {
  char text[512];
  const std::int32_t span = t.start.empty() ? 0 : t.start[std::size_t(std::clamp<std::int32_t>(placed, 0, std::int32_t(t.start.size()) - 1))];
  std::string out;
  std::snprintf(text, sizeof text, "Placed %d drawings over %d frames at %g fps.", placed, span, double(fps));
  out = text;
  if (t.shortestMs == t.longestMs)
    std::snprintf(text, sizeof text, " Every frame held %d ms (%.4g fps in the file).", t.shortestMs,
                  1000.0 / std::max(t.shortestMs, 1));
  else
    std::snprintf(text, sizeof text, " Frame delays ran %d-%d ms; each hold rounds to the nearest whole frame.",
                  t.shortestMs, t.longestMs);
  out += text;
  if (t.quicker > 0) {
    std::snprintf(text, sizeof text,
                  " %d were quicker than a single frame and got one anyway, so it runs a little longer than the GIF.",
                  t.quicker);
    out += text;
  }
  return out;
}

std::string GifCutShortNote(const std::string& name, const GifInfo& info, std::int32_t held, std::int32_t placed) {
  if (!info.cutShort || held < 1 || placed < 1) return {};
  const std::string frames = held == 1 ? "1 whole frame" : std::to_string(held) + " whole frames";
  std::string note = name + " is cut short: the file ends before the GIF does, and holds only the first " + frames;
  if (placed >= held) return note + ", which Velmo imported.";
  return note + ", of which Velmo imported " + std::to_string(placed) + ".";
}

std::string UnreadPicturesNotice(std::int32_t placed, std::int32_t total, const std::vector<std::string>& unread) {
  constexpr std::size_t kNamed = 4;
  std::string names;
  const std::size_t shown = std::min(unread.size(), kNamed);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) names += i + 1 == shown && unread.size() <= kNamed ? " and " : ", ";
    names += CutUtf8(unread[i], 60);
  }
  if (unread.size() > kNamed) names += " and " + std::to_string(unread.size() - kNamed) + " more";
  const bool one = unread.size() == 1;
  return "Placed " + std::to_string(placed) + " of " + std::to_string(total) + " pictures. Couldn't read " + names +
         (one ? ", so its frame was left as it was." : ", so their frames were left as they were.");
}

std::string WhyPictureUnread(const std::string& path) {
  switch (QueryPathTarget(path)) {
    case PathKind::kFolder: return "is a folder, not a picture";
    case PathKind::kMissing: return "is not there any more";
    case PathKind::kOther: return "is not a file";
    default: break;
  }
  std::FILE* f = OpenFileToRead(path);
  if (f == nullptr) return "could not be opened";
  std::fclose(f);
  return "is not a picture Velmo can read (PNG, JPEG, BMP or TGA)";
}

std::string NoPicturesReadNotice(const std::vector<std::string>& paths) {
  constexpr std::size_t kNamed = 4;
  std::string text = paths.size() == 1 ? std::string("Nothing was placed: ")
                                       : "None of the " + std::to_string(paths.size()) +
                                             " pictures could be read, so nothing was placed: ";
  const std::size_t shown = std::min(paths.size(), kNamed);
  for (std::size_t i = 0; i < shown; ++i) {
    // A folder chosen with a trailing separator is named by its last part all the same.
    std::string path = paths[i];
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    if (i > 0) text += "; ";
    text += CutUtf8(FileNameOf(path), 60) + " " + WhyPictureUnread(paths[i]);
  }
  if (paths.size() > kNamed) text += "; and " + std::to_string(paths.size() - kNamed) + " more";
  return text + ".";
}

void ShowImportNotice(AppState& app, std::string text, const char* title) {
  app.requests.imports.importNotice = std::move(text);
  app.requests.imports.importNoticeTitle = title;
  app.requests.imports.importNoticeOpen = true;
}

void ServeImportRequests(AppState& app, void* window) {
  ImportRequests& im = app.requests.imports;
  // While a save or an export reads the film the requests wait, and so do the video's frames;
  // the requests also wait for a stroke or a line drag to end, so a path asked for meanwhile
  // is not lost.
  if (FilmBusy(app) || PointerEditLive(app)) return;
  if (im.importAudioRequested) ImportAudio(app, window);
  if (im.importImageRequested) ImportImage(app, window);
  if (im.importSequenceRequested) ImportSequence(app, window);
  if (im.importGifRequested) ImportGif(app, window);
  ImportVideo(app, window);
}

void HandleImportRequests(AppState& app, void* window) {
  ServeImportRequests(app, window);
  CollectSequence(app);
  DrainVideoImport(app);
}

void StopSequenceImport(AppState& app) {
  if (!app.sequenceJob) return;
  const std::unique_ptr<SequenceImportJob> dropped = std::move(app.sequenceJob);  // cancels and joins
  app.requests.imports.sequenceCard.shown = false;
  app.requests.imports.sequenceCardGif = false;
  std::printf("[app] import sequence dropped: the film it was meant for is gone\n");
  std::fflush(stdout);
  // Ended all the same, for whoever waits on it; the new film is what the window shows now.
  const bool gif = !dropped->gifPath.empty();
  ImportFailed(app, gif ? "gif" : "sequence", gif ? dropped->gifPath : dropped->folder,
               "the film it was meant for was replaced", {}, true);
}

}  // namespace velmo
