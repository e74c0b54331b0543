#pragma once
// lesson_file: the interactive lessons' text files. A lesson is a name and a list of steps; each
// step says one or more paragraphs, may point at a named control of the window and may wait for
// a condition. One item a line:
//
//   ; a comment            name=Lesson Name      [step]
//   say=A paragraph.       point=strip.hole      until=tool brush
//
// An optional UTF-8 byte-order mark is dropped, every line is trimmed of blanks, CR and LF, and
// keys and values are case-sensitive. A line that cannot be read (too long, not text, an unknown
// section, an unknown key inside a step) is skipped with a warning; any key but `name` before the
// first "[step]" ends the parse with an error, as does a file without a step or a step without a
// `say` line. An empty `name=` empties the name and an empty `say=` is an empty paragraph.
//
// Limits: a lesson file above kLessonFileMaxBytes is not read; lines longer than
// kLessonLineMaxBytes are skipped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

inline constexpr std::uint64_t kLessonFileMaxBytes = std::uint64_t{1} << 20;
inline constexpr std::size_t kLessonLineMaxBytes = 4096;

// The first line of a lesson file the program wrote itself, followed by its revision number.
inline constexpr std::string_view kStockLessonHeader = "; velmo stock lesson, revision ";

struct LessonStep {
  std::vector<std::string> say;  // paragraphs, in file order
  std::string point;             // a named rect of the window, may be empty
  std::string until;             // the condition that ends the step, may be empty
};

struct Lesson {
  std::string name;   // shown in menus and the overlay; the file's stem unless the file names it
  std::string path;   // UTF-8
  std::string error;  // empty when the lesson can be run; else one line for the user
  std::vector<LessonStep> steps;
};

// Applies the lines of `text` to `lesson` (whose name already holds its default). Lines that are
// skipped are reported in `warnings` as "line N: ..." when it is given.
void ParseLessonText(std::string_view text, Lesson& lesson, std::vector<std::string>* warnings);

// Fills `lesson` from the file at `path`: name = the file's stem, then the file's lines. A file
// that cannot be read gets the error "could not open the file" (or "the file is too large").
// Skipped lines are printed to standard error as "[lesson] <path>: line N: ...".
void ParseLessonFile(const std::string& path, Lesson& lesson);

// What menus and the lesson card call the lesson: its name, or its file's stem when the file
// emptied the name.
std::string LessonTitle(const Lesson& lesson);

// The revision of a stock lesson from its first line (a leading byte-order mark is dropped):
// the digits after kStockLessonHeader (0 when none follow), or -1 without the header.
std::int32_t StockLessonRevisionOf(std::string_view firstLine);
// The same for the first line of a file; -1 when it cannot be opened.
std::int32_t ReadStockLessonRevision(const std::string& path);

}  // namespace velmo
