#pragma once

namespace velmo::harness {

// --filltest: the bucket fill seals a hole in a wall no wider than its gap size and still
// reaches the wall from inside.
int RunFillTest();

}  // namespace velmo::harness
