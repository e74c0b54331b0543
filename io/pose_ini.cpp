/*
 * ReadPoseIni fetches the whole file and prints the warnings; ParsePoseIniText takes the text line
 * by line and fills the labels. A bad line costs only itself, so the parser has no failure result
 * and any file that could be read counts as success.
 */
#include "io/pose_ini.h"

#include <cstdio>

#include "io/read_file.h"
#include "io/text_lines.h"

namespace velmo {
void ParsePoseIniText(std::string_view text, PoseIni& out, std::vector<std::string>* warnings) {
  const std::vector<std::string_view> lines = SplitTextLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::size_t lineNumber = n + 1;
    std::string_view line = lines[n];
    // The mark can only stand at the very start; left there it would join the first key, and
    // "name" would go unrecognised.
    if (n == 0) line = DropByteOrderMark(line);
    // Dropped before the length check, so a CRLF line with exactly 1024 bytes of text still
    // passes.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kPoseIniLineMaxBytes) {
      WarnAtLine(warnings, lineNumber, "longer than " + std::to_string(kPoseIniLineMaxBytes) + " bytes - skipped");
      continue;
    }
    if (!IsPlainTextLine(line)) {
      WarnAtLine(warnings, lineNumber, "not text - skipped");
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      const std::string_view trimmed = TrimBlanks(line);
      if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#' && trimmed.front() != '[')
        WarnAtLine(warnings, lineNumber, "no '=' - skipped");
      continue;
    }
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (key == "name") {
      // Later lines win, but an empty value changes nothing: "name=A" then "name=" leaves A.
      if (!value.empty()) out.name = std::string(value);
    } else if (key == "credit") {
      // Set even for an empty value, which tells "credit=" from no credit line.
      out.hasCredit = true;
      out.credit = std::string(value);
    } else {
      WarnAtLine(warnings, lineNumber, "unknown key '" + QuotedForWarning(key) + "' - skipped");
    }
  }
}

bool ReadPoseIni(const std::string& path, PoseIni& out) {
  std::vector<std::uint8_t> bytes;
  const ReadFileResult read = ReadWholeFile(path, kPoseIniMaxBytes, bytes);
  if (read == ReadFileResult::kTooLarge) std::fprintf(stderr, "[pose] %s: too large - not read\n", path.c_str());
  if (read != ReadFileResult::kOk) return false;
  std::vector<std::string> warnings;
  ParsePoseIniText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out, &warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "[pose] %s: %s\n", path.c_str(), w.c_str());
  return true;
}

}  // namespace velmo
