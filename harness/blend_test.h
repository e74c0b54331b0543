#pragma once

namespace velmo::harness {

// --blendtest: the six layer blend modes over a two-tone backdrop, and their storage in a project.
int RunBlendTest();

}  // namespace velmo::harness
