#pragma once
// The Linux dialog programs' command lines and answers: zenity (preferred) and kdialog, each
// started with an argument vector, answering the chosen paths on standard output, one a line.
// Pure functions, so the mapping is tested on every system.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace velmo {

// Longest answer read from a dialog program: far more than any real selection.
inline constexpr std::size_t kMaxDialogAnswerBytes = std::size_t(1) << 20;

// zenity: "--file-filter=Name (*.a *.b) | *.a *.b" per filter, "*" for all files; several
// files separated by newlines; save asks before replacing a file.
std::vector<std::string> ZenityArguments(const DialogRequest& request);
// kdialog: one filter argument of "*.a *.b|Name (*.a *.b)" lines; several files one a line.
std::vector<std::string> KdialogArguments(const DialogRequest& request);
// The paths of an answer: one a line, a trailing "\r" dropped, blank lines skipped.
std::vector<std::string> SplitDialogAnswer(const std::string& answer);

}  // namespace velmo
