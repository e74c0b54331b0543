#pragma once
// The import action: sound files as new sound tracks, a still image into the cel under the
// playhead, image sequences and animated GIFs onto the active layer, and video through the
// importer plug-in (editor/video_import.h). Each request may carry its path in importPath;
// without one a file dialog asks. Every import that changes the drawings is one undo step, and
// a file that cannot be read or placed changes nothing and says why.
// Per frame on the UI thread; results are "[app] " lines on standard output and card messages.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "model/image.h"
#include "model/pixel_rect.h"
#include "model/status.h"
#include "platform/file_dialogs.h"

namespace velmo {

const std::vector<DialogFilter>& AudioFileFilter();
const std::vector<DialogFilter>& ImageFileFilter();
const std::vector<DialogFilter>& GifFileFilter();

// A WAV or MP3 read by what the file holds (io/sound_file.h); ReadSoundFile's status.
Status ReadAudioFile(const std::string& path, std::int32_t& sampleRate, std::int32_t& channels,
                     std::vector<std::int16_t>& samples);

// A still picture (PNG, JPEG, BMP or TGA) the way viewers show it: decoded, then turned and
// mirrored as its EXIF orientation says. LoadPng's status, or the allocator's for the turn.
Status LoadUprightPicture(const std::string& path, Image& out);

// The source scaled (when the sizes differ) to fit the target, keeping its aspect, ready to be
// drawn centred at (x, y).
struct FittedImage {
  Image pixels;
  std::int32_t x = 0;
  std::int32_t y = 0;
};
// kStatusInvalid for an empty source or target size; the resampler's or allocator's status when
// the scaled copy cannot be made.
Status FitImage(const Image& source, std::int32_t targetWidth, std::int32_t targetHeight, FittedImage& out);
// Premultiplied source-over of the fitted image onto the target. `drawn`, when given, becomes a
// target-sized mask (255 where a pixel with any coverage landed); returns the box drawn over.
PixelRect DrawFitted(const FittedImage& fitted, Image& target, std::vector<std::uint8_t>* drawn = nullptr);
// FitImage then DrawFitted; nothing is drawn when the fit fails.
Status FitImageInto(const Image& source, Image& target);

// The hold of every GIF frame on film frames: frame i covers start[i] .. start[i + 1] - 1.
struct GifTiming {
  std::vector<std::int32_t> start;  // n + 1 entries
  std::int32_t quicker = 0;         // frames shorter than one film frame, given one anyway
  std::int32_t shortestMs = 0;      // of the delays used
  std::int32_t longestMs = 0;
};
// Delays of 10 ms or less (or missing) count as 100 ms.
GifTiming RetimeGif(const std::vector<std::int32_t>& delays, std::int32_t frames, float fps);
// Every picture an import places becomes a canvas-sized cel held in memory, and every film frame
// it covers an exposure: a GIF of a million 1x1 frames or a folder of thousands of images would
// take the program down. An import stays within these, or is refused before it changes anything.
inline constexpr std::int64_t kImportDrawingsMax = 2000;                 // as many as a video import takes
inline constexpr std::int64_t kImportCelBytesMax = 8ll * 1024 * 1024 * 1024;
inline constexpr std::int64_t kImportFramesMax = 24 * 60 * 60;          // an hour of film at 24 fps
// Empty when `drawings` new cels covering `frames` film frames fit the limits, else the reason.
std::string ImportPastLimits(const Document& doc, std::int64_t drawings, std::int64_t frames);
// The same for a canvas of width x height.
std::string ImportPastLimits(std::int32_t width, std::int32_t height, std::int64_t drawings, std::int64_t frames);
// The GIF card's line after placing `placed` drawings.
std::string GifPlacedMessage(const GifTiming& timing, std::int32_t placed, float fps);
// For a GIF that ends before its trailer (GifInfo::cutShort), the notice after `placed` of its
// `held` whole frames landed: "<name> is cut short: ...", as a cut WAV is told; empty for a
// whole file or when nothing landed.
std::string GifCutShortNote(const std::string& name, const GifInfo& info, std::int32_t held, std::int32_t placed);

// True when the name ends in ".png", ".jpg", ".jpeg", ".bmp" or ".tga" in any case.
bool IsSequenceImage(const std::string& name);
// The pictures an image-sequence import of `folder` takes, as paths in natural order: regular
// files named as IsSequenceImage, names starting with "." (hidden companions) left out. Empty when
// the folder cannot be listed.
std::vector<std::string> FolderImages(const std::string& folder);
// The same over the names of `folder` already listed.
std::vector<std::string> SequenceImages(const std::string& folder, const std::vector<std::string>& names);

// The notice after a sequence import that placed `placed` of `total` pictures: it names the files
// that could not be read (the first few, then how many more) and says their frames were left.
std::string UnreadPicturesNotice(std::int32_t placed, std::int32_t total, const std::vector<std::string>& unread);

// The per-frame import action; `window` owns the file dialogs. An image sequence or an animated
// GIF is read on a job of its own (editor/sequence_import.h) with the progress card, and lands in
// a later frame.
void HandleImportRequests(AppState& app, void* window);
// Only the requests' part of it: starts (or refuses, or for a sound or a still picture, lands)
// what is asked for, without landing the jobs already running. The bridge's "import" runs it at
// once, so it can answer from how the import ended (lastImport) or that its job has started.
void ServeImportRequests(AppState& app, void* window);
// Cancels and drops a sequence or GIF whose pictures are still being read (the film is being
// replaced): nothing of it lands.
void StopSequenceImport(AppState& app);

// Why the picture at `path` could not be read, as the end of a sentence that starts with its name:
// "is a folder, not a picture", "is not there any more", "could not be opened" or "is not a
// picture Velmo can read (PNG, JPEG, BMP or TGA)".
std::string WhyPictureUnread(const std::string& path);
// The notice after a sequence import that could read none of `paths`: each (the first few) by
// name with why.
std::string NoPicturesReadNotice(const std::vector<std::string>& paths);

// Opens the import notice with why an import placed nothing (or, titled "Export", why an export
// wrote nothing).
void ShowImportNotice(AppState& app, std::string text, const char* title = "Import");

}  // namespace velmo
