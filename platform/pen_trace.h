#pragma once
// The pen trace: with VELMO_PENTRACE set (not empty, not starting with '0') every input message,
// every gesture verdict and every finished stroke leaves one line in "velmo-pen.txt", for
// diagnosing tablets and touch screens on machines we cannot reach. UI thread only.

#include <string>
#include <vector>

namespace velmo {

// Read once per process.
bool IsPenTraceOn();
// "velmo-pen.txt" in the data folder when it can be created there, else in the temporary folder.
const std::string& PenTraceFilePath();
// One printf-style line; nothing when tracing is off.
void PenTraceLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Tests: while set, every line goes to `lines` instead, tracing on or off. Null ends it.
void CapturePenTrace(std::vector<std::string>* lines);

}  // namespace velmo
