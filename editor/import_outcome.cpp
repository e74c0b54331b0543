#include "editor/import_outcome.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "editor/app_state.h"
#include "editor/import_actions.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

void Record(AppState& app, const char* kind, const std::string& path, bool ok, std::string cause,
            std::string summary) {
  ImportOutcome& o = app.requests.imports.lastImport;
  ++o.ended;
  o.kind = kind;
  o.path = path;
  o.ok = ok;
  o.cause = std::move(cause);
  o.summary = std::move(summary);
}

// The one look every import of a single file takes before its reader or decoder starts: why no
// reader should open what stands at `path` (no file, a folder, a device or pipe, a file that will
// not open, an empty one), else empty with up to `count` leading bytes in `head` and how many in `got`.
std::string LookAtFile(const std::string& path, unsigned char* head, std::size_t count, std::size_t& got) {
  got = 0;
  // Asked before anything opens it: opening a pipe would block.
  if (std::string cause = NotAFileCause(QueryPathTarget(path)); !cause.empty()) return cause;
  std::FILE* f = OpenFileToRead(path);
  if (f == nullptr) return "it could not be opened";
  got = std::fread(head, 1, count, f);
  std::fclose(f);
  return got == 0 ? "it is empty" : std::string();
}

}  // namespace

void ImportSucceeded(AppState& app, const char* kind, const std::string& path, std::string summary) {
  Record(app, kind, path, true, {}, std::move(summary));
}

void ImportFailed(AppState& app, const char* kind, const std::string& path, const std::string& cause,
                  std::string notice, bool noticeElsewhere) {
  std::printf("[app] import %s FAILED <- %s: %s\n", kind, path.c_str(), cause.c_str());
  std::fflush(stdout);
  Record(app, kind, path, false, cause, {});
  if (noticeElsewhere) return;
  if (notice.empty()) {
    // A folder chosen with a trailing separator is named by its last part all the same.
    std::string name = path;
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    const bool closed = !cause.empty() && (cause.back() == '?' || cause.back() == '.' || cause.back() == '!');
    notice = "Couldn't import " + FileNameOf(name) + ": " + cause + (closed ? "" : ".");
  }
  ShowImportNotice(app, std::move(notice));
}

void ImportCancelled(AppState& app, const char* kind, const std::string& path) {
  Record(app, kind, path, false, "it was cancelled, and nothing was placed", {});
}

std::string CauseOf(std::string sentence) {
  if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
  // Only a capital that starts a word is lowered: a path or "GIF" keeps its letters.
  if (sentence.size() > 1 && sentence[0] >= 'A' && sentence[0] <= 'Z' &&
      ((sentence[1] >= 'a' && sentence[1] <= 'z') || sentence[1] == '\'' || sentence[1] == ' '))
    sentence[0] = char(sentence[0] - 'A' + 'a');
  return sentence;
}

std::string NotAFileCause(PathKind kind) {
  switch (kind) {
    case PathKind::kFile: return {};
    case PathKind::kFolder: return "it is a folder";
    case PathKind::kOther: return "it is not a file but a device or pipe";
    default: break;
  }
  return "the file isn't there";
}

std::string FileUnreadCause(const std::string& path) {
  unsigned char head[1] = {};
  std::size_t n = 0;
  return LookAtFile(path, head, sizeof head, n);
}

std::string PictureUnreadCause(const std::string& path) {
  unsigned char head[8] = {};
  std::size_t n = 0;
  if (std::string cause = LookAtFile(path, head, sizeof head, n); !cause.empty()) return cause;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const char* format = nullptr;
  if (n >= 8 && std::memcmp(head, kPng, 8) == 0) format = "PNG";
  else if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) format = "JPEG";
  else if (n >= 2 && head[0] == 'B' && head[1] == 'M') format = "BMP";
  if (format != nullptr)
    return std::string("it is a ") + format + " file Velmo could not decode: it is damaged, cut short or too large";
  return "it isn't a picture Velmo can read (PNG, JPEG, BMP or TGA)";
}

std::string GifUnreadCause(const std::string& path) {
  unsigned char head[4] = {};
  std::size_t n = 0;
  if (std::string cause = LookAtFile(path, head, sizeof head, n); !cause.empty()) return cause;
  if (n < 4 || std::memcmp(head, "GIF8", 4) != 0) return "it isn't a GIF file";
  return {};
}

std::string VideoImportCause(bool cancelled, std::int32_t status, std::int32_t placed, const char* importerError,
                             float startSeconds) {
  if (cancelled) return placed > 0 ? std::string() : "it was cancelled before any frame landed";
  if (status == 0 || status == kStatusUnavailable) {
    if (placed > 0) return {};
    return startSeconds > 0.0f ? "it has no video frames past the start point"
                               : "it holds no video frames (is it sound only?)";
  }
  if (placed > 0) return {};
  if (importerError != nullptr && importerError[0] != '\0') return CauseOf(importerError);
  return "the video importer refused the file";
}

}  // namespace velmo
