#include "io/exit_loss_note.h"

#include <cstdio>

#include "io/exit_write_mark.h"
#include "io/replace_file.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

// The words a line stores a fault by: numbers would change meaning when the list grows.
struct FaultWord {
  SaveFault fault;
  const char* word;
};
constexpr FaultWord kFaultWords[] = {
    {SaveFault::kDiskFull, "disk-full"},         {SaveFault::kNoPermission, "no-permission"},
    {SaveFault::kFolderInTheWay, "folder-in-the-way"}, {SaveFault::kNoFolder, "no-folder"},
    {SaveFault::kNotAFolder, "not-a-folder"},    {SaveFault::kTooLarge, "too-large"},
    {SaveFault::kMisfitCel, "misfit-cel"},       {SaveFault::kLinkCircle, "link-circle"},
    {SaveFault::kChangedOnDisk, "changed-on-disk"}, {SaveFault::kProtectedFile, "protected-file"},
    {SaveFault::kReadOnlyFile, "read-only-file"},
    {SaveFault::kNotReadBack, "not-read-back"},
    {SaveFault::kOther, "other"},
};
constexpr const char* kLineWord = "lost";
// In the fault's place: the write was cut off, not refused.
constexpr const char* kCutOffWord = "cut-off";

std::string LossNotePath(const std::string& folder) { return folder + PathSeparator() + kExitLossNoteName; }

// The whole file, up to the limit; false when it cannot be read.
bool ReadLossNoteFile(const std::string& path, std::string& text) {
  text.clear();
  std::FILE* f = OpenFileToRead(path);
  if (f == nullptr) return false;
  char buf[4096];
  std::size_t n;
  while (text.size() < kMaxExitLossNoteBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  if (text.size() > kMaxExitLossNoteBytes) text.resize(kMaxExitLossNoteBytes);
  return true;
}

// "lost <fault word> <0|1> <project path>", the first word "lost@<mark's token>" for a note of a
// marked exit write; false for any other line.
bool ParseNoteLine(const std::string& line, ExitLossNote& note) {
  const std::size_t a = line.find(' ');
  if (a == std::string::npos) return false;
  const std::string lead = line.substr(0, a);
  const std::size_t lineWordSize = std::string(kLineWord).size();
  note.mark = 0;
  if (lead.compare(0, lineWordSize, kLineWord) != 0) return false;
  if (lead.size() != lineWordSize &&
      (lead[lineWordSize] != '@' || !ParseExitMarkToken(lead.substr(lineWordSize + 1), note.mark)))
    return false;
  const std::size_t b = line.find(' ', a + 1);
  if (b == std::string::npos || b + 2 > line.size()) return false;
  const std::string word = line.substr(a + 1, b - a - 1);
  bool known = word == kCutOffWord;
  note.cutOff = known;
  for (const FaultWord& w : kFaultWords)
    if (word == w.word) {
      note.fault = w.fault;
      known = true;
    }
  const char kept = line[b + 1];
  if (!known || (kept != '0' && kept != '1')) return false;
  if (b + 2 < line.size() && line[b + 2] != ' ') return false;
  note.autosaveKept = kept == '1';
  note.projectPath = b + 3 <= line.size() ? line.substr(b + 3) : std::string();
  return true;
}

// The notes among the lines of a note file.
std::vector<ExitLossNote> NotesInText(const std::string& text) {
  std::vector<ExitLossNote> notes;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ExitLossNote note;
    if (ParseNoteLine(line, note)) notes.push_back(std::move(note));
    start = end + 1;
  }
  return notes;
}

}  // namespace

std::string WriteExitLossNote(const std::vector<std::string>& folders, const ExitLossNote& note) {
  const char* word = "other";
  for (const FaultWord& w : kFaultWords)
    if (w.fault == note.fault) word = w.word;
  if (note.cutOff) word = kCutOffWord;
  // A path holding a line end would break the line; such a film is named as never saved.
  const bool plain = note.projectPath.find_first_of("\r\n") == std::string::npos;
  const std::string lead = note.mark != 0 ? std::string(kLineWord) + "@" + ExitMarkTokenText(note.mark) : kLineWord;
  const std::string line = lead + " " + word + " " + (note.autosaveKept ? "1" : "0") + " " +
                           (plain ? note.projectPath : std::string()) + "\n";
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string text;
    static_cast<void>(ReadLossNoteFile(LossNotePath(folder), text));
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (ReplaceFileContents(LossNotePath(folder), text + line) == ReplaceResult::kOk) return folder;
  }
  return {};
}

bool ExitLossNoted(const std::vector<std::string>& folders, std::uint64_t token) {
  if (token == 0) return false;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string text;
    if (!ReadLossNoteFile(LossNotePath(folder), text)) continue;
    for (const ExitLossNote& note : NotesInText(text))
      if (note.mark == token) return true;
  }
  return false;
}

std::vector<ExitLossNote> TakeExitLossNotes(const std::vector<std::string>& folders) {
  std::vector<ExitLossNote> notes;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string text;
    if (!ReadLossNoteFile(LossNotePath(folder), text)) continue;
    // Taken once: a note that stays is told again at the next start.
    if (!RemoveFile(LossNotePath(folder)))
      std::fprintf(stderr, "[autosave] could not remove %s; its losses will be told again at the next start\n",
                   LossNotePath(folder).c_str());
    for (ExitLossNote& note : NotesInText(text)) notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace velmo
