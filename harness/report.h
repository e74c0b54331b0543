#pragma once
// The report every self-test prints: a title, one line per check as it is decided, optional
// information and SKIP lines, and a summary. Tests return 0 when every check passed, else 1.

#include <cstdint>
#include <string>

namespace velmo::harness {

inline constexpr const char* kRule = "------------------------------------------------\n";

struct Reporter {
  std::int32_t* failures = nullptr;
  std::int32_t width = 0;
};

// Counts a failure when !ok, then prints "  %-*s PASS|FAIL".
void ReportCheck(const Reporter& reporter, bool ok, const char* label);

// "Velmo - <title>\n" (and the 48-hyphen rule under it when asked).
void PrintTitle(const std::string& title, bool rule = false);
// "  <label padded to 18> SKIP - <reason>\n"; counts nothing.
void PrintSkip(const char* label, const std::string& reason);
// "<name> - N FAILED." or "<name> - all checks pass."; returns the test's result.
int PrintSummary(const char* name, std::int32_t failures);
// Second form: "N check(s) FAILED" or "<phrase> - all checks pass.".
int PrintCountSummary(const char* phrase, std::int32_t failures);

// A self-test's failure count with its label width, for tests that check in one place.
class Checks {
 public:
  explicit Checks(std::int32_t width) : reporter_{&failures_, width} {}
  bool operator()(bool ok, const char* label) {
    ReportCheck(reporter_, ok, label);
    return ok;
  }
  const Reporter& reporter() const { return reporter_; }
  std::int32_t failures() const { return failures_; }

 private:
  std::int32_t failures_ = 0;
  Reporter reporter_;
};

}  // namespace velmo::harness
