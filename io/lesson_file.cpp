/*
 * Turns lesson text into a Lesson and reads the revision out of a stock lesson's header line.
 * ParseLessonFile loads the bytes, sets the default name and hands the text to ParseLessonText,
 * which walks the lines once, opening a step at "[step]" and adding later keys to the newest step.
 * Bad lines become warnings and parsing goes on, while structural errors go into lesson.error. The
 * revision readers need the first line alone and do not parse the lesson.
 */
#include "io/lesson_file.h"

#include <cstdio>
#include <string>

#include "io/read_file.h"
#include "io/text_lines.h"
#include "platform/path_ops.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

constexpr std::int32_t kRevisionCap = 1000000;

}  // namespace

// Steps are appended and lesson.error is never cleared here, so the caller passes a fresh Lesson.
// Warnings gathered before an error stay in the list.
void ParseLessonText(std::string_view text, Lesson& lesson, std::vector<std::string>* warnings) {
  const std::vector<std::string_view> lines = SplitTextLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::size_t lineNumber = n + 1;
    std::string_view raw = lines[n];
    if (n == 0) raw = DropByteOrderMark(raw);
    if (raw.size() > kLessonLineMaxBytes) {
      WarnAtLine(warnings, lineNumber, "longer than " + std::to_string(kLessonLineMaxBytes) + " bytes - skipped");
      continue;
    }
    if (!IsPlainTextLine(raw)) {
      WarnAtLine(warnings, lineNumber, "not text - skipped");
      continue;
    }
    const std::string_view line = TrimBlanks(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line == "[step]") {
      lesson.steps.emplace_back();
      continue;
    }
    // Skipping the line opens no step, so keys below it still go to the step before it.
    if (line.front() == '[') {
      WarnAtLine(warnings, lineNumber, "unknown section " + QuotedForWarning(line) + " - skipped");
      continue;
    }
    // The first '=' splits the line, so a value may hold more of them: "until=a=b" gives the key
    // "until" and the value "a=b".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      WarnAtLine(warnings, lineNumber, "no '=' - skipped");
      continue;
    }
    const std::string_view key = TrimBlanks(line.substr(0, eq));
    const std::string_view value = TrimBlanks(line.substr(eq + 1));
    if (key.empty()) {
      WarnAtLine(warnings, lineNumber, "no key before '=' - skipped");
      continue;
    }
    if (key == "name") {
      // Even an empty one: the menus show the file's stem for a lesson without a name.
      lesson.name = std::string(value);
      continue;
    }
    // Before the first step no other key means anything: a misspelt or misplaced one would
    // otherwise lose its text without a word, so the lesson says why it cannot run.
    if (lesson.steps.empty()) {
      lesson.error = QuotedForWarning(key) + "= before the first [step]";
      return;
    }
    LessonStep& step = lesson.steps.back();
    // Repeated say lines add paragraphs in order; for point and until the last line wins.
    if (key == "say") {
      step.say.emplace_back(value);  // an empty paragraph still counts: the step says something
    } else if (key == "point") {
      step.point = std::string(value);
    } else if (key == "until") {
      step.until = std::string(value);
    } else {
      WarnAtLine(warnings, lineNumber, "unknown key " + QuotedForWarning(key) + " - skipped");
    }
  }
  if (lesson.steps.empty()) {
    lesson.error = "no [step] in the file";
    return;
  }
  for (const LessonStep& step : lesson.steps) {
    if (step.say.empty()) {
      lesson.error = "a [step] with nothing to say";
      return;
    }
  }
}

void ParseLessonFile(const std::string& path, Lesson& lesson) {
  std::vector<std::uint8_t> bytes;
  const ReadFileResult read = ReadWholeFile(path, kLessonFileMaxBytes, bytes);
  if (read != ReadFileResult::kOk) {
    lesson.error = read == ReadFileResult::kTooLarge ? "the file is too large" : "could not open the file";
    std::fprintf(stderr, "[lesson] %s: %s\n", path.c_str(), lesson.error.c_str());
    return;
  }
  // Set before parsing so that a name= line can replace it. A failed read returns earlier and
  // leaves the name as it was.
  lesson.name = FileStemOf(path);
  std::vector<std::string> warnings;
  ParseLessonText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), lesson, &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "[lesson] %s: %s\n", path.c_str(), w.c_str());
}

std::string LessonTitle(const Lesson& lesson) {
  return lesson.name.empty() ? FileStemOf(lesson.path) : lesson.name;
}

std::int32_t StockLessonRevisionOf(std::string_view firstLine) {
  firstLine = DropByteOrderMark(firstLine);
  // substr clamps to the line's length, so a line shorter than the header compares unequal and
  // gives -1.
  if (firstLine.substr(0, kStockLessonHeader.size()) != kStockLessonHeader) return -1;
  std::int64_t revision = 0;
  for (std::size_t i = kStockLessonHeader.size(); i < firstLine.size(); ++i) {
    const char c = firstLine[i];
    if (c < '0' || c > '9') break;
    revision = revision * 10 + (c - '0');
    // Checked after each digit: the value before the test is at most 1000000 * 10 + 9, so neither
    // the multiplication nor the final narrowing can overflow.
    if (revision > kRevisionCap) return kRevisionCap;  // no revision this large was ever written
  }
  return std::int32_t(revision);
}

std::int32_t ReadStockLessonRevision(const std::string& path) {
  std::FILE* f = OpenFileToRead(path);
  if (!f) return -1;
  char line[128];  // the header is short; a longer first line still starts with it or not
  const std::size_t got = std::fread(line, 1, sizeof line, f);
  std::fclose(f);
  // The buffer has no terminator, so the view is bounded by the bytes read. An empty file gives an
  // empty view and -1; a CR before the line feed merely ends the digits.
  std::string_view first(line, got);
  const std::size_t end = first.find('\n');
  if (end != std::string_view::npos) first = first.substr(0, end);
  return StockLessonRevisionOf(first);
}

}  // namespace velmo
