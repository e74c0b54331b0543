#pragma once
// The pen trace: with VELMO_PENTRACE set (not empty, not starting with '0') every input message
// leaves one line in "velmo-pen.txt", for diagnosing tablets on machines we cannot reach.

#include <string>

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

}  // namespace velmo
