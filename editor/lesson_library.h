#pragma once
// The lessons the program offers: every ".ini" file of the "tutorials" folder beside it, read
// once per run the first time a list of lessons is needed (the start screen's tutorial side or
// Help > Tutorials), after the stock lessons were installed there. Lessons with an error stay in
// the list so the user sees why they cannot be started.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/lesson_file.h"

namespace velmo {

struct LessonLibrary {
  std::vector<Lesson> lessons;  // in path order
  bool scanned = false;
};

// The process-wide list (UI thread only).
LessonLibrary& Lessons();

// At most this many lessons are listed: a folder flooded with files must not stall the start
// screen reading them all.
inline constexpr std::size_t kMaxLessons = 256;

// Installs the stock lessons into `folder`, then replaces the library's list with the lessons of
// every file there whose name ends in ".ini" (exact case), sorted by path; sets scanned. Past
// kMaxLessons files the rest are left unread and a "[lesson]" line says how many.
void ScanLessonFolder(const std::string& folder, LessonLibrary& library);

// ScanLessonFolder over DataFilePath("tutorials") into Lessons().
void ScanLessons();
// Scans first when the list was never read; the number of lessons.
std::int32_t LessonCount();
// Null for an index outside the list.
const Lesson* LessonAt(std::int32_t index);

}  // namespace velmo
