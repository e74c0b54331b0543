#pragma once
// The film a new document starts as: three layers "bg", "color" and "line", one scene "SCENE 1"
// with one cut "01" of 24 frames, and a camera key framing the paper.

#include <cstdint>

#include "model/document.h"
#include "model/status.h"

namespace velmo {

// `aspect` is the field guide chosen in the interface (0 16:9, 1 3:2, 2 4:3, 3 free).
Status BuildDefaultDocument(Document& out, std::int32_t width, std::int32_t height, float fps,
                            std::int32_t aspect = 0);

}  // namespace velmo
