#pragma once
// Merge down: bakes a layer and the one below it into one cel per distinct pair of drawings,
// with the compositor's own pixel blend, keeping swatch ids where only one layer shows.

#include <cstdint>
#include <vector>

#include "model/document.h"
#include "model/exposure_track.h"
#include "model/layer.h"
#include "model/status.h"

namespace velmo {

// A new cel holding lower then upper blended as the compositor would; kNoCel ids are absent
// cels. The new cel's id, or -1 when no cel could be made.
std::int32_t MergeCels(Document& doc, std::uint32_t lowerCelId, std::uint32_t upperCelId, const Layer& lower,
                       const Layer& upper, bool clip);

// One merged track per cut for the layer at upperIndex and the one below. kStatusUnavailable when either
// layer is missing; kStatusInvalid for an empty canvas; kStatusOutOfMemory when a merged cel cannot be made;
// else kOk. Cels made before a failure stay in the cel table, unexposed, for the purge to remove.
Status BuildMergedCels(Document& doc, std::int32_t upperIndex, std::vector<ExposureTrack>& merged);

}  // namespace velmo
