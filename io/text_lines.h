#pragma once
// Small helpers for the line-based text files users write by hand (lessons, pose.ini): splitting
// into lines, trimming, and telling text from binary junk.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Lines split at "\n" (not part of a line; a "\r" before it stays). A final line without "\n"
// counts; an empty text has no lines.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// Without spaces, tabs, CR and LF at both ends.
std::string_view TrimBlanks(std::string_view s);

// Without a UTF-8 byte-order mark (EF BB BF) at its start.
std::string_view DropByteOrderMark(std::string_view s);

// True when the line is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF) holding no control character other than tab and CR.
bool IsPlainTextLine(std::string_view line);

// The readers' warnings about a settings file's lines: "line <n>: <what>", added when `warnings`
// is given.
void WarnAtLine(std::vector<std::string>* warnings, std::size_t lineNumber, const std::string& what);
// A key or section quoted back in a warning: its first 40 bytes, and "..." when it is longer.
std::string QuotedForWarning(std::string_view s);

}  // namespace velmo
