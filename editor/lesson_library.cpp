/*
 * Fills a list of lessons from a folder and serves it by index. LessonCount triggers the first
 * scan while LessonAt only reads what is there, so count first; a new scan ends the life of
 * pointers LessonAt gave out.
 */
#include "editor/lesson_library.h"

#include <algorithm>
#include <cstdio>

#include "editor/stock_lessons.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {

LessonLibrary& Lessons() {
  static LessonLibrary library;
  return library;
}

void ScanLessonFolder(const std::string& folder, LessonLibrary& library) {
  // Set before the folder is read, so one that cannot be listed is not tried again on every
  // LessonCount.
  library.scanned = true;
  library.lessons.clear();
  InstallStockLessons(folder);
  std::vector<std::string> names;
  if (!ListFolder(folder, names)) return;
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    // The length test keeps the compare offset in range and skips a file named just ".ini".
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".ini") != 0) continue;
    const std::string path = folder + PathSeparator() + name;
    if (QueryPath(path) != PathKind::kFile) continue;
    paths.push_back(path);
  }
  // Sorted before the cut, so which lessons stay does not depend on the listing order.
  std::sort(paths.begin(), paths.end());
  if (paths.size() > kMaxLessons) {
    std::fprintf(stderr, "[lesson] %zu lesson files in %s; only the first %zu are listed\n", paths.size(),
                 folder.c_str(), kMaxLessons);
    paths.resize(kMaxLessons);
  }
  for (const std::string& path : paths) {
    Lesson lesson;
    lesson.path = path;
    ParseLessonFile(path, lesson);
    library.lessons.push_back(std::move(lesson));
  }
}

void ScanLessons() { ScanLessonFolder(DataFilePath("tutorials"), Lessons()); }

std::int32_t LessonCount() {
  if (!Lessons().scanned) ScanLessons();
  return std::int32_t(Lessons().lessons.size());
}

const Lesson* LessonAt(std::int32_t index) {
  const std::vector<Lesson>& list = Lessons().lessons;
  if (index < 0 || std::size_t(index) >= list.size()) return nullptr;
  return &list[std::size_t(index)];
}

}  // namespace velmo
