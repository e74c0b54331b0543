#pragma once
// The seven lessons that ship inside the program, and their installation into the lessons folder
// beside it. Each installed file starts with a stock header that carries its revision; a file the
// program wrote for an older revision is rewritten, a file of the user's own under a stock name is
// kept as "<name>.bak" before the stock text takes its place, and an up-to-date file is left
// alone even when the user edited it.

#include <cstdint>
#include <span>
#include <string>

namespace velmo {

inline constexpr std::int32_t kStockLessonRevision = 8;

struct StockLesson {
  const char* fileName;  // "00 Your First Animation.ini"
  const char* text;      // the lesson's lines, "\n" ended, without the stock header
};

std::span<const StockLesson> StockLessons();

// The stock header and the note under it, "\n" ended.
std::string StockLessonHeader();

// Creates the folder (and its parents) and installs every stock lesson that is missing or out of
// date. Files are written with CR LF line ends. A folder that cannot be made installs nothing; a
// file that cannot be moved aside or written is skipped. Each failure is posted with its cause
// (PostWriteFailure) for the next frame to tell.
void InstallStockLessons(const std::string& folder);

}  // namespace velmo
