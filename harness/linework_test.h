#pragma once

namespace velmo::harness {

// --lineworktest: a cel's linework record from bake and encoding to pen capture, erasing,
// node edits, forks of shared drawings, bounds and transforms.
int RunLineworkTest();

}  // namespace velmo::harness
