#pragma once
// The PNG bytes of the title card's logo, embedded in the program.

#include <cstddef>

namespace velmo {

extern const unsigned char kTitleLogoPng[];
extern const std::size_t kTitleLogoPngSize;

}  // namespace velmo
