/*
 * Writes a self-test's report to stdout with printf and turns its failure count into a 0 or 1
 * result. Every function flushes before returning, so lines already decided are out even if a
 * later check crashes.
 */
#include "harness/report.h"

#include <cstdio>

namespace velmo::harness {

void ReportCheck(const Reporter& reporter, bool ok, const char* label) {
  // The counter is optional: without one the line still prints, but a failure goes uncounted.
  if (!ok && reporter.failures) ++*reporter.failures;
  std::printf("  %-*s %s\n", int(reporter.width), label ? label : "", ok ? "PASS" : "FAIL");
  std::fflush(stdout);
}

void PrintTitle(const std::string& title, bool rule) {
  std::printf("Velmo - %s\n", title.c_str());
  if (rule) std::fputs(kRule, stdout);
  std::fflush(stdout);
}

void PrintSkip(const char* label, const std::string& reason) {
  std::printf("  %-18s SKIP - %s\n", label ? label : "", reason.c_str());
  std::fflush(stdout);
}

int PrintSummary(const char* name, std::int32_t failures) {
  if (failures != 0)
    std::printf("%s - %d FAILED.\n", name, int(failures));
  else
    std::printf("%s - all checks pass.\n", name);
  std::fflush(stdout);
  return failures != 0 ? 1 : 0;
}

int PrintCountSummary(const char* phrase, std::int32_t failures) {
  if (failures != 0)
    std::printf("%d check(s) FAILED\n", int(failures));
  else
    std::printf("%s - all checks pass.\n", phrase);
  std::fflush(stdout);
  return failures != 0 ? 1 : 0;
}

}  // namespace velmo::harness
