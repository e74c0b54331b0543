#pragma once
// The temporaries this process made and has not yet put in place or discarded (file_ops.h), each
// with a handle of its own kept open beside the writer's stream: on every system a file so held
// cannot be taken by a sweep, even after the stream is closed, until the move into place.

#include <cstdint>
#include <string>

namespace velmo {

// Records the system's handle (a descriptor, a HANDLE) that holds `path`.
void HoldTemporary(const std::string& path, std::intptr_t handle);
// Takes the handle held for `path` off the record, for the caller to close; false when none is.
[[nodiscard]] bool TakeHeldTemporary(const std::string& path, std::intptr_t& handle);

}  // namespace velmo
