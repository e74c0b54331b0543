#pragma once
#include <cstdint>
#include <string>

namespace velmo {
class BrushLibrary;
}

namespace velmo::harness {

// --vbrushtest: brushes shared as .vbrush packs between libraries, and re-seeding the built-in
// brushes without duplicating them or undoing a user's tuning.
int RunVbrushTest();

// The index of the first preset named exactly `name`, or -1.
std::int32_t BrushIndexByName(const BrushLibrary& library, const std::string& name);

}  // namespace velmo::harness
