#pragma once
// Moving, scaling and rotating pixels: the transform tool's resampler, region resampling for
// export and import, and lifting the selected pixels into a floating patch.

#include <cstdint>

#include "model/image.h"
#include "model/pixel_rect.h"
#include "model/status.h"
#include "paint/floating_patch.h"
#include "paint/free_transform.h"
#include "paint/selection_mask.h"

namespace velmo {

// Draws `source` (its top-left pixel at canvas (sourceX, sourceY)) through the transform onto
// `target`, bilinear, premultiplied source-over. `written` is the box of pixels written, or
// (0, 0, -1, -1); a scale below 0.0001 on either axis draws nothing.
void TransformImage(Image& target, const Image& source, std::int32_t sourceX, std::int32_t sourceY,
                    const FreeTransform& transform, PixelRect& written);

// Scales the source rectangle (x, y, width, height; fractions allowed) onto the whole target,
// bilinear, repeating the source's edge pixels past its border. kStatusInvalid for an empty
// source or target or a non-positive width or height.
Status ResampleRegion(const Image& source, float x, float y, float width, float height, Image& target);
// The same onto the box `into` of the target only (inclusive, inside the target, else
// kStatusInvalid); the pixels around it are left as they were.
Status ResampleRegionInto(const Image& source, float x, float y, float width, float height, Image& target,
                          const PixelRect& into);

// `source` seen another way round: with `transpose` its rows become the output's columns (the
// output is height x width), then the source is read mirrored across (`mirrorX`) and down
// (`mirrorY`). Every turn and mirror of a picture is one of these eight. `out` is replaced;
// the allocator's status on failure.
Status ReorientImage(const Image& source, bool transpose, bool mirrorX, bool mirrorY, Image& out);

// The selected pixels of `source`, scaled by their coverage, in the selection's box clamped to
// the source. Leaves `out` as it was when nothing is selected.
void CopyMaskedRegion(FloatingPatch& out, const Image& source, const SelectionMask& selection);

}  // namespace velmo
