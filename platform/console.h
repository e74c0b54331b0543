#pragma once

namespace velmo {

// Windows: attach to the parent's console and reopen the standard streams that were not
// redirected on it. Elsewhere the streams already reach the terminal: nothing to do.
void AttachParentConsole();

}  // namespace velmo
