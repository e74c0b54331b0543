#pragma once
// How an import ended, told the same way whoever asked for it (a menu, a dialog, the bridge):
// one "[app] import <kind> FAILED <- <path>: <cause>" line on a failure, the notice in the window,
// and the record in lastImport that the bridge answers from. The causes are the end of a
// sentence ("could not import gif <path>: it isn't a GIF file"), judged from what stands at the
// path and what its reader found, never from the name.

#include <cstdint>
#include <string>

#include "platform/path_ops.h"

namespace velmo {

struct AppState;

// The import ended and something landed: recorded for whoever asked (the caller prints its own
// "[app] import ..." line of what landed).
void ImportSucceeded(AppState& app, const char* kind, const std::string& path, std::string summary);

// The import ended with nothing placed: the FAILED line with the cause, the record, and the
// notice (`notice`, or "Couldn't import <name>: <cause>." when empty) unless `noticeElsewhere`
// (the pose-pack card says it instead).
void ImportFailed(AppState& app, const char* kind, const std::string& path, const std::string& cause,
                  std::string notice = {}, bool noticeElsewhere = false);

// The artist cancelled it and nothing landed: recorded only (the caller's line says it, and no
// notice is needed for what the artist asked for).
void ImportCancelled(AppState& app, const char* kind, const std::string& path);

// A notice's sentence as a cause: the first letter lowered when it starts a word ("Nowhere to
// put it." -> "nowhere to put it"), the closing full stop dropped.
std::string CauseOf(std::string sentence);

// What stands at `path` when it is not a readable file: "it is a folder", "the file isn't there",
// "it is not a file but a device or pipe"; empty for a file.
std::string NotAFileCause(PathKind kind);

// Why no reader should open the file at `path`, judged before any does: why it is no file, "it
// could not be opened" or "it is empty"; empty when a file with bytes in it stands there. Every
// import of one file (sound, picture, GIF, video) names these in the same words.
std::string FileUnreadCause(const std::string& path);

// Why a still picture was not read, from what the file holds: "it is empty", "it is a PNG file
// Velmo could not decode: it is damaged or cut short", "it isn't a picture Velmo can read (PNG,
// JPEG, BMP or TGA)", or why it is no file at all.
std::string PictureUnreadCause(const std::string& path);

// Why the file at `path` cannot be an animated GIF, judged before any frame is decoded: no file,
// an empty one or one that does not begin as a GIF. Empty when it may be one.
std::string GifUnreadCause(const std::string& path);

// Why a video import placed nothing: the importer's error, or that the footage held no frames
// (past `startSeconds`, when that is not 0). Empty when frames landed and nothing failed.
std::string VideoImportCause(bool cancelled, std::int32_t status, std::int32_t placed, const char* importerError,
                             float startSeconds);

}  // namespace velmo
