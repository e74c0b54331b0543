#pragma once
// Edits from the timeline's cut band: a cut trading places with its neighbour ("Move Cut", one
// step per swap) and a cut's length set by dragging its end (live while dragging, one
// SetCutLengthCommand on release when the length differs from the one at the press).

#include <cstdint>

namespace velmo {

class Editor;

inline constexpr std::int32_t kMaxCutFrames = 999;

// The included cut `cutId` trades places with the included cut `step` places away; a cut that
// lands among another scene's cuts takes that scene. Clamps the playhead into the film.
bool MoveCutInFilm(Editor& ed, std::uint32_t cutId, std::int32_t step);
// Live length during a drag (clamped to 1..999); the film's frames are recounted.
bool SetCutLengthLive(Editor& ed, std::uint32_t cutId, std::int32_t length);
// Ends the drag: one step when the length differs from `lengthAtPress`.
bool CommitCutLength(Editor& ed, std::uint32_t cutId, std::int32_t lengthAtPress);

}  // namespace velmo
