/*
 * Turns a DialogRequest into the argument vector of either program, and the program's output back
 * into paths. Both builders take their patterns from the same helper, so a filter matches alike in
 * either dialog. Each value stays one argument, so spaces in titles and names need no quoting. The
 * default extension is not passed on: SaveFileDialog adds it to the answer.
 */
#include "platform/dialog_programs.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/file_dialog_backend.h"

namespace velmo {
namespace {

// The filter's patterns joined by spaces; "*" (every file) for a filter without extensions.
std::string Patterns(const DialogFilter& filter) {
  std::string out;
  for (const std::string& ext : filter.extensions) {
    if (!out.empty()) out += ' ';
    out += FilterPattern(ext);
  }
  return out.empty() ? std::string("*") : out;
}

}  // namespace

std::vector<std::string> ZenityArguments(const DialogRequest& request) {
  std::vector<std::string> args = {"zenity", "--file-selection"};
  if (!request.title.empty()) args.push_back("--title=" + request.title);
  if (request.kind == DialogKind::kOpenFiles) {
    args.emplace_back("--multiple");
    // A newline cannot be part of a name the user picks in practice; "|" (the default) can.
    args.push_back("--separator=\n");
  }
  if (request.kind == DialogKind::kSaveFile) {
    args.emplace_back("--save");
    args.emplace_back("--confirm-overwrite");
    if (!request.defaultName.empty()) args.push_back("--filename=" + request.defaultName);
  }
  for (const DialogFilter& f : request.filters) {
    const std::string patterns = Patterns(f);
    args.push_back("--file-filter=" + f.name + " (" + patterns + ") | " + patterns);
  }
  return args;
}

std::vector<std::string> KdialogArguments(const DialogRequest& request) {
  std::vector<std::string> args = {"kdialog"};
  if (!request.title.empty()) {
    args.emplace_back("--title");
    args.push_back(request.title);
  }
  std::string filter;
  for (const DialogFilter& f : request.filters) {
    if (!filter.empty()) filter += '\n';
    const std::string patterns = Patterns(f);
    filter += patterns + "|" + f.name + " (" + patterns + ")";
  }
  if (request.kind == DialogKind::kSaveFile) {
    args.emplace_back("--getsavefilename");
    args.push_back(request.defaultName.empty() ? std::string(".") : request.defaultName);
  } else {
    args.emplace_back("--getopenfilename");
    args.push_back(".");
  }
  // Positional, so it must follow the start path; that is why "." is pushed when there is no
  // default name.
  if (!filter.empty()) args.push_back(filter);
  if (request.kind == DialogKind::kOpenFiles) {
    args.emplace_back("--multiple");
    // Without this kdialog puts the whole selection on one line, which SplitDialogAnswer would
    // take for a single path.
    args.emplace_back("--separate-output");
  }
  return args;
}

std::vector<std::string> SplitDialogAnswer(const std::string& answer) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < answer.size()) {
    std::size_t end = answer.find('\n', start);
    // The last line may lack its newline: for "a\n\nb" the ends are 1, 2 and 4, giving "a" and
    // "b", and start becomes 5, which ends the loop.
    if (end == std::string::npos) end = answer.size();
    std::string line = answer.substr(start, end - start);
    // Stripped before the emptiness test, so a line of only "\r" is skipped too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(std::move(line));
    start = end + 1;
  }
  return paths;
}

}  // namespace velmo
