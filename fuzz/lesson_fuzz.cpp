// Lesson files: any bytes give a lesson that is either runnable (a step, each step saying
// something) or carries an error, and every warning names its line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "io/lesson_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::Lesson lesson;
  lesson.name = "stem";
  std::vector<std::string> warnings;
  velmo::ParseLessonText(std::string_view(reinterpret_cast<const char*>(data), size), lesson, &warnings);
  if (lesson.error.empty()) {
    if (lesson.steps.empty() || lesson.name.empty()) std::abort();
    for (const velmo::LessonStep& step : lesson.steps)
      if (step.say.empty()) std::abort();
  }
  for (const std::string& w : warnings)
    if (w.rfind("line ", 0) != 0) std::abort();
  velmo::StockLessonRevisionOf(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
