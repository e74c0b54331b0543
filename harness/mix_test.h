#pragma once

namespace velmo::harness {

// --mixtest: the sound mixer and the edge fade on tracks of constant samples.
int RunMixTest();

}  // namespace velmo::harness
