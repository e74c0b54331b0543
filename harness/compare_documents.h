#pragma once
// The document comparer the round-trip and autosave tests share: one PASS/FAIL line per aspect
// of a film that a save and load must keep.

#include <cstdint>

#include "model/document.h"

namespace velmo::harness {

// Prints "  %-18s PASS|FAIL" for each of the fourteen aspects; returns how many failed.
int CompareDocuments(const Document& saved, const Document& loaded);

}  // namespace velmo::harness
