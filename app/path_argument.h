#pragma once
// How a bridge command reads the path it is given, one way for every command that takes one
// (shot, import, open): a path in quotes ("..." or '...', no escapes, so a Windows path's
// backslashes stay as they are) ends at the matching quote and may be followed by other words;
// a path without quotes is the rest of the line, blanks and all.

#include <string>
#include <vector>

namespace velmo {

struct PathArgument {
  std::string path;
  std::vector<std::string> after;  // the words after a quoted path
  bool quoted = false;
  std::string error;               // "error: ...\n" when the text cannot be read as a path
};

// Reads `text` (a command's argument, blanks at either end ignored). An empty text gives an empty
// path and no error: whether a path is required is the command's to say.
PathArgument ReadPathArgument(const std::string& text);

// The path of a command that takes one path and nothing after it (import, open): empty with an
// "error: ...\n" reply in `error` when the text is no single path.
std::string ReadLonePath(const std::string& text, const std::string& command, std::string& error);

}  // namespace velmo
