// Linked into every benchmark: pixels take their memory as they do in the program, which installs
// the system's large-block allocator before anything else runs.
#include "platform/large_pages.h"

namespace {
const bool kLargePages = velmo::UseLargePages();
}  // namespace
