#pragma once

namespace velmo::harness {

// --headless: builds a two-cut film, paints two keys, asks the built-in back end for the
// in-between, keys the camera and prints the film frame by frame. 0, or 1 when the in-between fails.
int RunHeadlessDemo();

}  // namespace velmo::harness
