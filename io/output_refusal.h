#pragma once
// What a console mode (a self-test, `--screenshot`) may write over. It writes a new file, or
// replaces its own output: a file this run wrote, or one of an earlier run known by the mark the
// mode puts in it (io/selftest_mark.h) or by holding the very bytes it writes again. Never a
// project of Velmo's, whatever the name, the links to it or the path's text; never a file that
// merely starts as the mode's output does.

#include <string>
#include <string_view>

namespace velmo {

enum class OutputRefusal {
  kNone,       // nothing stands there, or the mode's own output
  kProject,    // a project (by what it holds: IsProjectPath), or a place inside a folder project
  kOtherKind,  // a file the mode did not write
};

// Whether `path` is a project of Velmo's (IsProjectPath) or a place inside a folder project, judged
// where it leads: a link on the way (the path itself or a folder above it) is followed first.
bool IsOrInsideProject(const std::string& path);

// Whether a console mode may write `bytes` (the whole of its output, marked when it is a picture:
// AddSelfTestMark) at `path`. Empty `bytes` asks only whether `path` is a project or in one.
OutputRefusal LookAtConsoleOutput(const std::string& path, std::string_view bytes);

// Why, in words that follow "Won't write <path>: "; empty for kNone.
std::string OutputRefusalText(OutputRefusal refusal);

}  // namespace velmo
