#pragma once
// --selftest, --selftest-record and --pentest: eleven fixed strokes hashed against a table of
// golden values, and three pen bands written to a PNG for a person to look at.

#include <string>
#include <vector>

#include "paint/stroke_engine.h"

namespace velmo::harness {

// record false: compare with kGoldens and print PASS/FAIL per case; true: print a new table.
int RunSelfTest(bool record);
// Writes the three pen bands to path ("pentest.png" when empty).
int RunPenTest(const std::string& path);
// steps + 1 samples along a straight line, pressure 0.25 at the ends and 1.0 in the middle.
std::vector<StrokeSample> MakeArcStroke(float x0, float y0, float x1, float y1, int steps, double dt);

}  // namespace velmo::harness
