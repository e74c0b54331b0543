#pragma once
// What a project read tells its user besides its status, in the user's words: why a read that
// failed was refused, and what a read that went through left out or changed. The log lines say
// the same for developers; these sentences are for the notice after an open.

#include <string>
#include <utility>
#include <vector>

namespace velmo {

struct LoadReport {
  std::string refusal;             // a clause without the file's name; empty: only the status is known
  std::vector<std::string> notes;  // one sentence each
};

// The first cause met is the one told: a later failure is a consequence of it.
inline void NoteRefusal(LoadReport* report, std::string text) {
  if (report && report->refusal.empty()) report->refusal = std::move(text);
}

inline void NoteChange(LoadReport* report, std::string text) {
  if (report) report->notes.push_back(std::move(text));
}

}  // namespace velmo
