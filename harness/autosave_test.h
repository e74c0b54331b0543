#pragma once

#include <string>

#include "io/autosave.h"
#include "model/document.h"

namespace velmo::harness {

// --autosavetest: when the autosave writer waits, launches, lands, paces itself and stands
// down, and that the recovery archive stays loadable throughout. It runs in a temporary folder
// of its own, so the user's real recovery files are never touched.
int RunAutosaveTest();

// While a write runs (up to 6000 rounds): sleeps about 10 ms, advances the clock by 0.01 s and
// ticks with unsaved changes and not busy. Returns the advanced time.
double TickAutosaver(Autosaver& autosaver, double now, const Document& doc, const std::string& projectPath);

}  // namespace velmo::harness
