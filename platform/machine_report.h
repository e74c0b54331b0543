#pragma once
// What the start-up report says about the machine, in the parts that differ between systems:
// the system, the shared libraries the program needs and the graphics device. Each function
// answers the lines of its section without their newlines; the portable report puts the section
// headings and the rest around them.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/renderer.h"

namespace velmo {

// Below "exe" and "pointer size" in "[system]": the system's version, the processor and cores,
// and (where the system has one) the display scale.
std::vector<std::string> DescribeSystem();

// The body of "[libraries]": one line per library with the path it loads from, or "MISSING".
std::vector<std::string> DescribeLibraries();

// The body of "[graphics]", ending in a "VERDICT" line. With the running renderer it describes
// that device (called on the thread that draws); with none it tries a small window and device of
// its own and closes them again. Without a display it says so at once instead of trying.
std::vector<std::string> DescribeGraphics(const Renderer* running);

// One line of a section: "  label          value".
inline std::string ReportLine(const char* label, const std::string& value) {
  char text[512];
  std::snprintf(text, sizeof text, "  %-14s %s", label, value.c_str());
  return text;
}

}  // namespace velmo
